#!/usr/bin/env bash
# Makes the Windows installer and goes through its pages and the uninstaller's in a new Wine
# prefix on a German and on a French system, as a player there does: every page, its buttons and
# our own texts speak the system's language, the line under the pages names the publisher and
# not the tool, and the copy installs and goes again. On a system whose language the installer
# does not offer, it speaks English. Screenshots of each language's folder and components pages
# are saved.
set -euo pipefail
source "$(dirname "$0")/installertest.sh"
dialogcontrols=$1
locales=$2
screenshots=$3

# in_locale LOCALE COMMAND...: as on a system of that locale, whose language Wine gives Windows.
in_locale() {
    local locale=$1
    shift
    clean_wine LOCPATH="$locales" LANG="$locale" LC_ALL="$locale" "$@"
}

# check_branding TITLE: the line under the pages.
check_branding() {
    shows "$1" "$publisher" || fail "the pages of \"$1\" do not name $publisher under them: $(controls "$1")"
    if controls "$1" | grep -qi nullsoft; then
        fail "the pages of \"$1\" name the tool they were made with: $(controls "$1")"
    fi
}

# A table of what each language says, one line a language, fields separated by "|": the locale;
# the pages' caption; the folder page's title, the start of its text and of its space line; Next;
# the components page's title; Install; the last page's title, its Run
# choice and Finish; the uninstaller's caption, its Uninstall button, its last page's title and
# Close.
while IFS='|' read -r locale caption folder_title folder_text space next components install \
                      last_title run finish uninstall_caption uninstall completed close; do
    language=${locale%%_*}
    note_drive
    copy_in "$default_folder"
    in_locale "$locale" wine "$installer" >"$work/setup.log" 2>&1 &
    setup_pid=$!
    wait_for "$caption " "$folder_title"
    controls "$caption " | grep -qF "|$folder_text" || fail "$language: the folder page's text is not in its language: $(controls "$caption ")"
    controls "$caption " | grep -qF "|$space" || fail "$language: the folder page has no \"$space\": $(controls "$caption ")"
    check_branding "$caption "
    window=$(find_window "$caption " 20) || fail "$language: no window captioned \"$caption \""
    save_screenshot "$window" "$screenshots/installer-$language.png"
    press "$caption " "$next"
    wait_for "$caption " "$components"
    # The choices are items of a tree, which the screenshot shows.
    save_screenshot "$window" "$screenshots/installer-$language-components.png"
    press "$caption " "$install"
    wait_for "$caption " "$last_title"
    press "$caption " "$run"
    press "$caption " "$finish"
    wait "$setup_pid" || fail "$language: the installer ended with status $?"
    check_installed

    in_locale "$locale" wine "$folder\\krv2sge-uninstall.exe" >"$work/uninstall.log" 2>&1 &
    uninstall_pid=$!
    press "$uninstall_caption " "$uninstall"
    wait_for "$uninstall_caption " "$completed"
    check_branding "$uninstall_caption "
    press "$uninstall_caption " "$close"
    wait "$uninstall_pid" || fail "$language: the uninstaller ended with status $?"
    check_uninstalled
done <<EOF
de_DE.UTF-8|Installation von Korvanth II - SGE $version|Zielverzeichnis auswählen|Korvanth II - SGE wird in das unten angegebene Verzeichnis installiert; ein Verzeichnis, das schon andere Dateien enthält, bekommt ein eigenes Unterverzeichnis krv2sge.|Verfügbarer Speicher: |&Weiter >|Komponenten auswählen|&Installieren|Die Installation von Korvanth II - SGE wird abgeschlossen|Korvanth II - SGE ausführen|&Fertigstellen|Deinstallation von Korvanth II - SGE|&Deinstallieren|Die Deinstallation ist vollständig|&Beenden
fr_FR.UTF-8|Installation de Korvanth II - SGE $version|Choisissez le dossier d'installation|Ceci installera Korvanth II - SGE dans le dossier suivant ; un dossier qui contient déjà d'autres fichiers reçoit un sous-dossier krv2sge à lui.|Espace disponible : |&Suivant >|Choisissez les composants|&Installer|Fin de l'installation de Korvanth II - SGE|Lancer Korvanth II - SGE|&Fermer|Désinstallation de Korvanth II - SGE|&Désinstaller|Désinstallation terminée|&Fermer
EOF

# Japanese is not among the installer's languages.
in_locale ja_JP.UTF-8 wine "$installer" >"$work/setup.log" 2>&1 &
setup_pid=$!
wait_for "Korvanth II - SGE $version Setup " "Choose Install Location"
press "Korvanth II - SGE $version Setup " "Cancel"
wait "$setup_pid" || true
echo "windows installer languages: 1 passed, 0 failed (screenshots in $screenshots)"
