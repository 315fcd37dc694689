; Velmora's setup: a per-user installation that needs no administrator.
;
; Built by packaging/installer/make-setup.cmake, which passes on the command line:
;   VERSION, VERSION_QUAD, PUBLISHER, ICON, WIZARD_IMAGE and HEADER_IMAGE (the pictures; with
;   DRAW_GAME_ICON plain ones, on which the game's icon is drawn as the pages show),
;   GAME_NAME (what the player reads: titles, pages, the entry's name), GAME_FOLDER (the
;   installation folder's name) and SHORTCUT_NAME (the shortcuts'), the name's file forms, GAME_ID
;   (the uninstall entry's key, the same for every version of one game), SETUP_FILE_NAME,
;   OUTFILE and FILE_LIST, the generated list of the program files (the game tree
;   too, when one is packaged) as the macros VELMORA_INSTALL_FILES,
;   VELMORA_REMOVE_FILES, VELMORA_EACH_FILE and VELMORA_WRITE_RECORD, and of the
;   run-time files as VELMORA_DESCRIBE_KEPT_FILES, VELMORA_REMOVE_LEFTOVERS and
;   VELMORA_SKIP_RUN_TIME_NAME; the staged default settings file DEFAULT_SETTINGS
;   and ESTIMATED_SIZE_KB; for a signed release also SIGN_COMMAND, the signer to
;   which the file is appended.
;
; What the player made is never touched: an existing olm.ini stays byte for byte,
; the logs and user\ are neither written nor removed. Only an olm.ini identical
; to the default one after its first line (which names the game), which the player never
; changed, goes with an uninstall.
;
; The record: every installation writes the files and folders it installed to
; Desinstalar.dat (UTF-16LE, one name relative to the folder a line, folders
; with a trailing backslash, deepest first). An upgrade removes what the earlier
; record lists before it installs, so a file the new package no longer holds
; does not stay behind; the uninstaller removes exactly what the record lists.

Unicode true
Target amd64-unicode

; The uninstaller describes itself (UNINSTALLER_VERSION from make-setup.cmake), not as the
; setup it is built from: "Desinstalador de <game>", Desinstalar.exe.
!uninstfinalize '${UNINSTALLER_VERSION}"%1"' = 0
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

!define FILE_ATTRIBUTE_READONLY 1
!define UNINSTALLS "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALLS}\${GAME_ID}"
!define UNINSTALLER "Desinstalar.exe"
!define RECORD "Desinstalar.dat"

Name "${GAME_NAME}"
Caption "Instalación de ${GAME_NAME}"
UninstallCaption "Desinstalación de ${GAME_NAME}"
; A button takes "&" for the mark of its access key: on one the name is written with "&&"
; (GAME_LABEL, made with the other names: a search and replace here would read the name's escapes).
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${GAME_FOLDER}"
; An upgrade goes where the last installation went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${GAME_NAME} ${VERSION}"

!include "MUI2.nsh"
!include "WordFunc.nsh"
!include "${FILE_LIST}"
!include /CHARSET=UTF8 "${PREREQUISITES}"
!include "${__FILEDIR__}\device-names.nsh"

; The folder page shows no sizes: the setup tool writes them with a decimal point ("1.0 MB"),
; where Spanish writes a comma.
SpaceTexts none

; What the pages say: our own words, in "tú", on every page of both programs.
; Set at run time: the welcome text (a first installation or an upgrade), the
; header of a page that ends the installation early, the uninstaller's last page.
Var WelcomeText
Var StartButton
Var PreviousVersion
; The installed game's name as its entry gives it (a renamed game's old name), and what an upgrade
; brings: the version alone, or the new name with it when the name changed.
Var PreviousGame
Var UpgradeTarget
Var StoppedTitle
Var StoppedText
Var Changed
Var KeptFiles
; The links inside the folder (junctions, symbolic links, mount points) a removal stopped at, one a
; line: nothing is removed through one, as it may lead anywhere, another drive included.
Var LeftAtLinks
!define VELMORA_LEFT_AT_LINKS_TEXT "No se ha quitado nada a través de estos enlaces de la carpeta del juego, que pueden llevar a otra carpeta o a otra unidad; lo que hay donde llevan sigue como estaba:$\r$\n$LeftAtLinks"
; What this run does, in the progress page's and the last page's words: an installation, an
; update, a reinstallation or an older version over a newer one.
Var WorkTitle
Var WorkText
Var DoneTitle
Var DoneText
Var FinishText
Var CancelledTitle
Var InterruptedTitle
Var InterruptedText
; Whose the installation folder is: "yes" when it holds this game's installation, whose record
; the setup may then follow; the other game's name when the folder the player first got was
; another game's, with that folder, for the folder page's words.
Var FolderIsOurs
Var OtherGame
Var TakenFolder
Var FolderPageText
; The name the Start menu's two shortcuts carry.
Var ShortcutName
!ifdef VELMORA_HAS_PREREQUISITES
  ; The names of the prerequisites the player's Windows lacks, one a line, for their page; what
  ; their installers did, a paragraph each, for the last page (setup-prerequisites.nsh).
  Var LackingPrerequisites
  Var PrerequisitesSaid
  Var PrerequisiteFailed
  Var PrerequisiteRestart
  Var PrerequisitesPage
  Var PrerequisitesPageText
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER_IMAGE}"
!define MUI_HEADERIMAGE_UNBITMAP "${HEADER_IMAGE}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD_IMAGE}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WIZARD_IMAGE}"
!ifdef DRAW_GAME_ICON
  !define MUI_CUSTOMFUNCTION_GUIINIT DrawIconOnHeader
  !define MUI_CUSTOMFUNCTION_UNGUIINIT un.DrawIconOnHeader
!endif
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "¿Seguro que quieres salir de la instalación de ${GAME_NAME}?"
!define MUI_UNABORTWARNING
!define MUI_UNABORTWARNING_TEXT "¿Seguro que quieres salir de la desinstalación de ${GAME_NAME}?"

!define MUI_WELCOMEPAGE_TITLE "Te damos la bienvenida a ${GAME_NAME}"
!define MUI_WELCOMEPAGE_TEXT "$WelcomeText"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowWelcome
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_HEADER_TEXT "Carpeta del juego"
!define MUI_PAGE_HEADER_SUBTEXT "Elige dónde quieres instalar ${GAME_NAME}."
!define MUI_DIRECTORYPAGE_TEXT_TOP "$FolderPageText"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Carpeta de instalación"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderOnUpgrade
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowInstallFolder
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE RefuseAnotherGamesFolder
!insertmacro MUI_PAGE_DIRECTORY
; What the player's Windows lacks of the game's prerequisites, only when it lacks one.
!ifdef VELMORA_HAS_PREREQUISITES
  Page custom ShowPrerequisitesPage
!endif
!define MUI_PAGE_HEADER_TEXT "$WorkTitle"
!define MUI_PAGE_HEADER_SUBTEXT "$WorkText"
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "$DoneTitle"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "$DoneText"
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "$StoppedTitle"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "$StoppedText"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE EmptyBarIfUnchanged
!define MUI_PAGE_CUSTOMFUNCTION_SHOW TextsAsWritten
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Ya puedes jugar a ${GAME_NAME}"
!define MUI_FINISHPAGE_TEXT "$FinishText$\r$\n$\r$\nPulsa Terminar para cerrar el asistente."
!define MUI_FINISHPAGE_RUN "$INSTDIR\Velmora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Abrir ${GAME_LABEL} ahora"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowFinish
!insertmacro MUI_PAGE_FINISH

!define MUI_PAGE_HEADER_TEXT "Desinstalar ${GAME_NAME}"
!define MUI_PAGE_HEADER_SUBTEXT "Quita ${GAME_NAME} de tu equipo."
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Se quitará ${GAME_NAME} de esta carpeta. Tus ajustes, registros y partidas guardadas se conservan.$\r$\n$\r$\nPulsa Desinstalar para empezar."
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Carpeta:"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ShowUninstallFolder
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_HEADER_TEXT "Desinstalando"
!define MUI_PAGE_HEADER_SUBTEXT "Espera mientras se quita ${GAME_NAME}."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Desinstalación completada"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "${GAME_NAME} se ha quitado correctamente."
; The header of a stop stays defined from the setup's page above (the setup tool keeps it).
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE un.EmptyBarIfUnchanged
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.TextsAsWritten
!insertmacro MUI_UNPAGE_INSTFILES
; The last page says what of the player's stayed, and where: set by the uninstall section.
!define MUI_FINISHPAGE_TITLE "${GAME_NAME} se ha desinstalado"
!define MUI_FINISHPAGE_TEXT "$KeptFiles"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ShowFinish
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "Spanish"

; The setup tool's own texts that these pages and its boxes can still show.
LangString ^ClickNext ${LANG_SPANISH} "Pulsa Siguiente para continuar."
LangString ^ClickInstall ${LANG_SPANISH} "Pulsa Instalar para empezar."
LangString ^ClickUninstall ${LANG_SPANISH} "Pulsa Desinstalar para empezar."
LangString ^DirBrowseText ${LANG_SPANISH} "Elige la carpeta donde quieres instalar ${GAME_NAME}:"
LangString ^FileError ${LANG_SPANISH} "No se puede escribir el archivo:$\r$\n$\r$\n$0$\r$\n$\r$\nPulsa Anular para detener la instalación, Reintentar para intentarlo otra vez u Omitir para seguir sin este archivo."
LangString ^FileError_NoIgnore ${LANG_SPANISH} "No se puede escribir el archivo:$\r$\n$\r$\n$0$\r$\n$\r$\nPulsa Reintentar para intentarlo otra vez o Cancelar para detener la instalación."

LangString FilesInUse ${LANG_SPANISH} "No se puede reemplazar un archivo de ${GAME_NAME} porque está en uso:$\r$\n$\r$\n$R9$\r$\n$\r$\nCierra el juego y pulsa Reintentar, o pulsa Cancelar para dejar la instalación como estaba."
LangString FilesInUseUninstall ${LANG_SPANISH} "No se puede quitar un archivo de ${GAME_NAME} porque está en uso:$\r$\n$\r$\n$R9$\r$\n$\r$\nCierra el juego y pulsa Reintentar, o pulsa Cancelar para dejar la instalación como estaba."
; The file in use is the settings window's own: the game may well not be running.
LangString FilesInUseSettingsWindow ${LANG_SPANISH} "No se puede reemplazar un archivo de ${GAME_NAME} porque está en uso:$\r$\n$\r$\n$R9$\r$\n$\r$\nCierra la ventana de ajustes de ${GAME_NAME} y pulsa Reintentar, o pulsa Cancelar para dejar la instalación como estaba."
LangString FilesInUseUninstallSettingsWindow ${LANG_SPANISH} "No se puede quitar un archivo de ${GAME_NAME} porque está en uso:$\r$\n$\r$\n$R9$\r$\n$\r$\nCierra la ventana de ajustes de ${GAME_NAME} y pulsa Reintentar, o pulsa Cancelar para dejar la instalación como estaba."
; The settings window that needs no Python, as the packages name it.
!define SETTINGS_WINDOW "VelmoraAjustes.exe"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=${LANG_SPANISH} "ProductName" "${GAME_NAME}"
VIAddVersionKey /LANG=${LANG_SPANISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SPANISH} "FileDescription" "Instalador de ${GAME_NAME}"
VIAddVersionKey /LANG=${LANG_SPANISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SPANISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SPANISH} "LegalCopyright" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SPANISH} "OriginalFilename" "${SETUP_FILE_NAME}"

