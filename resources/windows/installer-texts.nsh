; The installer's and the uninstaller's own texts, in each language that they offer; NSIS's pages
; and buttons come in the same languages from NSIS's own language files. Each shows in the
; language of the system, and in English on a system of any other language. Included after the
; languages are inserted, with PRODUCT and VERSION defined.

LangString SETUP_CAPTION ${LANG_ENGLISH} "${PRODUCT} ${VERSION} Setup"
LangString SETUP_CAPTION ${LANG_GERMAN} "Installation von ${PRODUCT} ${VERSION}"
LangString SETUP_CAPTION ${LANG_FRENCH} "Installation de ${PRODUCT} ${VERSION}"
LangString SETUP_CAPTION ${LANG_SPANISH} "Instalación de ${PRODUCT} ${VERSION}"
LangString SETUP_CAPTION ${LANG_ITALIAN} "Installazione di ${PRODUCT} ${VERSION}"
LangString SETUP_CAPTION ${LANG_DUTCH} "${PRODUCT} ${VERSION}-installatie"

LangString FOLDER_PAGE_TEXT ${LANG_ENGLISH} "Setup will install ${PRODUCT} in the following folder; a folder that already holds other files gets a subfolder krv2sge of its own. To install in a different folder, click Browse and select another folder. Click Next to continue."
LangString FOLDER_PAGE_TEXT ${LANG_GERMAN} "${PRODUCT} wird in das unten angegebene Verzeichnis installiert; ein Verzeichnis, das schon andere Dateien enthält, bekommt ein eigenes Unterverzeichnis krv2sge. Falls Sie in ein anderes Verzeichnis installieren möchten, klicken Sie auf Durchsuchen und wählen Sie ein anderes Verzeichnis aus. Klicken Sie auf Weiter, um fortzufahren."
LangString FOLDER_PAGE_TEXT ${LANG_FRENCH} "Ceci installera ${PRODUCT} dans le dossier suivant ; un dossier qui contient déjà d'autres fichiers reçoit un sous-dossier krv2sge à lui. Pour installer dans un autre dossier, cliquez sur Parcourir et choisissez un autre dossier. Cliquez sur Suivant pour continuer."
LangString FOLDER_PAGE_TEXT ${LANG_SPANISH} "El programa de instalación instalará ${PRODUCT} en el siguiente directorio; un directorio que ya contiene otros archivos recibe un subdirectorio krv2sge propio. Para instalar en un directorio diferente, presione Examinar y seleccione otro directorio. Presione Siguiente para continuar."
LangString FOLDER_PAGE_TEXT ${LANG_ITALIAN} "Questa procedura installerà ${PRODUCT} in questa cartella; una cartella che contiene già altri file riceve una propria sottocartella krv2sge. Per installare in una cartella diversa, seleziona 'Sfoglia' e scegli un'altra cartella. Seleziona 'Avanti' per continuare."
LangString FOLDER_PAGE_TEXT ${LANG_DUTCH} "Setup zal ${PRODUCT} in de volgende map installeren; een map die al andere bestanden bevat, krijgt een eigen submap krv2sge. Klik op Bladeren als u ${PRODUCT} in een andere map wilt installeren en selecteer deze. Klik op Volgende om verder te gaan."

LangString DESKTOP_SHORTCUT ${LANG_ENGLISH} "Desktop shortcut"
LangString DESKTOP_SHORTCUT ${LANG_GERMAN} "Verknüpfung auf dem Desktop"
LangString DESKTOP_SHORTCUT ${LANG_FRENCH} "Raccourci sur le bureau"
LangString DESKTOP_SHORTCUT ${LANG_SPANISH} "Acceso directo en el escritorio"
LangString DESKTOP_SHORTCUT ${LANG_ITALIAN} "Collegamento sul desktop"
LangString DESKTOP_SHORTCUT ${LANG_DUTCH} "Snelkoppeling op het bureaublad"

