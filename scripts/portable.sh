# Shared by scripts/release: the portable Linux folder, krv2sge-<version>/ with the Qt libraries
# and everything else that the program and Qt's xcb and Wayland plugins load, packed as
# krv2sge-<version>-linux-x86_64.tar.xz. Sourced, after setup.sh.

portable_packages=(patchelf xz-utils binutils qt6-wayland libopengl0 qt6-translations-l10n)

# What every desktop from glibc 2.35 on has, and what must match the system's own: these come from
# the system, never from the folder. libX11-xcb goes with libX11, whose private structures it
# reads; libxcb's extension libraries talk to it only through its public interface, so they are
# bundled, with the X libraries that depend on them.
portable_system_libraries=(
    ld-linux-x86-64.so.2 libc.so.6 libm.so.6 libpthread.so.0 libdl.so.2 librt.so.1 libresolv.so.2
    libstdc++.so.6 libgcc_s.so.1
    libGL.so.1 libEGL.so.1 libOpenGL.so.0 libGLX.so.0 libGLdispatch.so.0
    libX11.so.6 libX11-xcb.so.1 libxcb.so.1
    libfontconfig.so.1 libfreetype.so.6 libexpat.so.1)

# The Qt plugins that the program loads on an X11 or a Wayland desktop: the platform, on Wayland
# its window shell (xdg-shell), title bar and the EGL integration without which Qt 6.4 draws no
# title bar, though the window itself draws without OpenGL, and the input methods (compose keys,
# IBus).
portable_qt_plugins=(platforms/libqxcb.so
                     platforms/libqwayland-generic.so
                     wayland-shell-integration/libxdg-shell.so
                     wayland-decoration-client/libbradient.so
                     wayland-graphics-integration-client/libqt-plugin-wayland-egl.so
                     platforminputcontexts/libcomposeplatforminputcontextplugin.so
                     platforminputcontexts/libibusplatforminputcontextplugin.so)
# Opened by Qt's xcb plugin while it runs, for cursor themes, where ldd does not see it.
portable_opened_libraries=(libXcursor.so.1)
# Of the system's, those a desktop may lack: the launcher adds lib/fallback/ to the loader's path
# only where the system has none. Debian's Qt Gui links GLVND's libOpenGL, which many desktops
# leave out, though the window never draws with OpenGL.
portable_fallback_libraries=(libOpenGL.so.0)
# Qt's translations, which Debian keeps apart from its libraries.
portable_qt_translation_dir=/usr/share/qt6/translations
# The launcher asks this loader, which the kernel starts the program with, about the system.
portable_loader=/lib64/ld-linux-x86-64.so.2

# library_path SONAME: the file the system's loader finds for it.
library_path() {
    local path
    path=$(/sbin/ldconfig -p | awk -v name="$1" '$1 == name && /x86-64/ { print $NF; exit }')
    [ -n "$path" ] || { echo "No $1 on this machine, which the portable folder needs" >&2; exit 1; }
    echo "$path"
}

is_system_library() {
    local system
    for system in "${portable_system_libraries[@]}"; do
        [ "$1" = "$system" ] && return 0
    done
    return 1
}

