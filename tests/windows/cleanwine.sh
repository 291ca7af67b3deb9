# Shared by the scripts that run the packaged program as a player's Windows would: a new Wine
# prefix of its own, used with nothing of the build machine's environment. Sourced; needs fail
# (xserver.sh). clean_wine runs in the prefix and home that clean_wine_prefix sets, or that the
# caller sets in prefix and clean_home.

# clean_wine_prefix WORK: makes WORK/prefix, with the fonts a Windows brings, and WORK/home.
clean_wine_prefix() {
    mkdir -p "$1/home"
    clean_home="$1/home"
    prefix="$1/prefix"
    clean_wine wineboot --init >"$1/wineboot.log" 2>&1 || fail "no Wine prefix: $(cat "$1/wineboot.log")"
    # The prefix is whole only once what wineboot started has ended; a program started meanwhile
    # may meet it half made.
    clean_wine wineserver -w
    # Windows comes with its fonts, Tahoma among them; Debian's Wine keeps its own stand-ins outside
    # the prefixes it makes, and without them the window would fall back on whatever font there is.
    cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
}

# As a player's Windows would start it: no WINEPATH, no QT_ variables, nothing of the build's.
clean_wine() {
    env -i HOME="$clean_home" PATH=/usr/bin:/bin DISPLAY="${DISPLAY:-}" WINEPREFIX="$prefix" WINEARCH=win64 \
        WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}

# Ends every program of the prefix.
stop_clean_wine() {
    if [ -n "${prefix:-}" ] && [ -d "$prefix" ]; then
        clean_wine wineserver -k 2>/dev/null || true
    fi
}