!include /CHARSET=UTF8 "${__FILEDIR__}\setup-files-in-use.nsh"

!include /CHARSET=UTF8 "${__FILEDIR__}\setup-record.nsh"

; What every welcome over an installation adds: the game must be closed, and it stays where it is.
!define OVER_AN_INSTALLATION "Cierra el juego antes de continuar. Para tenerlo en otra carpeta, desinstálalo primero."

!include /CHARSET=UTF8 "${__FILEDIR__}\setup-folder-owner.nsh"

Function .onInit
  SetShellVarContext current
  ; What the player's Windows lacks decides which page starts the work, and what the pages say.
  !ifdef VELMORA_HAS_PREREQUISITES
    Call CheckPrerequisites
  !endif
  Call ChooseWhatThisRunDoes
  !ifdef VELMORA_HAS_PREREQUISITES
    Call PrerequisitesInit
  !endif
FunctionEnd

; An installation, an update, a reinstallation or an older version over a newer one: the pages'
; words for it, and the folder.
Function ChooseWhatThisRunDoes
  ; An upgrade: the uninstall entry names the version installed and its folder.
  ReadRegStr $PreviousVersion HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ReadRegStr $PreviousGame HKCU "${UNINSTALL_KEY}" "DisplayName"
  StrCmp $PreviousGame "" 0 +2
  StrCpy $PreviousGame "${GAME_NAME}"
  StrCpy $UpgradeTarget "${VERSION}"
  StrCmpS $PreviousGame "${GAME_NAME}" +2
  StrCpy $UpgradeTarget "${GAME_NAME} ${VERSION}"
  ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $PreviousVersion "" first_installation
  StrCmp $2 "" first_installation
  IfFileExists "$2\Velmora.exe" 0 first_installation
  ; The folder the entry names must still be this game's: a record of another identifier there
  ; makes it another game's, whatever this entry says.
  StrCpy $R0 $2
  Call FolderOwnerOf
  StrCmp $R1 "ours" 0 first_installation
  StrCpy $FolderIsOurs "yes"
  ; (The macro below takes $0 for its own.)
  ; An upgrade stays where the game is: a second copy elsewhere would take the entry and the
  ; shortcuts and leave the player's settings and saves behind in a folder nothing lists.
  !insertmacro VELMORA_FOLDER_WITHOUT_BACKSLASH
  StrCmp $INSTDIR $2 same_folder
  IfSilent 0 +3
  SetErrorLevel 2
  Quit
  StrCpy $INSTDIR $2
  same_folder:
  ${VersionCompare} "$PreviousVersion" "${VERSION}" $1
  StrCmp $1 "0" reinstall
  StrCmp $1 "1" downgrade
  StrCpy $StartButton "&Actualizar"
  StrCpy $WorkTitle "Actualizando"
  StrCpy $WorkText "Espera mientras se actualiza ${GAME_NAME}."
  StrCpy $DoneTitle "Actualización completada"
  StrCpy $DoneText "${GAME_NAME} se ha actualizado correctamente."
  StrCpy $FinishText "${GAME_NAME} se ha actualizado a la versión ${VERSION}. En el menú Inicio encontrarás los accesos directos del juego."
  StrCpy $CancelledTitle "Actualización cancelada"
  StrCpy $InterruptedTitle "Actualización interrumpida"
  StrCpy $InterruptedText "La actualización de $PreviousGame $PreviousVersion a $UpgradeTarget se ha interrumpido. Vuelve a ejecutar el instalador para completarla."
  StrCpy $WelcomeText "Se actualizará $PreviousGame $PreviousVersion a $UpgradeTarget en $2. Tus ajustes, registros y partidas guardadas se conservan.$\r$\n$\r$\n${OVER_AN_INSTALLATION}$\r$\n$\r$\nPulsa Actualizar para empezar."
  Return
  reinstall:
  StrCpy $StartButton "&Reinstalar"
  StrCpy $WorkTitle "Reinstalando"
  StrCpy $WorkText "Espera mientras se reinstala ${GAME_NAME}."
  StrCpy $DoneTitle "Reinstalación completada"
  StrCpy $DoneText "${GAME_NAME} se ha reinstalado correctamente."
  StrCpy $FinishText "${GAME_NAME} ${VERSION} se ha reinstalado en tu equipo. En el menú Inicio encontrarás los accesos directos del juego."
  StrCpy $CancelledTitle "Reinstalación cancelada"
  StrCpy $InterruptedTitle "Reinstalación interrumpida"
  StrCpy $InterruptedText "La reinstalación de ${GAME_NAME} ${VERSION} se ha interrumpido. Vuelve a ejecutar el instalador para completarla."
  StrCpy $WelcomeText "Se reinstalará ${GAME_NAME} ${VERSION} en $2. Tus ajustes, registros y partidas guardadas se conservan.$\r$\n$\r$\n${OVER_AN_INSTALLATION}$\r$\n$\r$\nPulsa Reinstalar para empezar."
  Return
  downgrade:
  ; An older version over a newer one: only when the player says so. A silent setup cannot ask,
  ; so it changes nothing and ends with 4.
  IfSilent 0 +3
  SetErrorLevel 4
  Quit
  MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "Tienes instalado $PreviousGame $PreviousVersion, que es más nuevo que esta versión (${VERSION}).$\r$\n$\r$\nSi sigues, $PreviousGame $PreviousVersion se sustituirá por la versión anterior ${VERSION}. Tus ajustes, registros y partidas guardadas se conservan.$\r$\n$\r$\n¿Quieres instalar la versión anterior?" IDYES +3
  SetErrorLevel 4
  Quit
  StrCpy $StartButton "&Instalar"
  StrCpy $WorkTitle "Instalando la versión anterior"
  StrCpy $WorkText "Espera mientras se instala ${GAME_NAME} ${VERSION}."
  StrCpy $DoneTitle "Instalación completada"
  StrCpy $DoneText "${GAME_NAME} ${VERSION} ha sustituido a la versión $PreviousVersion."
  StrCpy $FinishText "${GAME_NAME} ${VERSION} se ha instalado en tu equipo en lugar de la versión $PreviousVersion. En el menú Inicio encontrarás los accesos directos del juego."
  StrCpy $CancelledTitle "Instalación cancelada"
  StrCpy $InterruptedTitle "Instalación interrumpida"
  StrCpy $InterruptedText "La instalación de ${GAME_NAME} ${VERSION} en lugar de la versión $PreviousVersion se ha interrumpido. Vuelve a ejecutar el instalador para completarla."
  StrCpy $WelcomeText "Se sustituirá $PreviousGame $PreviousVersion por la versión anterior ${VERSION} en $2. Tus ajustes, registros y partidas guardadas se conservan.$\r$\n$\r$\n${OVER_AN_INSTALLATION}$\r$\n$\r$\nPulsa Instalar para empezar."
  Return
  first_installation:
  StrCpy $PreviousVersion ""
  ; A folder that is another game's is never this setup's: through the pages it offers a free one
  ; beside it and says why; a silent setup changes nothing and ends with 3.
  !insertmacro VELMORA_FOLDER_WITHOUT_BACKSLASH
  Call ChooseOwnFolder
  StrCmp $OtherGame "" +4
  IfSilent 0 +3
  SetErrorLevel 3
  Quit
  Call SetFolderPageText
  StrCpy $StartButton ""
  StrCpy $WorkTitle "Instalando"
  StrCpy $WorkText "Espera mientras se instala ${GAME_NAME}."
  StrCpy $DoneTitle "Instalación completada"
  StrCpy $DoneText "${GAME_NAME} se ha instalado correctamente."
  StrCpy $FinishText "${GAME_NAME} ${VERSION} se ha instalado en tu equipo. En el menú Inicio encontrarás los accesos directos del juego."
  StrCpy $CancelledTitle "Instalación cancelada"
  StrCpy $InterruptedTitle "Instalación interrumpida"
  StrCpy $InterruptedText "${GAME_NAME} no se ha instalado del todo. Vuelve a ejecutar el instalador para completar la instalación."
  StrCpy $WelcomeText "Esto instalará ${GAME_NAME} ${VERSION} en tu equipo, solo para tu usuario: no hace falta ser administrador.$\r$\n$\r$\n$(^ClickNext)"
