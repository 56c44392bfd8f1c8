; The per-user installer a community hands to its players. No elevation: the launcher goes to
; the user's own programs folder, which stays writable for the self-update's renames. Beside it
; goes velmora-workshop.exe, the helper that loads the game's Steam client library for it.
; makensis -INPUTCHARSET UTF8 -DLAUNCHER=<exe> -DHELPER=<exe> -DICON=<ico> -DVERSION=<x.y.z>
;          -DOUTFILE=<exe>
Unicode true
; The launcher is a 64-bit program, so its installer is one too.
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define TITLE "VELMORA — DayZ Launcher"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\velmora-launcher"

Name "${TITLE}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\velmora-launcher"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "/oname=velmora-launcher.exe" "${LAUNCHER}"
    File "/oname=velmora-workshop.exe" "${HELPER}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${TITLE}.lnk" "$INSTDIR\velmora-launcher.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "velmora-launcher"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmora-launcher.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there, and what a self-update leaves beside the launcher; the
; player's settings in the roaming AppData folder stay. The folder goes last, so that its being
; gone means the uninstall is done.
Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${TITLE}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    Delete "$INSTDIR\velmora-launcher.exe"
    Delete "$INSTDIR\velmora-launcher.exe.new"
    Delete "$INSTDIR\velmora-launcher.exe.old"
    Delete "$INSTDIR\velmora-workshop.exe"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
