; Velmora's setup: a per-user installation that needs no administrator.
;
; Built by packaging/installer/make-setup.cmake, which passes on the command line:
;   VERSION, VERSION_QUAD, PUBLISHER, ICON, OUTFILE and FILE_LIST, the generated
;   list of the program files (the game tree too, when one is packaged) as the
;   macros VELMORA_INSTALL_FILES, VELMORA_REMOVE_FILES and VELMORA_EACH_FILE, the
;   staged default settings file DEFAULT_SETTINGS and ESTIMATED_SIZE_KB; for a
;   signed release also SIGN_COMMAND, the signer to which the file is appended.
;
; What the player made is never touched: an existing olm.ini stays byte for byte,
; game_last_run.log and user\ are neither written nor removed.

Unicode true
Target amd64-unicode

; A signed release (SIGN_COMMAND from make-setup.cmake): the uninstaller is signed
; before it is packed into the setup, the setup once it is written. A failing
; signer fails the build.
!ifdef SIGN_COMMAND
  !uninstfinalize '${SIGN_COMMAND}"%1"' = 0
  !finalize '${SIGN_COMMAND}"%1"' = 0
!endif
SetCompressor /SOLID lzma
; No file times in the setup: two builds of the same files are the same bytes.
SetDateSave off
; A file that cannot be written stops the setup: never skipped into a half-updated installation.
AllowSkipFiles off
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"
!define UNINSTALLER "Desinstalar.exe"

Name "Velmora"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Velmora"
; An upgrade goes where the last installation went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Velmora ${VERSION}"

!include "MUI2.nsh"
!include "${FILE_LIST}"

; The uninstaller's last page: what of the player's stayed, and where.
Var KeptFiles

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowInstallFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Velmora.exe"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The last page says what of the player's stayed, and where: set by the uninstall section.
!define MUI_FINISHPAGE_TITLE "Velmora se ha desinstalado"
!define MUI_FINISHPAGE_TEXT "$KeptFiles"
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "Spanish"

LangString FilesInUse ${LANG_SPANISH} "No se puede reemplazar un archivo de Velmora porque está en uso:$\r$\n$\r$\n$R9$\r$\n$\r$\nCierra el juego y pulsa Reintentar, o pulsa Cancelar para dejar la instalación como estaba."
LangString FilesInUseUninstall ${LANG_SPANISH} "No se puede quitar un archivo de Velmora porque está en uso:$\r$\n$\r$\n$R9$\r$\n$\r$\nCierra el juego y pulsa Reintentar, o pulsa Cancelar para dejar la instalación como estaba."

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=${LANG_SPANISH} "ProductName" "Velmora"
VIAddVersionKey /LANG=${LANG_SPANISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SPANISH} "FileDescription" "Instalador de Velmora"
VIAddVersionKey /LANG=${LANG_SPANISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SPANISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SPANISH} "LegalCopyright" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SPANISH} "OriginalFilename" "Velmora-${VERSION}-win64-setup.exe"

; $R9 becomes the first file checked that exists and cannot be opened for
; writing (a running program cannot), or stays empty.
!macro VELMORA_FIND_FILE_IN_USE_FUNCTION UN
  Function ${UN}FindFileInUse
    Exch $R7
    Push $R8
    StrCmp $R9 "" 0 done
    IfFileExists $R7 0 done
    ClearErrors
    FileOpen $R8 $R7 a
    IfErrors in_use
    FileClose $R8
    Goto done
    in_use:
    StrCpy $R9 $R7
    done:
    Pop $R8
    Pop $R7
  FunctionEnd
!macroend
!insertmacro VELMORA_FIND_FILE_IN_USE_FUNCTION ""
!insertmacro VELMORA_FIND_FILE_IN_USE_FUNCTION "un."

!macro VELMORA_CHECK_FILE PATH
  Push "${PATH}"
  Call FindFileInUse
!macroend

!macro VELMORA_UN_CHECK_FILE PATH
  Push "${PATH}"
  Call un.FindFileInUse
!macroend

