# Gets Qt for MinGW-w64, which the Windows build links: the archive or folder that KRV2SGE_QT_MINGW
# names, or else Qt built from Debian 12's own qt6-base source. Archives are unpacked and Qt is built
# once, into a cache outside the project. Sourced by windows-build.sh; sets qt_prefix.

qt_recipe="$project_root/cmake/qt-mingw-recipe.txt"
qt_source=$(grep '^qt6-base=' "$qt_recipe")   # as apt-get source takes it
qt_source_version=${qt_source#*=}
qt_version=${qt_source_version%%+*}
qt_cache="${XDG_CACHE_HOME:-$HOME/.cache}/krv2sge"
qt_toolchain="$project_root/cmake/mingw-w64-x86_64-posix.cmake"
qt_source_packages=(debian-archive-keyring xz-utils perl)

get_qt_mingw() {
    local given=${KRV2SGE_QT_MINGW:-}
    if [ -z "$given" ]; then
        # Keyed by the recipe, so that a changed one is built anew.
        qt_prefix="$qt_cache/qt-$qt_version-mingw-built-$(cat "$qt_recipe" "$qt_toolchain" | sha256sum | cut -c1-8)"
        if [ ! -d "$qt_prefix" ]; then
            timed "Qt built from source" build_qt_from_source "$qt_prefix"
        fi
    elif [ -d "$given" ]; then
        qt_prefix=$(cd "$given" && pwd)
    elif [ -f "$given" ]; then
        # Keyed by content, so that a new archive under the same name is unpacked anew.
        qt_prefix="$qt_cache/qt-mingw-$(sha256sum "$given" | cut -c1-16)"
        if [ ! -d "$qt_prefix" ]; then
            timed "Qt unpacked" unpack_qt "$given" "$qt_prefix"
        fi
    else
        echo "KRV2SGE_QT_MINGW names $given, which is neither a folder nor an archive." >&2
        exit 1
    fi
    [ -f "$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" ] || {
        echo "$qt_prefix holds no Qt for MinGW (no lib/cmake/Qt6/qt.toolchain.cmake)." >&2
        exit 1
    }
    echo "Qt for MinGW: $qt_prefix"
}

# Work happens beside the target and is moved into place when complete, so that an interrupted
# run leaves nothing that a later one would take for finished.
unpack_qt() {
    local archive=$1 target=$2 scratch
    echo "Unpacking $archive into $target"
    mkdir -p "$qt_cache"
    scratch=$(mktemp -d "$target.partial.XXXXXX")
    tar -xf "$archive" -C "$scratch"
    local top=("$scratch"/*)
    [ ${#top[@]} -eq 1 ] && [ -d "${top[0]}" ] || {
        echo "$archive does not hold exactly one folder." >&2
        exit 1
    }
    # Another run may have unpacked the same archive meanwhile.
    mv -T "${top[0]}" "$target" 2>/dev/null || [ -d "$target" ]
    rm -rf "$scratch"
}

build_qt_from_source() {
    local target=$1
    local work="$target.partial"
    echo "Building Qt $qt_version for MinGW from Debian's source, once, into $target (about 6 minutes on 15 cores)"
    install_packages "${qt_source_packages[@]}"
    mkdir -p "$work"
    download_qt_source "$work"
    rm -rf "$work/qtbase-everywhere-src-$qt_version"
    tar -xf "$work/qt6-base_${qt_source_version%-*}.orig.tar.xz" -C "$work"

    local options
    mapfile -t options < <(grep '^-' "$qt_recipe")
    cmake -S "$work/qtbase-everywhere-src-$qt_version" -B "$work/build" -G Ninja \
          -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" \
          -DCMAKE_INSTALL_PREFIX="$work/prefix" "${options[@]}" >"$work/configure.log" 2>&1 \
        || { echo "Configuring Qt failed; see $work/configure.log" >&2; exit 1; }
    cmake --build "$work/build" --parallel >"$work/build.log" 2>&1 \
        || { tail -n 40 "$work/build.log"; echo "Building Qt failed; see $work/build.log" >&2; exit 1; }
    cmake --install "$work/build" >/dev/null

    # Relocatable: Qt's toolchain file loads the compilers' one from beside itself.
    cp "$qt_toolchain" "$work/prefix/lib/cmake/Qt6/"
    sed -i 's|^set(__qt_initially_configured_toolchain_file .*|set(__qt_initially_configured_toolchain_file "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-posix.cmake")|' \
        "$work/prefix/lib/cmake/Qt6/qt.toolchain.cmake"
    mv -T "$work/prefix" "$target"
    rm -rf "$work"
}

# With a source list, package lists and cache of its own, so that the machine's apt set-up stays
# as it was.
download_qt_source() {
    local apt_dir="$1/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
        >"$apt_dir/sources.list"
    local apt_options=(-o Dir::Etc::SourceList="$apt_dir/sources.list"
                       -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
                       -o Dir::State::Lists="$apt_dir/lists"
                       -o Dir::Cache="$apt_dir/cache"
                       -o APT::Sandbox::User="$(id -un)")
    apt-get "${apt_options[@]}" -qq update
    (cd "$1" && apt-get "${apt_options[@]}" -qq source --download-only "$qt_source")
}