FunctionEnd

!include /CHARSET=UTF8 "${__FILEDIR__}\setup-pictures.nsh"

!include /CHARSET=UTF8 "${__FILEDIR__}\setup-pages.nsh"

!include /CHARSET=UTF8 "${__FILEDIR__}\setup-prerequisites.nsh"

Function un.onInit
  SetShellVarContext current
  ; The copy the uninstaller runs from a temporary folder gets the folder with a backslash.
  !insertmacro VELMORA_FOLDER_WITHOUT_BACKSLASH
FunctionEnd

Section "${GAME_NAME}"
  SetDetailsPrint none
  !insertmacro VELMORA_SAY "Comprobando que el juego no esté en marcha…"
  SetOutPath "$INSTDIR"
  ; Until the check below passes, a stop leaves everything as it was.
  StrCpy $Changed "no"
  StrCpy $StoppedTitle $CancelledTitle
  StrCmp $PreviousVersion "" 0 +3
  StrCpy $StoppedText "No se ha cambiado nada: ${GAME_NAME} no se ha instalado."
  Goto +2
  StrCpy $StoppedText "No se ha cambiado nada: $PreviousGame $PreviousVersion sigue en tu equipo como estaba."
  !insertmacro VELMORA_ENSURE_FILES_FREE "" VELMORA_CHECK_FILE FilesInUse

  ; From here on, a stop (a file that cannot be written) leaves a part of the files replaced.
  StrCpy $Changed "yes"
  StrCpy $StoppedTitle $InterruptedTitle
  StrCpy $StoppedText $InterruptedText
  ; What the earlier installation recorded goes first: what the new package holds comes back below.
  StrCmp $PreviousVersion "" nothing_installed_before
  !insertmacro VELMORA_SAY "Quitando los archivos de $PreviousGame $PreviousVersion…"
  nothing_installed_before:
  ; Only this game's own record is followed: one the setup did not write lists another game's files.
  StrCmp $FolderIsOurs "yes" 0 +3
  GetFunctionAddress $R6 RemoveRecorded
  Call ForEachRecorded
  StrCmp $LeftAtLinks "" +2
  StrCpy $FinishText "$FinishText$\r$\n$\r$\n${VELMORA_LEFT_AT_LINKS_TEXT}"
  !insertmacro VELMORA_SAY "Copiando ${GAME_NAME} ${VERSION} y los archivos del juego…"
  !insertmacro VELMORA_INSTALL_FILES
  ; The default settings only where the player has none.
  SetOutPath "$INSTDIR"
  SetOverwrite off
  File "${DEFAULT_SETTINGS}"
  SetOverwrite on
  ClearErrors
  FileOpen $0 "$INSTDIR\${RECORD}" w
  IfErrors record_written
  FileWriteUTF16LE $0 "${RECORD_ID_LINE}${GAME_ID}$\r$\n"
  FileWriteUTF16LE $0 "${RECORD_NAME_LINE}${GAME_NAME}$\r$\n"
  !insertmacro VELMORA_WRITE_RECORD $0
  FileClose $0
  record_written:

  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  !insertmacro VELMORA_SAY "Creando los accesos directos del menú Inicio…"
  ; The window, and the game itself for a player without Python; both start in $INSTDIR.
  ; The shortcuts this game made before go, under whatever name it had then; the new ones take
  ; a name no other game's shortcuts have.
  Call OwnShortcutName
  StrCmp $R0 "" +3
  Delete "$SMPROGRAMS\$R0.lnk"
  Delete "$SMPROGRAMS\$R0 - Jugar.lnk"
  Call ChooseShortcutName
  CreateShortcut "$SMPROGRAMS\$ShortcutName.lnk" "$INSTDIR\Velmora.exe" "" "$INSTDIR\Velmora.exe" 0
  CreateShortcut "$SMPROGRAMS\$ShortcutName - Jugar.lnk" "$INSTDIR\Velmora.exe" "--play" "$INSTDIR\Velmora.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${GAME_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Velmora.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr HKCU "${UNINSTALL_KEY}" "ShortcutName" "$ShortcutName"
  ; Where the game's players get help: the list of installed programs shows it as its support link.
  !ifdef SUPPORT_URL
    WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "${SUPPORT_URL}"
  !else
    DeleteRegValue HKCU "${UNINSTALL_KEY}" "HelpLink"
  !endif
  !insertmacro VELMORA_SAY "Se ha instalado ${GAME_NAME} ${VERSION} en $INSTDIR."
  !ifdef VELMORA_HAS_PREREQUISITES
    Call RunLackingPrerequisites
  !endif
