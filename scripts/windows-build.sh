# Shared by scripts/windows and scripts/release: the cross build for Windows with MinGW-w64 and
# Qt for MinGW, and its zip. Sourced, after setup.sh.
source "$project_root/scripts/qt-mingw.sh"

# Qt's host tools (moc, rcc, uic) and CMake packages come from the build machine's own Qt.
# python3 drives an interactive command prompt on a terminal in the console tests. The zip carries
# Qt's translations from Debian's package; the tests make German and French with localedef.
windows_packages=(cmake ninja-build qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix
                  wine wine64 fonts-wine fonts-dejavu-core xvfb x11-utils xdotool imagemagick unzip xz-utils
                  nsis python3 qt6-translations-l10n locales)

# prepare_windows_build: installs what the cross build needs and gets Qt for MinGW (qt_prefix).
prepare_windows_build() {
    install_packages "${windows_packages[@]}"
    get_qt_mingw
}

# configure_windows_build DIR [CMAKE OPTIONS...]
configure_windows_build() {
    local dir=$1 toolchain="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake"
    shift
    # CMake keeps the toolchain that a build folder was first made with: one made with another Qt
    # starts anew.
    if [ -f "$dir/CMakeCache.txt" ] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$dir/CMakeCache.txt"; then
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
    cmake -S "$project_root" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

# pack_windows_zip DIR DEST: packs the zip of the build in DIR and moves it into the folder DEST.
pack_windows_zip() {
    local name
    name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$1/CPackConfig.cmake")
    (cd "$1" && cpack -G ZIP >/dev/null)
    mkdir -p "$2"
    mv "$1/$name.zip" "$2/"
    echo "Packed $2/$name.zip"
}
