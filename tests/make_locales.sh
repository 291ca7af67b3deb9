#!/usr/bin/env bash
# make_locales.sh FOLDER LOCALE...: makes each locale, such as de_DE.UTF-8, in FOLDER with
# localedef (Debian package locales), as a player's system has it; LOCPATH=FOLDER lets the C
# library, and Wine with it, take them.
set -euo pipefail
folder=$1
shift
mkdir -p "$folder"
for locale in "$@"; do
    [ -d "$folder/$locale" ] && continue
    localedef -i "${locale%%.*}" -f "${locale#*.}" "$folder/$locale" \
        || { echo "localedef could not make $locale (Debian package locales)" >&2; exit 1; }
done
