# Shared by the scripts in this folder: installs the Debian packages the editor needs and builds
# it. Sourced, not run.

set -euo pipefail

project_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$project_root/build"

build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-wayland-dev libgl-dev libxcb1-dev libwayland-dev
                fonts-dejavu-core)
# The Wayland desktops that the window is tested on, nested in Xvfb, with their XWayland, KDE's
# own frame, and Qt's Wayland platform.
wayland_test_packages=(qt6-wayland weston mutter kwin-wayland kwin-style-breeze sway xwayland dbus-daemon
                       libgl1-mesa-dri)
# For the tests: installing, packaging and checking the package, the real window, clang-tidy,
# the fuzzers' clang, the locales' sources, from which the command line's tests make German
# and French with localedef, and Qt's translations, which the window speaks them with.
test_packages=(desktop-file-utils appstream libxml2-utils groff-base dpkg-dev lintian file
               xvfb x11-utils xdotool imagemagick clang clang-tidy libclang-rt-14-dev locales
               qt6-translations-l10n "${wayland_test_packages[@]}")
# For the portable folder's menu entry: GLib's reader, through Python, and KDE's, which the test
# builds against KDE Frameworks 5's KIO and Qt 5, as Plasma 5 reads and starts an entry.
menu_entry_test_packages=(python3-gi libkf5kio-dev cmake ninja-build g++)
# For the benchmarks in bench/: hyperfine and Debian's Python for the command line's; an X server
# and xev, weston for Wayland, and valgrind's instruction counts for the start-up's.
bench_packages=(hyperfine python3 xvfb x11-utils weston valgrind)

missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
    done
}

install_packages() {
    local missing
    missing=$(missing_packages "$@" | awk '!seen[$0]++' | paste -sd ' ')
    [ -z "$missing" ] && return 0
    local apt=(apt-get)
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            printf '%s needs Debian packages that are missing, and there is no sudo here to install them.\nAs root, run: apt-get install %s\nThen run %s again.\n' \
                "$0" "$missing" "$0" >&2
            exit 1
        fi
        apt=(sudo apt-get)
    fi
    # Another install at work, as a desktop's automatic updates often are, is waited for.
    apt+=(-o DPkg::Lock::Timeout=600)
    echo "Installing: $missing"
    # dpkg tells of every file it unpacks and every package it sets up: its words are shown only
    # when the install fails.
    local log
    log=$(mktemp)
    # shellcheck disable=SC2086
    if ! { "${apt[@]}" update -qq &&
           DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends $missing; } >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        echo "Installing $missing failed." >&2
        exit 1
    fi
    rm -f "$log"
}

# build_in DIR [CMAKE OPTIONS...]: configures (cheap when nothing changed) and builds what changed.
build_in() {
    local dir=$1
    shift
    cmake -S "$project_root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
}

build_editor() {
    build_in "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# timed LABEL COMMAND...: runs the command and says how long it took.
timed() {
    local label=$1 start=$SECONDS
    shift
    "$@"
    echo "-- $label: $((SECONDS - start)) s"
}