SectionEnd

Section "Uninstall"
  SetDetailsPrint none
  !insertmacro VELMORA_SAY "Comprobando que el juego no esté en marcha…"
  StrCpy $Changed "no"
  StrCpy $StoppedTitle "Desinstalación cancelada"
  StrCpy $StoppedText "No se ha cambiado nada: ${GAME_NAME} sigue en tu equipo como estaba."
  !insertmacro VELMORA_ENSURE_FILES_FREE "un." VELMORA_UN_CHECK_FILE FilesInUseUninstall
  StrCpy $Changed "yes"
  StrCpy $StoppedTitle "Desinstalación interrumpida"
  StrCpy $StoppedText "${GAME_NAME} no se ha quitado del todo. Vuelve a ejecutar el desinstalador para completarlo."

  !insertmacro VELMORA_SAY "Quitando los archivos de ${GAME_NAME}…"
  ; What the installation recorded; an installation from before the record: what
  ; this package holds. Folders go deepest first and only when empty, so a folder
  ; that still holds something of the player's stays.
  IfFileExists "$INSTDIR\${RECORD}" 0 no_record
  GetFunctionAddress $R6 un.RemoveRecorded
  Call un.ForEachRecorded
  Goto removed
  no_record:
  !insertmacro VELMORA_REMOVE_FILES
  removed:
  !insertmacro VELMORA_SAY "Quitando los accesos directos y la entrada de la lista de programas…"
  Delete "$INSTDIR\${RECORD}"
  Call un.OwnShortcutName
  StrCmp $R0 "" +3
  Delete "$SMPROGRAMS\$R0.lnk"
  Delete "$SMPROGRAMS\$R0 - Jugar.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Call un.RemoveUntouchedSettings
  !insertmacro VELMORA_REMOVE_LEFTOVERS
  Call un.RemoveEntriesLeftWithoutUninstaller
  ; The uninstaller last: a caller waiting for it to go finds everything else done.
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  !insertmacro VELMORA_SAY "${GAME_NAME} se ha quitado de este equipo."
  Call un.DescribeKeptFiles
