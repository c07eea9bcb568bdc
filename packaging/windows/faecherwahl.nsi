; The installer of the Windows program: a 64-bit program itself, per machine into the 64-bit program folder,
; the Start-menu entries "Fächerwahl" and "Fächerwahl-Auswertung", and an uninstaller that Windows lists
; under its installed programs. Silent with /S (and the uninstaller too).
; makensis -INPUTCHARSET UTF8 -DVERSION=... -DPUBLISHER=... -DSTAGE=<installed folder> -DICON=<.ico>
;   -DOUTFILE=<setup.exe> faecherwahl.nsi
Target amd64-unicode
!include "MUI2.nsh"
!include "x64.nsh"

Name "Fächerwahl ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Fächerwahl"
InstallDirRegKey HKLM "Software\Faecherwahl" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Faecherwahl"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Fächerwahl braucht ein 64-Bit-Windows."
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Fächerwahl"
  ; An earlier installation is removed first by its own uninstaller (in place, waited for), so that nothing
  ; the new version no longer ships stays behind.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\Deinstallieren.exe"
    ExecWait '"$0\Deinstallieren.exe" /S _?=$0'
    ; Run in place, the uninstaller cannot remove itself.
    Delete "$0\Deinstallieren.exe"
    RMDir "$0"
  ${EndIf}
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\Deinstallieren.exe"
  CreateShortcut "$SMPROGRAMS\Fächerwahl.lnk" "$INSTDIR\faecherwahl.exe"
  CreateShortcut "$SMPROGRAMS\Fächerwahl-Auswertung.lnk" "$INSTDIR\faecherwahl-auswertung.exe"
  WriteRegStr HKLM "Software\Faecherwahl" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Fächerwahl"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\faecherwahl.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Fächerwahl.lnk"
  Delete "$SMPROGRAMS\Fächerwahl-Auswertung.lnk"
  ; Only what the installer put there; the collection file lives on the pupils' drives, never here.
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.com"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\LIESMICH.txt"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\Lizenzen"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Faecherwahl"
SectionEnd