LangString FOLDER_TAKEN ${LANG_ENGLISH} '"$Folder" is already used by other files; choose another folder.'
LangString FOLDER_TAKEN ${LANG_GERMAN} '"$Folder" wird schon von anderen Dateien verwendet; wählen Sie ein anderes Verzeichnis.'
LangString FOLDER_TAKEN ${LANG_FRENCH} "« $Folder » est déjà utilisé par d'autres fichiers ; choisissez un autre dossier."
LangString FOLDER_TAKEN ${LANG_SPANISH} '"$Folder" ya está ocupado por otros archivos; elija otro directorio.'
LangString FOLDER_TAKEN ${LANG_ITALIAN} '"$Folder" è già usata da altri file; scegli un$\'altra cartella.'
LangString FOLDER_TAKEN ${LANG_DUTCH} '"$Folder" wordt al door andere bestanden gebruikt; kies een andere map.'

LangString SECOND_COPY ${LANG_ENGLISH} '${PRODUCT} is already installed in "$Registered"; uninstall it there first to install it elsewhere.'
LangString SECOND_COPY ${LANG_GERMAN} '${PRODUCT} ist schon in "$Registered" installiert; deinstallieren Sie es dort zuerst, um es anderswo zu installieren.'
LangString SECOND_COPY ${LANG_FRENCH} "${PRODUCT} est déjà installé dans « $Registered » ; désinstallez-le d'abord là pour l'installer ailleurs."
LangString SECOND_COPY ${LANG_SPANISH} '${PRODUCT} ya está instalado en "$Registered"; desinstálelo allí primero para instalarlo en otro lugar.'
LangString SECOND_COPY ${LANG_ITALIAN} '${PRODUCT} è già installato in "$Registered"; disinstallalo prima da lì per installarlo altrove.'
LangString SECOND_COPY ${LANG_DUTCH} '${PRODUCT} is al geïnstalleerd in "$Registered"; verwijder het daar eerst om het elders te installeren.'

LangString EARLIER_COPY_KEPT ${LANG_ENGLISH} 'The copy of ${PRODUCT} in "$INSTDIR" could not be removed; close any program that uses its files and run setup again.'
LangString EARLIER_COPY_KEPT ${LANG_GERMAN} 'Die Kopie von ${PRODUCT} in "$INSTDIR" konnte nicht entfernt werden; schließen Sie jedes Programm, das ihre Dateien verwendet, und starten Sie die Installation erneut.'
LangString EARLIER_COPY_KEPT ${LANG_FRENCH} "La copie de ${PRODUCT} dans « $INSTDIR » n'a pas pu être supprimée ; fermez tout programme qui utilise ses fichiers et relancez l'installation."
LangString EARLIER_COPY_KEPT ${LANG_SPANISH} 'No se pudo quitar la copia de ${PRODUCT} en "$INSTDIR"; cierre todo programa que use sus archivos y vuelva a ejecutar la instalación.'
LangString EARLIER_COPY_KEPT ${LANG_ITALIAN} 'Non è stato possibile rimuovere la copia di ${PRODUCT} in "$INSTDIR"; chiudi ogni programma che ne usa i file ed esegui di nuovo l$\'installazione.'
LangString EARLIER_COPY_KEPT ${LANG_DUTCH} 'De kopie van ${PRODUCT} in "$INSTDIR" kon niet worden verwijderd; sluit elk programma dat de bestanden ervan gebruikt en start de installatie opnieuw.'

LangString EDITOR_RUNNING ${LANG_ENGLISH} '${PRODUCT} is running from "$INSTDIR"; close it, then press Retry.'
LangString EDITOR_RUNNING ${LANG_GERMAN} '${PRODUCT} läuft aus "$INSTDIR"; schließen Sie es und klicken Sie dann auf Wiederholen.'
LangString EDITOR_RUNNING ${LANG_FRENCH} "${PRODUCT} est lancé depuis « $INSTDIR » ; fermez-le, puis cliquez sur Réessayer."
LangString EDITOR_RUNNING ${LANG_SPANISH} '${PRODUCT} se está ejecutando desde "$INSTDIR"; ciérrelo y luego presione Reintentar.'
LangString EDITOR_RUNNING ${LANG_ITALIAN} '${PRODUCT} è in esecuzione da "$INSTDIR"; chiudilo, poi seleziona Riprova.'
LangString EDITOR_RUNNING ${LANG_DUTCH} '${PRODUCT} draait vanuit "$INSTDIR"; sluit het en klik dan op Opnieuw.'