SectionEnd

!include /CHARSET=UTF8 "${__FILEDIR__}\setup-shortcuts.nsh"

; olm.ini goes when it is the default file this setup installed, byte for byte after its first
; line: the player never changed it, so nothing of theirs is lost. The first line names the game
; ("# Ajustes de <name>. …"), so the default of a version installed under an earlier name, which
; an upgrade keeps as it keeps every olm.ini, is still recognised as the untouched default.
Function un.RemoveUntouchedSettings
  IfFileExists "$INSTDIR\olm.ini" 0 done
  InitPluginsDir
  File "/oname=$PLUGINSDIR\default-olm.ini" "${DEFAULT_SETTINGS}"
  ClearErrors
  FileOpen $0 "$INSTDIR\olm.ini" r
  IfErrors done
  FileOpen $1 "$PLUGINSDIR\default-olm.ini" r
  ; The player's first line must be the default's comment, whatever name it gives.
  FileRead $0 $2 13
  StrCmpS $2 "# Ajustes de " 0 differ
  skip_own_line:
    ClearErrors
    FileReadByte $0 $2
    IfErrors differ
    StrCmp $2 "10" 0 skip_own_line
  skip_default_line:
    ClearErrors
    FileReadByte $1 $3
    IfErrors differ
    StrCmp $3 "10" 0 skip_default_line
  compare:
    ClearErrors
    FileReadByte $0 $2
    IfErrors 0 +2
    StrCpy $2 "end"
    ClearErrors
    FileReadByte $1 $3
    IfErrors 0 +2
    StrCpy $3 "end"
    StrCmp $2 $3 0 differ
    StrCmp $2 "end" same compare
  same:
  FileClose $0
  FileClose $1
  Delete "$INSTDIR\olm.ini"
  Goto done
  differ:
  FileClose $0
  FileClose $1
  done:
