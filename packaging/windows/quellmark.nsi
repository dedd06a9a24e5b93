; SPDX-License-Identifier: GPL-3.0-or-later
; The per-user installer for Windows, built by scripts/windows-release.sh with Debian's makensis:
;   makensis -DVERSION=<x.y.z> -DPROGRAM=<folder of the program> -DFILES=<files.nsh>
;            -DICON=<quellmark.ico> -DSIZE_KIB=<size> -DOUTFILE=<setup.exe> quellmark.nsi
; FILES is written by the same script from the program's folder: the File lines that install it
; and the Delete and RMDir lines that take exactly those files away again.
;
; It installs for the user who runs it and asks for no administrator rights: the program goes to
; %LOCALAPPDATA%\Programs\Quellmark, a shortcut to the user's Start menu, the uninstall entry to
; HKCU. The user's bundles, key and own data files live elsewhere (the key and data files in
; %LOCALAPPDATA%\Quellmark and %APPDATA%\Quellmark); neither an upgrade nor the uninstaller
; touches anything the installer did not put in place.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma
; Every file keeps the time it has in the program's folder, which the release sets to that of the
; changelog's newest entry, so the same commit gives the same installer.
SetDateSave on
CRCCheck on

!define PRODUCT "Quellmark"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quellmark"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Quellmark"
; An upgrade goes where the last install went, should the user have chosen another folder.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "The Quellmark developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GPL-3.0-or-later"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Quellmark"
    ; Over an earlier install, its own uninstaller first takes away exactly what that version put
    ; there (a file this version no longer ships included), and nothing of the user's. _?= runs it
    ; in place, so that it is waited for.
    IfFileExists "$INSTDIR\uninstall.exe" 0 fresh
        ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
        Delete "$INSTDIR\uninstall.exe"
    fresh:

    SetOutPath "$INSTDIR"
    !define INSTALL_FILES
    !include "${FILES}"
    !undef INSTALL_FILES
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The shortcut starts the program in its own folder, as a double-click in Explorer does.
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\Quellmark.lnk" "$INSTDIR\quellmark.exe" "" \
        "$INSTDIR\quellmark.exe" 0 SW_SHOWNORMAL "" "Keep your traffic-exchange sites and their logins in one bundle"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Quellmark developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quellmark.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KIB}
SectionEnd

Section "Uninstall"
    ; File by file, never the folder whole: a bundle the user saved in the program's folder (where
    ; the save dialog may start) stays, and so does the folder while it holds one.
    !define UNINSTALL_FILES
    !include "${FILES}"
    !undef UNINSTALL_FILES
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\Quellmark.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