# bundle_libraries LIB_DIR FILE...: copies into LIB_DIR, under its soname, every library that the
# files need, and the libraries those need in turn, but for the system's.
bundle_libraries() {
    local lib_dir=$1 file needed
    shift
    local queue=("$@")
    while [ ${#queue[@]} -gt 0 ]; do
        file=${queue[0]}
        queue=("${queue[@]:1}")
        for needed in $(objdump -p "$file" | awk '$1 == "NEEDED" { print $2 }'); do
            is_system_library "$needed" && continue
            [ -e "$lib_dir/$needed" ] && continue
            cp -L "$(library_path "$needed")" "$lib_dir/$needed"
            queue+=("$lib_dir/$needed")
        done
    done
}

# write_system_needs FOLDER: the system's libraries that the folder's files need, for the launcher:
# named on one line in lib/system-libraries, to look for them where they usually lie, and needed by
# lib/system-needs, an ELF file, to have the loader look for them where they are not.
write_system_needs() {
    local folder=$1 needed
    local -a libraries=()
    for needed in $(find "$folder/lib" -path "$folder/lib/fallback" -prune -o -type f -exec objdump -p {} + 2>/dev/null |
                        awk '$1 == "NEEDED" { print $2 }' | sort -u); do
        is_system_library "$needed" && libraries+=("$needed")
    done
    echo "${libraries[*]}" >"$folder/lib/system-libraries"
    gcc -shared -nostdlib -x c /dev/null -o "$folder/lib/system-needs" -Wl,--no-as-needed "${libraries[@]/#/-l:}"
    chmod 644 "$folder/lib/system-needs"
}

# install_script NAME FOLDER: the folder's script NAME, with the opening that both scripts share.
install_script() {
    sed -e "/^# @opening@ /{r $project_root/resources/portable/opening.sh" -e 'd}' \
        "$project_root/resources/portable/$1" >"$2/$1"
    chmod 755 "$2/$1"
}

# write_licence_note FOLDER: the licences of every bundled file, from the Debian package it came
# from: each package's copyright record, the common licences those refer to, and a note that
# names the files, the packages and their sources.
write_licence_note() {
    local folder=$1 licences="$1/licences" file package source version packages
    mkdir -p "$licences/common-licenses"
    packages=$(cd "$folder" && for file in lib/*.so* lib/fallback/*.so* lib/plugins/*/*.so lib/translations/*.qm; do
                   echo "$(package_of "$(bundled_origin "$file")") $file"
               done | sort)
    {
        echo "Licences of the files in this folder"
        echo
        echo "lib/krv2sge, the Korvanth II save game editor, its title bar in lib/titlebar/ and the scripts"
        echo "beside them are under the MIT licence: ../LICENSE. The title bar's source carries the"
        echo "declarations of two classes of Qt's Wayland client (qtwayland 6.4.2,"
        echo "src/client/qwaylandabstractdecoration_p.h and qwaylanddecorationplugin_p.h; copyright 2017"
        echo "Robin Burchell, 2019 The Qt Company Ltd.), under the GNU LGPL version 3 or the GNU GPL version"
        echo "2 or 3, as is the library that holds the classes, lib/libQt6WaylandClient.so.6 (below):"
        echo "common-licenses/LGPL-3, GPL-2 and GPL-3."
        echo
        echo "The libraries in lib/ are free software of others, taken as Debian 12 built them and linked"
        echo "dynamically: each may be replaced by another build of the same library; so are Qt's"
        echo "translations in lib/translations/, which the program reads as data. For each Debian"
        echo "package they come from, PACKAGE-copyright.txt is Debian's record of its copyright holders and"
        echo "licences; the licences it names by path are in common-licenses/. The source of each is the"
        echo "Debian 12 source package named beside it, of that version (\"apt-get source SOURCE=VERSION\","
        echo "or https://snapshot.debian.org/package/SOURCE/VERSION/)."
        for package in $(cut -d' ' -f1 <<<"$packages" | sort -u); do
            source=$(dpkg-query -W -f='${source:Package}' "$package")
            version=$(dpkg-query -W -f='${source:Version}' "$package")
            echo
            echo "$package (source package $source, version $version):"
            awk -v p="$package" '$1 == p { print "  " $2 }' <<<"$packages"
            cp -L "/usr/share/doc/$package/copyright" "$licences/$package-copyright.txt"
        done
    } >"$licences/README.txt"
    for file in $(grep -ho '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9]' "$licences"/*-copyright.txt | sort -u); do
        [ -f "$file" ] && cp -L "$file" "$licences/common-licenses/"
    done
    cp -L /usr/share/common-licenses/{LGPL-3,GPL-2,GPL-3} "$licences/common-licenses/"
}

# package_of FILE: the Debian package that installed FILE, under either of its names where /lib is
# /usr/lib.
package_of() {
    local file
    file=$(readlink -f "$1")
    { dpkg-query -S "$file" 2>/dev/null || dpkg-query -S "${file#/usr}"; } | cut -d: -f1
}

# The system's file that a bundled file was copied from.
bundled_origin() {
    case $1 in
        lib/plugins/*) echo "$portable_qt_plugin_dir/${1#lib/plugins/}" ;;
        lib/translations/*) echo "$portable_qt_translation_dir/${1#lib/translations/}" ;;
        *) library_path "$(basename "$1")" ;;
    esac
}

# make_portable_folder BUILD_DIR FOLDER: the folder, from the build's stripped install.
make_portable_folder() {
    local build=$1 folder=$2 stage plugin
    stage=$(mktemp -d)
    DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null
    mkdir -p "$folder/lib/plugins" "$folder/share"
    install -m 755 "$stage/usr/bin/krv2sge" "$folder/lib/krv2sge"
    [ "$(patchelf --print-interpreter "$folder/lib/krv2sge")" = "$portable_loader" ] \
        || { echo "The program's loader is not $portable_loader, which the launcher asks" >&2; exit 1; }
    # The libraries are looked for beside the program first, for everything that it and its
    # libraries load; the system's come after, and the user's LD_LIBRARY_PATH cannot come between.
    patchelf --force-rpath --set-rpath '$ORIGIN' "$folder/lib/krv2sge"
    install -m 644 "$project_root/resources/portable/qt.conf" "$project_root/resources/portable/qtlogging.ini" "$folder/lib/"
    # Qt's translations of its own texts, where qt.conf has Qt look for them.
    install -D -m 644 -t "$folder/lib/translations" "$portable_qt_translation_dir"/qtbase_*.qm
    portable_qt_plugin_dir="$(dirname "$(library_path libQt6Core.so.6)")/qt6/plugins"
    for plugin in "${portable_qt_plugins[@]}"; do
        install -D -m 644 "$portable_qt_plugin_dir/$plugin" "$folder/lib/plugins/$plugin"
    done
    # The editor's own title bar, beside the program, where it looks for it: not among Qt's plugins.
    install -D -m 644 -t "$folder/lib/titlebar/wayland-decoration-client" \
        "$stage"/usr/lib/krv2sge/wayland-decoration-client/libkrv2sge-titlebar.so
    for plugin in "${portable_opened_libraries[@]}"; do
        cp -L "$(library_path "$plugin")" "$folder/lib/$plugin"
    done
    mkdir -p "$folder/lib/fallback"
    for plugin in "${portable_fallback_libraries[@]}"; do
        cp -L "$(library_path "$plugin")" "$folder/lib/fallback/$plugin"
    done
    bundle_libraries "$folder/lib" "$folder/lib/krv2sge" "$folder"/lib/plugins/*/*.so "$folder"/lib/titlebar/*/*.so \
        "$folder"/lib/lib*.so*
    chmod 644 "$folder"/lib/lib*.so* "$folder"/lib/fallback/*
    write_system_needs "$folder"
    cp -r "$stage/usr/share/icons" "$stage/usr/share/applications" "$stage/usr/share/man" "$folder/share/"
    install_script krv2sge "$folder"
    install_script install-desktop-entry "$folder"
    # For Qt's Wayland client where the system has no keyboard layouts: the desktop hands it the keymap.
    mkdir "$folder/share/xkb"
    install -m 644 "$project_root/LICENSE" "$folder/LICENSE"
    write_licence_note "$folder"
    rm -rf "$stage"
}

# pack_portable_folder BUILD_DIR VERSION DEST: makes the folder and packs it into DEST, with the
# commit's time on every member, in name order, owned by root: the same bytes from any clone.
pack_portable_folder() {
    local build=$1 name="krv2sge-$2" dest=$3 stage
    stage=$(mktemp -d)
    make_portable_folder "$build" "$stage/$name"
    # One thread: xz splits its work into blocks by the number of threads.
    tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --format=gnu \
        -C "$stage" -cf - "$name" | xz -T1 >"$dest/$name-linux-x86_64.tar.xz"
    rm -rf "$stage"
    echo "Packed $dest/$name-linux-x86_64.tar.xz"
}