FunctionEnd

; What stayed in the folder, for the last page.
Function un.DescribeKeptFiles
  StrCpy $KeptFiles ""
  !insertmacro VELMORA_DESCRIBE_KEPT_FILES
  StrCmp $KeptFiles "" 0 kept
  IfFileExists "$INSTDIR\*.*" folder_stays
  StrCpy $KeptFiles "${GAME_NAME} se ha quitado de este equipo y la carpeta del juego se ha borrado: no quedaba en ella ningún archivo tuyo.$\r$\n$\r$\nPulsa Terminar para cerrar el asistente."
  Goto links
  folder_stays:
  StrCpy $KeptFiles "${GAME_NAME} se ha quitado de este equipo. La carpeta$\r$\n$INSTDIR$\r$\nse conserva porque guarda archivos que no instaló ${GAME_NAME}.$\r$\n$\r$\nPulsa Terminar para cerrar el asistente."
  Goto links
  kept:
  StrCpy $KeptFiles "${GAME_NAME} se ha quitado de este equipo. Se han conservado tus archivos en:$\r$\n$INSTDIR$\r$\n$KeptFiles$\r$\n$\r$\nSi ya no los necesitas, puedes borrarlos tú."
  links:
  StrCmp $LeftAtLinks "" +2
  StrCpy $KeptFiles "$KeptFiles$\r$\n$\r$\n${VELMORA_LEFT_AT_LINKS_TEXT}"
FunctionEnd