; Checks every file about to be replaced or removed before touching any, and
; offers to retry until none is in use. Cancel, and a silent run, leave
; everything as it was and end with exit code 2.
!macro VELMORA_ENSURE_FILES_FREE CHECK MESSAGE
  retry:
  StrCpy $R9 ""
  !insertmacro VELMORA_EACH_FILE ${CHECK}
  ; An uninstaller run in place (_?=) is this very program, busy only with itself.
  StrCmp $EXEPATH "$INSTDIR\${UNINSTALLER}" uninstaller_checked
  !insertmacro ${CHECK} "$INSTDIR\${UNINSTALLER}"
  uninstaller_checked:
  StrCmp $R9 "" free
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(${MESSAGE})" /SD IDCANCEL IDRETRY retry
  SetErrorLevel 2
  Abort
  free:
!macroend

Function .onInit
  SetShellVarContext current
FunctionEnd

; The folder page shows the folder recorded by the last installation with a trailing
; backslash; the field gets the folder as it is, without one.
Function ShowInstallFolder
  StrCpy $0 $INSTDIR "" -1
  StrCmp $0 "\" 0 show
  StrLen $0 $INSTDIR
  IntCmp $0 3 show show
  StrCpy $INSTDIR $INSTDIR -1
  show:
  FindWindow $0 "#32770" "" $HWNDPARENT
  GetDlgItem $0 $0 1019
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$INSTDIR"
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Velmora"
  SetOutPath "$INSTDIR"
  !insertmacro VELMORA_ENSURE_FILES_FREE VELMORA_CHECK_FILE FilesInUse

  !insertmacro VELMORA_INSTALL_FILES
  ; The default settings only where the player has none.
  SetOutPath "$INSTDIR"
  SetOverwrite off
  File "${DEFAULT_SETTINGS}"
  SetOverwrite on

  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ; The window, and the game itself for a player without Python; both start in $INSTDIR.
  CreateShortcut "$SMPROGRAMS\Velmora.lnk" "$INSTDIR\Velmora.exe" "" "$INSTDIR\Velmora.exe" 0
  CreateShortcut "$SMPROGRAMS\Velmora - Jugar.lnk" "$INSTDIR\Velmora.exe" "--play" "$INSTDIR\Velmora.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Velmora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Velmora.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !insertmacro VELMORA_ENSURE_FILES_FREE VELMORA_UN_CHECK_FILE FilesInUseUninstall

  ; Only what the setup installed, folder by folder, deepest first; a folder
  ; that still holds something of the player's stays.
  !insertmacro VELMORA_REMOVE_FILES
  Delete "$SMPROGRAMS\Velmora.lnk"
  Delete "$SMPROGRAMS\Velmora - Jugar.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  Call un.DescribeKeptFiles
SectionEnd

; What of the player's stayed in the folder, for the last page.
Function un.DescribeKeptFiles
  StrCpy $KeptFiles ""
  IfFileExists "$INSTDIR\olm.ini" 0 +2
  StrCpy $KeptFiles "$KeptFiles$\r$\n- olm.ini: tus ajustes"
  IfFileExists "$INSTDIR\game_last_run.log" 0 +2
  StrCpy $KeptFiles "$KeptFiles$\r$\n- game_last_run.log: el registro de la última partida"
  IfFileExists "$INSTDIR\game_previous_run.log" 0 +2
  StrCpy $KeptFiles "$KeptFiles$\r$\n- game_previous_run.log: el registro de la partida anterior"
  IfFileExists "$INSTDIR\user\*.*" 0 +2
  StrCpy $KeptFiles "$KeptFiles$\r$\n- user\: tus partidas guardadas y las cachés del juego"
  StrCmp $KeptFiles "" 0 kept
  StrCpy $KeptFiles "Velmora se ha quitado de este equipo. No quedaba ningún archivo tuyo en la carpeta del juego."
  Return
  kept:
  StrCpy $KeptFiles "Velmora se ha quitado de este equipo. Se han conservado tus archivos en:$\r$\n$INSTDIR$\r$\n$KeptFiles$\r$\n$\r$\nSi ya no los necesitas, puedes borrarlos tú."
FunctionEnd