LangString FOLDER_NOT_WRITABLE ${LANG_ENGLISH} 'Setup could not write to "$INSTDIR"; choose another folder.'
LangString FOLDER_NOT_WRITABLE ${LANG_GERMAN} 'In "$INSTDIR" konnte nicht geschrieben werden; wählen Sie ein anderes Verzeichnis.'
LangString FOLDER_NOT_WRITABLE ${LANG_FRENCH} "L'installation n'a pas pu écrire dans « $INSTDIR » ; choisissez un autre dossier."
LangString FOLDER_NOT_WRITABLE ${LANG_SPANISH} 'La instalación no pudo escribir en "$INSTDIR"; elija otro directorio.'
LangString FOLDER_NOT_WRITABLE ${LANG_ITALIAN} 'Non è stato possibile scrivere in "$INSTDIR"; scegli un$\'altra cartella.'
LangString FOLDER_NOT_WRITABLE ${LANG_DUTCH} 'Setup kon niet schrijven naar "$INSTDIR"; kies een andere map.'

LangString FILES_NOT_WRITTEN ${LANG_ENGLISH} 'Some files could not be written to "$INSTDIR"; close any program that uses them and run setup again.'
LangString FILES_NOT_WRITTEN ${LANG_GERMAN} 'Einige Dateien konnten nicht nach "$INSTDIR" geschrieben werden; schließen Sie jedes Programm, das sie verwendet, und starten Sie die Installation erneut.'
LangString FILES_NOT_WRITTEN ${LANG_FRENCH} "Certains fichiers n'ont pas pu être écrits dans « $INSTDIR » ; fermez tout programme qui les utilise et relancez l'installation."
LangString FILES_NOT_WRITTEN ${LANG_SPANISH} 'Algunos archivos no se pudieron escribir en "$INSTDIR"; cierre todo programa que los use y vuelva a ejecutar la instalación.'
LangString FILES_NOT_WRITTEN ${LANG_ITALIAN} 'Non è stato possibile scrivere alcuni file in "$INSTDIR"; chiudi ogni programma che li usa ed esegui di nuovo l$\'installazione.'
LangString FILES_NOT_WRITTEN ${LANG_DUTCH} 'Sommige bestanden konden niet naar "$INSTDIR" worden geschreven; sluit elk programma dat ze gebruikt en start de installatie opnieuw.'

LangString FILES_NOT_REMOVED ${LANG_ENGLISH} 'Some files could not be removed from "$INSTDIR"; close any program that uses them and uninstall again.'
LangString FILES_NOT_REMOVED ${LANG_GERMAN} 'Einige Dateien konnten nicht aus "$INSTDIR" entfernt werden; schließen Sie jedes Programm, das sie verwendet, und deinstallieren Sie erneut.'
LangString FILES_NOT_REMOVED ${LANG_FRENCH} "Certains fichiers n'ont pas pu être supprimés de « $INSTDIR » ; fermez tout programme qui les utilise et relancez la désinstallation."
LangString FILES_NOT_REMOVED ${LANG_SPANISH} 'Algunos archivos no se pudieron quitar de "$INSTDIR"; cierre todo programa que los use y vuelva a desinstalar.'
LangString FILES_NOT_REMOVED ${LANG_ITALIAN} 'Non è stato possibile rimuovere alcuni file da "$INSTDIR"; chiudi ogni programma che li usa e disinstalla di nuovo.'
LangString FILES_NOT_REMOVED ${LANG_DUTCH} 'Sommige bestanden konden niet uit "$INSTDIR" worden verwijderd; sluit elk programma dat ze gebruikt en verwijder opnieuw.'

LangString SAVE_TYPE_NAME ${LANG_ENGLISH} "Korvanth II saved game"
LangString SAVE_TYPE_NAME ${LANG_GERMAN} "Korvanth II-Spielstand"
LangString SAVE_TYPE_NAME ${LANG_FRENCH} "Partie sauvegardée de Korvanth II"
LangString SAVE_TYPE_NAME ${LANG_SPANISH} "Partida guardada de Korvanth II"
LangString SAVE_TYPE_NAME ${LANG_ITALIAN} "Partita salvata di Korvanth II"
LangString SAVE_TYPE_NAME ${LANG_DUTCH} "Opgeslagen Korvanth II-spel"
