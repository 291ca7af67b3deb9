; The installer script of release 1.0.0.1, as it was configured for that release: the tests build
; it to check that a newer installer finds and replaces a copy that this one installed.
; The Windows installer: the files of the zip, for the current user and without administrator
; rights, with a Start-menu shortcut and an entry in Add or Remove Programs. makensis is given
; FILES and UNFILES, the lines that install and remove exactly those files, and OUTFILE.
Unicode true
; Debian's Wine starts only 64-bit programs, and the program is one.
Target amd64-unicode
SetCompressor /SOLID lzma
; File times would make each build's installer differ.
SetDateSave off
RequestExecutionLevel user

!define PRODUCT "Korvanth II - SGE"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\krv2sge"

Name "${PRODUCT}"
Caption "${PRODUCT} 1.0.0.1 Setup"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\krv2sge"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" InstallLocation
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion 1.0.0.1
VIAddVersionKey ProductName "${PRODUCT}"
VIAddVersionKey ProductVersion 1.0.0.1
VIAddVersionKey FileVersion 1.0.0.1
VIAddVersionKey FileDescription "${PRODUCT} Setup"
VIAddVersionKey CompanyName "krv2sge developers"
VIAddVersionKey LegalCopyright "Copyright (c) 2026 krv2sge developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    SetShellVarContext current
    ; An installed copy, of this version or an older one, removes its own files first, in place
    ; (_?=), so that one copy is left, without files that this version no longer has.
    IfFileExists "$INSTDIR\uninstall.exe" 0 +2
        ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\krv2sge.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" DisplayName "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" DisplayVersion 1.0.0.1
    WriteRegStr HKCU "${UNINSTALL_KEY}" Publisher "krv2sge developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\krv2sge.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" NoModify 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" NoRepair 1
    ; In KiB, as Windows shows it; the section's size is that of its files.
    SectionGetSize 0 $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" EstimatedSize $0
SectionEnd

Section Uninstall
    SetShellVarContext current
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
