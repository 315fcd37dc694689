; Velmora's setup: a per-user installation that needs no administrator.
;
; Built by packaging/installer/make-setup.cmake, which passes on the command line:
;   VERSION, VERSION_QUAD, PUBLISHER, ICON, WIZARD_IMAGE and HEADER_IMAGE (the pictures; with
;   DRAW_GAME_ICON plain ones, on which the game's icon is drawn as the pages show),
;   GAME_NAME (what the player sees: titles, folder, shortcuts, the entry's name), GAME_ID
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
; to the default one, which the player never changed, goes with an uninstall.
;
; The record: every installation writes the files and folders it installed to
; Desinstalar.dat (UTF-16LE, one name relative to the folder a line, folders
; with a trailing backslash, deepest first). An upgrade removes what the earlier
; record lists before it installs, so a file the new package no longer holds
; does not stay behind; the uninstaller removes exactly what the record lists.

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

!define FILE_ATTRIBUTE_READONLY 1
!define UNINSTALLS "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALLS}\${GAME_ID}"
!define UNINSTALLER "Desinstalar.exe"
!define RECORD "Desinstalar.dat"

Name "${GAME_NAME}"
Caption "Instalación de ${GAME_NAME}"
UninstallCaption "Desinstalación de ${GAME_NAME}"
; A button takes "&" for the mark of its access key: on one the name is written with "&&".
!searchreplace GAME_LABEL "${GAME_NAME}" "&" "&&"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${GAME_NAME}"
; An upgrade goes where the last installation went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${GAME_NAME} ${VERSION}"

!include "MUI2.nsh"
!include "WordFunc.nsh"
!include "${FILE_LIST}"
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

; $R9 becomes the first file checked that exists and cannot be opened for
; writing (a running program cannot), or stays empty. A folder is no file in use
; (a record line may name one without its backslash), and a file of the setup's own
; marked read-only loses that mark, as it is replaced or removed next anyway.
!macro VELMORA_FIND_FILE_IN_USE_FUNCTION UN
  Function ${UN}FindFileInUse
    Exch $R7
    Push $R8
    StrCmp $R9 "" 0 done
    IfFileExists $R7 0 done
    IfFileExists "$R7\*.*" done
    ClearErrors
    FileOpen $R8 $R7 a
    IfErrors 0 free
    System::Call 'kernel32::GetFileAttributesW(w R7) i .R8'
    IntOp $R8 $R8 & ${FILE_ATTRIBUTE_READONLY}
    IntCmp $R8 0 in_use
    SetFileAttributes $R7 NORMAL
    ClearErrors
    FileOpen $R8 $R7 a
    IfErrors in_use
    free:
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

; What no name the setup writes holds: the characters Windows reserves, a colon (a drive, or a
; file's second stream), a forward slash, a tilde (every 8.3 short name of a long one holds one),
; and the control characters.
!define VELMORA_CONTROL_CHARACTERS '${U+1}${U+2}${U+3}${U+4}${U+5}${U+6}${U+7}${U+8}${U+9}${U+A}${U+B}${U+C}${U+D}${U+E}${U+F}${U+10}${U+11}${U+12}${U+13}${U+14}${U+15}${U+16}${U+17}${U+18}${U+19}${U+1A}${U+1B}${U+1C}${U+1D}${U+1E}${U+1F}'
!define VELMORA_NOT_IN_NAMES '*?<>"|:/~${VELMORA_CONTROL_CHARACTERS}'
; What no shortcut's name holds: a part of a path, or a character Windows refuses in a name.
!define VELMORA_NOT_IN_SHORTCUT_NAMES '*?<>"|:/\${VELMORA_CONTROL_CHARACTERS}'

; The record's names, one by one: $R0 becomes each name that is safe to remove
; and the function whose address is in $R6 is called for it. The record is a file in
; the player's folder, and what it says must never reach further than what the setup
; put there. Windows resolves a name in ways its text does not show (it drops a trailing
; dot or space, takes "." for nothing, accepts 8.3 short names, names devices), so a
; name is used only when it is plainly one the setup itself could have written: relative,
; made of parts that are neither empty, "." nor "..", end in neither a dot nor a space and
; name no device, with none of the characters above, no longer than a line the setup tool
; reads whole, and none of the player's or the program's run-time files. And the file it
; reaches must carry the very name written (FindFirst gives the real long name).
!macro VELMORA_FOR_EACH_RECORDED_FUNCTION UN
  !insertmacro VELMORA_NAMES_A_DEVICE_FUNCTION "${UN}"
  !insertmacro VELMORA_LINK_FUNCTIONS "${UN}"
  Function ${UN}ForEachRecorded
    Push $R1
    Push $R2
    Push $R3
    Push $R4
    Push $R5
    ClearErrors
    FileOpen $R5 "$INSTDIR\${RECORD}" r
    IfErrors done
    ; $R4: "cut" while the pieces of a line too long to read whole go by.
    StrCpy $R4 ""
    next_line:
      ClearErrors
      FileReadUTF16LE $R5 $R0
      IfErrors end_of_record
      StrCpy $R1 $R0 1 -1
      StrCmp $R1 "$\n" whole_line
      ; No line end: the last line, or a piece of one longer than the setup tool reads at once.
      StrLen $R2 $R0
      IntOp $R3 ${NSIS_MAX_STRLEN} - 1
      IntCmp $R2 $R3 0 whole_line 0
      StrCpy $R4 "cut"
      Goto next_line
      whole_line:
      ; The last piece of a cut line is skipped with the rest of it.
      StrCmp $R4 "cut" 0 +3
      StrCpy $R4 ""
      Goto next_line
      ; Without the line end.
      trim:
        StrCpy $R1 $R0 1 -1
        StrCmp $R1 "$\r" +2
        StrCmp $R1 "$\n" 0 trimmed
        StrCpy $R0 $R0 -1
        Goto trim
      trimmed:
      Call ${UN}RecordedNameIsSafe
      StrCmp $R1 "" next_line
      !insertmacro VELMORA_SKIP_RUN_TIME_NAME next_line
      StrCmp $R1 "${UNINSTALLER}" next_line
      StrCmp $R1 "${RECORD}" next_line
      Call ${UN}LinkOnTheWay
      StrCmp $R2 "" 0 at_a_link
      Call $R6
      Goto next_line
      at_a_link:
      Call ${UN}NoteLink
      Goto next_line
    end_of_record:
    FileClose $R5
    done:
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
  FunctionEnd

  ; $R0: a name from the record. $R1 becomes its first part (the whole name for a file at the
  ; top) when the name is safe as above, else "".
  Function ${UN}RecordedNameIsSafe
    Push $R2
    Push $R3
    Push $R4
    Push $R5
    Push $R7
    StrCpy $R1 ""
    StrCmp $R0 "" refused
    StrCpy $R2 $R0 1
    StrCmp $R2 "\" refused
    ; The length up to the first character no name holds is the whole length.
    StrLen $R3 $R0
    StrCpy $R5 `${VELMORA_NOT_IN_NAMES}`
    System::Call 'shlwapi::StrCSpnW(w R0, w R5) i .R2'
    IntCmp $R2 $R3 0 refused refused
    ; Part by part: $R2 the position, $R4 where the part began, $R7 the part.
    StrCpy $R2 0
    StrCpy $R4 0
    scan:
      StrCpy $R5 $R0 1 $R2
      StrCmp $R5 "" part_ends
      StrCmp $R5 "\" part_ends
      IntOp $R2 $R2 + 1
      Goto scan
      part_ends:
      IntOp $R3 $R2 - $R4
      StrCpy $R7 $R0 $R3 $R4
      ; A trailing backslash marks a folder: the name ends with the part before it.
      StrCmp $R5 "" 0 +3
      StrCmp $R7 "" 0 +2
      IntCmp $R4 0 refused checked checked
      StrCmp $R7 "" refused
      StrCmp $R7 "." refused
      StrCmp $R7 ".." refused
      StrCpy $R3 $R7 1 -1
      StrCmp $R3 "." refused
      StrCmp $R3 " " refused
      Push $R7
      Call ${UN}NamesADevice
      Pop $R3
      StrCmp $R3 "yes" refused
      StrCmp $R1 "" 0 +2
      StrCpy $R1 $R7
      StrCmp $R5 "" checked
      IntOp $R2 $R2 + 1
      StrCpy $R4 $R2
      Goto scan
    checked:
    ; $R7: the last part as written (a folder's is the part before its backslash), $R3 the
    ; name without that backslash.
    StrCpy $R3 $R0
    StrCpy $R5 $R0 1 -1
    StrCmp $R5 "\" 0 long_name
    StrCpy $R3 $R0 -1
    Push $R3
    Call ${UN}LastPart
    Pop $R7
    long_name:
    ClearErrors
    FindFirst $R5 $R4 "$INSTDIR\$R3"
    IfErrors refused
    FindClose $R5
    StrCmp $R4 $R7 done
    refused:
    StrCpy $R1 ""
    done:
    Pop $R7
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
  FunctionEnd

  ; The last part of a name without a trailing backslash: its input and result on the stack.
  Function ${UN}LastPart
    Exch $R2
    Push $R3
    Push $R4
    StrLen $R3 $R2
    back:
      IntOp $R3 $R3 - 1
      IntCmp $R3 0 0 whole
      StrCpy $R4 $R2 1 $R3
      StrCmp $R4 "\" 0 back
      IntOp $R3 $R3 + 1
      StrCpy $R2 $R2 "" $R3
      Goto found
    whole:
    found:
    Pop $R4
    Pop $R3
    Exch $R2
  FunctionEnd

  ; For ForEachRecorded: a recorded file, for the check before anything changes.
  Function ${UN}CheckRecordedFile
    StrCpy $R1 $R0 1 -1
    StrCmp $R1 "\" done
    Push "$INSTDIR\$R0"
    Call ${UN}FindFileInUse
    done:
  FunctionEnd

  ; For ForEachRecorded: removes a recorded file, or the recorded folder once it is empty.
  Function ${UN}RemoveRecorded
    StrCpy $R1 $R0 1 -1
    StrCmp $R1 "\" folder
    Delete "$INSTDIR\$R0"
    Return
    folder:
    StrCpy $R1 $R0 -1
    ; What the game's own Python made below a folder the setup installed is the program's too.
    Push "$INSTDIR\$R1\__pycache__"
    Call ${UN}RemoveTreeUnlessLink
    RMDir "$INSTDIR\$R1"
  FunctionEnd
!macroend

; Links: a junction, a symbolic link or a mount point inside the installation may lead anywhere
; (a folder the player moved to another drive and linked back): no removal goes through one.
!macro VELMORA_LINK_FUNCTIONS UN
  ; The path on the stack: "yes" when it is a reparse point, else "no" (also when it is not there).
  Function ${UN}IsLink
    Exch $R3
    Push $R4
    System::Call 'kernel32::GetFileAttributesW(w R3) i .R4'
    StrCpy $R3 "no"
    IntCmp $R4 -1 done  ; INVALID_FILE_ATTRIBUTES: nothing there
    IntOp $R4 $R4 & 0x400  ; FILE_ATTRIBUTE_REPARSE_POINT
    IntCmp $R4 0 done
    StrCpy $R3 "yes"
    done:
    Pop $R4
    Exch $R3
  FunctionEnd

  ; $R0: a name below $INSTDIR (a folder's with its trailing backslash). $R2 becomes the first part
  ; of it, from the top, that is a link, else "".
  Function ${UN}LinkOnTheWay
    Push $R3
    Push $R4
    StrCpy $R2 ""
    StrCpy $R3 0
    next:
      StrCpy $R4 $R0 1 $R3
      StrCmp $R4 "" whole
      StrCmp $R4 "\" 0 step
      StrCpy $R4 $R0 $R3
      Push "$INSTDIR\$R4"
      Call ${UN}IsLink
      Pop $R4
      StrCmp $R4 "yes" 0 step
      StrCpy $R2 $R0 $R3
      Goto done
      step:
      IntOp $R3 $R3 + 1
      Goto next
    whole:
    StrCpy $R4 $R0 1 -1
    StrCmp $R4 "\" done
    Push "$INSTDIR\$R0"
    Call ${UN}IsLink
    Pop $R4
    StrCmp $R4 "yes" 0 done
    StrCpy $R2 $R0
    done:
    Pop $R4
    Pop $R3
  FunctionEnd

  ; $R2: a link a removal stopped at, added to $LeftAtLinks once.
  Function ${UN}NoteLink
    Push $R3
    Push $R4
    StrCpy $R3 "$\r$\n$LeftAtLinks"
    StrCpy $R4 "$\r$\n- $R2$\r$\n"
    System::Call 'shlwapi::StrStrIW(w R3, w R4) p .R3'
    StrCmp $R3 0 0 known
    StrCpy $LeftAtLinks "$LeftAtLinks- $R2$\r$\n"
    known:
    Pop $R4
    Pop $R3
  FunctionEnd

  ; The folder on the stack and all it holds, unless it is itself a link; below it, a link is
  ; removed as the entry it is, never followed (RMDir /r would empty what it points at).
  Function ${UN}RemoveTreeUnlessLink
    Exch $R3
    Push $R4
    Push $R5
    Push $R6
    Push $R3
    Call ${UN}IsLink
    Pop $R4
    StrCmp $R4 "yes" done
    ClearErrors
    FindFirst $R5 $R4 "$R3\*.*"
    IfErrors removed
    entry:
      StrCmp $R4 "." next_entry
      StrCmp $R4 ".." next_entry
      Push "$R3\$R4"
      Call ${UN}IsLink
      Pop $R6
      StrCmp $R6 "yes" link_entry
      IfFileExists "$R3\$R4\*.*" 0 file_entry
      Push "$R3\$R4"
      Call ${UN}RemoveTreeUnlessLink
      Goto next_entry
      link_entry:
      ; A link to a folder goes with RMDir, which removes the link and not its target; a link to
      ; a file goes with Delete, likewise.
      RMDir "$R3\$R4"
      Delete "$R3\$R4"
      Goto next_entry
      file_entry:
      Delete "$R3\$R4"
      next_entry:
      ClearErrors
      FindNext $R5 $R4
      IfErrors 0 entry
    FindClose $R5
    removed:
    RMDir "$R3"
    done:
    Pop $R6
    Pop $R5
    Pop $R4
    Pop $R3
  FunctionEnd
!macroend
!insertmacro VELMORA_FOR_EACH_RECORDED_FUNCTION ""
!insertmacro VELMORA_FOR_EACH_RECORDED_FUNCTION "un."

; A name of the package's own list, for an installation from before the record: removed as a
; recorded one, unless a link stands on its way. $R0: the name.
Function un.RemoveListed
  Call un.LinkOnTheWay
  StrCmp $R2 "" 0 +3
  Call un.RemoveRecorded
  Return
  Call un.NoteLink
FunctionEnd

; Checks every file about to be replaced or removed (the package's, the record's)
; before touching any, and offers to retry until none is in use. Cancel, and a
; silent run, leave everything as it was and end with exit code 2.
!macro VELMORA_ENSURE_FILES_FREE UN CHECK MESSAGE
  retry:
  StrCpy $R9 ""
  !insertmacro VELMORA_EACH_FILE ${CHECK}
  GetFunctionAddress $R6 ${UN}CheckRecordedFile
  Call ${UN}ForEachRecorded
  ; An uninstaller run in place (_?=) is this very program, busy only with itself.
  StrCmp $EXEPATH "$INSTDIR\${UNINSTALLER}" uninstaller_checked
  !insertmacro ${CHECK} "$INSTDIR\${UNINSTALLER}"
  uninstaller_checked:
  StrCmp $R9 "" free
  ; What holds the file, named as the player knows it: the game, or the settings window.
  StrCpy $R6 "$(${MESSAGE})"
  StrCmp $R9 "$INSTDIR\${SETTINGS_WINDOW}" 0 +2
    StrCpy $R6 "$(${MESSAGE}SettingsWindow)"
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R6" /SD IDCANCEL IDRETRY retry
  SetErrorLevel 2
  ; The page's last line says how it ended, not what it was checking.
  !insertmacro VELMORA_SAY "$StoppedText"
  Abort
  free:
!macroend

; The progress page's leave callback, run as the work ends and before the setup tool
; sets the header ($StoppedTitle and $StoppedText after a stop): a stop before
; anything changed empties the bar, which would otherwise stand part-filled over
; "nothing changed".
!macro VELMORA_EMPTY_BAR_IF_UNCHANGED_FUNCTION UN
  Function ${UN}EmptyBarIfUnchanged
    IfAbort 0 done
    StrCmp $Changed "yes" done
    FindWindow $0 "#32770" "" $HWNDPARENT
    GetDlgItem $0 $0 1004
    SendMessage $0 ${PBM_SETPOS} 0 0
    done:
  FunctionEnd
!macroend
!insertmacro VELMORA_EMPTY_BAR_IF_UNCHANGED_FUNCTION ""
!insertmacro VELMORA_EMPTY_BAR_IF_UNCHANGED_FUNCTION "un."

; Without a trailing backslash, as the player knows the folder; a drive's root keeps it.
; (Relative jumps: it stands more than once in one function.)
!macro VELMORA_FOLDER_WITHOUT_BACKSLASH
  StrCpy $0 $INSTDIR "" -1
  StrCmp $0 "\" 0 +4
  StrLen $0 $INSTDIR
  IntCmp $0 3 +2 +2
  StrCpy $INSTDIR $INSTDIR -1
!macroend

; What every welcome over an installation adds: the game must be closed, and it stays where it is.
!define OVER_AN_INSTALLATION "Cierra el juego antes de continuar. Para tenerlo en otra carpeta, desinstálalo primero."

; A file's or a folder's identity as the file system gives it (its volume's serial number and its
; index there), "" when it cannot be opened: one for every path that reaches it, whatever its
; spelling (letter case, an 8.3 name, a link or another drive letter to the same place). The path
; in, the identity out, on the stack.
!macro VELMORA_FILE_IDENTITY_FUNCTION UN
  Function ${UN}FileIdentityOf
    Exch $R1
    Push $R2
    Push $R3
    Push $R4
    Push $R5
    Push $R6
    ; No access asked for, every sharing allowed, and a folder opened as one (backup semantics).
    System::Call 'kernel32::CreateFileW(w R1, i 0, i 7, p 0, i 3, i 0x02000000, p 0) p .R2'
    StrCpy $R1 ""
    IntPtrCmp $R2 -1 identified
    System::Call '*(&i52) p .R3'
    System::Call 'kernel32::GetFileInformationByHandle(p R2, p R3) i .R4'
    System::Call 'kernel32::CloseHandle(p R2)'
    IntCmp $R4 0 read
    System::Call '*$R3(i, i, i, i, i, i, i, i .R4, i, i, i, i .R5, i .R6)'
    StrCpy $R1 "$R4:$R5:$R6"
    read:
    System::Free $R3
    identified:
    Pop $R6
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
    Exch $R1
  FunctionEnd
!macroend
!insertmacro VELMORA_FILE_IDENTITY_FUNCTION ""
!insertmacro VELMORA_FILE_IDENTITY_FUNCTION "un."

; The identity lines the record starts with: this game's identifier and name. A colon is in no
; name the setup writes, so every uninstaller, of this version or an earlier one, passes over them.
!define RECORD_ID_LINE ":id="
!define RECORD_NAME_LINE ":name="

; $R0: a folder, without a trailing backslash. $R1 becomes "ours" when it holds this game's
; installation, the name of another game when it holds another's, or "" when it holds none.
; Another game's is a folder whose record names another identifier, that another entry names
; while its program or uninstaller is there, or that holds a program or a record no entry of
; this game names (a copy unpacked from a ZIP, an installation whose entry is gone): the setup
; never replaces, removes or records anything there.
Function FolderOwnerOf
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  StrCpy $R1 ""
  ; $R2 and $R3: the identifier and the name the record carries, if it has them.
  StrCpy $R2 ""
  StrCpy $R3 ""
  ClearErrors
  FileOpen $R4 "$R0\${RECORD}" r
  IfErrors record_read
  StrCpy $R6 0
  identity_line:
    ClearErrors
    FileReadUTF16LE $R4 $R5
    IfErrors identity_read
    trim:
      StrCpy $R1 $R5 1 -1
      StrCmp $R1 "$\r" +2
      StrCmp $R1 "$\n" 0 trimmed
      StrCpy $R5 $R5 -1
      Goto trim
    trimmed:
    StrCpy $R1 $R5 4
    StrCmp $R1 "${RECORD_ID_LINE}" 0 +3
    StrCpy $R2 $R5 "" 4
    Goto next_identity_line
    StrCpy $R1 $R5 6
    StrCmp $R1 "${RECORD_NAME_LINE}" 0 identity_read
    StrCpy $R3 $R5 "" 6
    next_identity_line:
    IntOp $R6 $R6 + 1
    IntCmp $R6 2 identity_read identity_line identity_read
  identity_read:
  FileClose $R4
  StrCpy $R1 ""
  StrCmp $R2 "" record_read
  StrCmp $R2 "${GAME_ID}" ours
  StrCpy $R1 $R3
  StrCmp $R1 "" 0 done
  StrCpy $R1 $R2
  Goto done
  record_read:
  ; Another game's entry that names this folder (however it spells it), with its program or
  ; uninstaller there. $R3: the folder's identity.
  Push $R0
  Call FileIdentityOf
  Pop $R3
  StrCmp $R3 "" entries_read
  StrCpy $R6 0
  entry:
    EnumRegKey $R4 HKCU "${UNINSTALLS}" $R6
    StrCmp $R4 "" entries_read
    IntOp $R6 $R6 + 1
    StrCmp $R4 "${GAME_ID}" entry
    ReadRegStr $R5 HKCU "${UNINSTALLS}\$R4" "InstallLocation"
    StrCmp $R5 "" entry
    Push $R5
    Call FileIdentityOf
    Pop $R5
    StrCmp $R5 $R3 0 entry
    IfFileExists "$R0\Velmora.exe" +2
    IfFileExists "$R0\${UNINSTALLER}" 0 entry
    ReadRegStr $R1 HKCU "${UNINSTALLS}\$R4" "DisplayName"
    StrCmp $R1 "" 0 done
    StrCpy $R1 $R4
    Goto done
  entries_read:
  ; This game's entry naming it, with the program there.
  ReadRegStr $R5 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $R5 "" not_this_entry
  Push $R5
  Call FileIdentityOf
  Pop $R5
  StrCmp $R5 $R3 0 not_this_entry
  IfFileExists "$R0\Velmora.exe" ours
  not_this_entry:
  IfFileExists "$R0\Velmora.exe" unnamed
  IfFileExists "$R0\${RECORD}" unnamed
  IfFileExists "$R0\${UNINSTALLER}" unnamed
  Goto done
  unnamed:
  ; The game's name as its program carries it, else in general words.
  Push "$R0\Velmora.exe"
  Call ProductNameOf
  Pop $R1
  StrCmp $R1 "" 0 done
  StrCpy $R1 "otro juego"
  Goto done
  ours:
  StrCpy $R1 "ours"
  done:
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
FunctionEnd

; The product name in a program's version information (Velmora.exe keeps it in the Spanish,
; Unicode block), or "": the program's path in, the name out, on the stack.
Function ProductNameOf
  Exch $R2
  Push $R3
  Push $R4
  Push $R5
  System::Call 'version::GetFileVersionInfoSizeW(w R2, *i 0) i .R3'
  StrCpy $R5 ""
  IntCmp $R3 0 named named
  System::Alloc $R3
  Pop $R4
  System::Call 'version::GetFileVersionInfoW(w R2, i 0, i R3, p R4) i .R3'
  IntCmp $R3 0 freed
  System::Call 'version::VerQueryValueW(p R4, w "\StringFileInfo\0C0A04B0\ProductName", *p .R2, *i .R3) i .R5'
  IntCmp $R5 0 0 +3 +3
  StrCpy $R5 ""
  Goto freed
  System::Call '*$R2(&w${NSIS_MAX_STRLEN} .R5)'
  freed:
  System::Free $R4
  named:
  StrCpy $R2 $R5
  Pop $R5
  Pop $R4
  Pop $R3
  Exch $R2
FunctionEnd

; $R0: a folder that is another game's. $R0 becomes the first of "<folder> (2)", "<folder> (3)" …
; that does not exist yet.
Function FreeFolderBeside
  Push $R1
  Push $R2
  StrCpy $R1 $R0
  StrCpy $R2 2
  try:
    StrCpy $R0 "$R1 ($R2)"
    IfFileExists "$R0" 0 found
    IntOp $R2 $R2 + 1
    IntCmp $R2 1000 found try found
  found:
  Pop $R2
  Pop $R1
FunctionEnd

; Sets $FolderIsOurs for $INSTDIR; when it is another game's, $OtherGame names that game,
; $TakenFolder is the folder and $INSTDIR becomes a free one beside it.
Function ChooseOwnFolder
  StrCpy $FolderIsOurs ""
  StrCpy $OtherGame ""
  StrCpy $R0 $INSTDIR
  Call FolderOwnerOf
  StrCmp $R1 "" done
  StrCmp $R1 "ours" 0 +3
  StrCpy $FolderIsOurs "yes"
  Goto done
  StrCpy $OtherGame $R1
  StrCpy $TakenFolder $INSTDIR
  Call FreeFolderBeside
  StrCpy $INSTDIR $R0
  done:
FunctionEnd

Function .onInit
  SetShellVarContext current
  ; An upgrade: the uninstall entry names the version installed and its folder.
  ReadRegStr $PreviousVersion HKCU "${UNINSTALL_KEY}" "DisplayVersion"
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
  StrCpy $InterruptedText "La actualización de ${GAME_NAME} $PreviousVersion a ${VERSION} se ha interrumpido. Vuelve a ejecutar el instalador para completarla."
  StrCpy $WelcomeText "Se actualizará ${GAME_NAME} $PreviousVersion a ${VERSION} en $2. Tus ajustes, registros y partidas guardadas se conservan.$\r$\n$\r$\n${OVER_AN_INSTALLATION}$\r$\n$\r$\nPulsa Actualizar para empezar."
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
  MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "Tienes instalado ${GAME_NAME} $PreviousVersion, que es más nuevo que esta versión (${VERSION}).$\r$\n$\r$\nSi sigues, ${GAME_NAME} $PreviousVersion se sustituirá por la versión anterior ${VERSION}. Tus ajustes, registros y partidas guardadas se conservan.$\r$\n$\r$\n¿Quieres instalar la versión anterior?" IDYES +3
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
  StrCpy $WelcomeText "Se sustituirá ${GAME_NAME} $PreviousVersion por la versión anterior ${VERSION} en $2. Tus ajustes, registros y partidas guardadas se conservan.$\r$\n$\r$\n${OVER_AN_INSTALLATION}$\r$\n$\r$\nPulsa Instalar para empezar."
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

; The pages' labels are static controls, which take "&" for the mark of an access key ("Tom & Ana"
; drawn as "Tom _Ana", a folder of that name as one that does not exist): with SS_NOPREFIX they
; draw every text as it is written, the game's name and its folder among them. The window's
; own labels (the header, the branding) and the page's are all set so as each page is shown. The
; title, too, is set again: the pages' own captions add a blank after it.
!macro VELMORA_TEXTS_AS_WRITTEN_FUNCTION UN TITLE
  Function ${UN}TextsAsWritten
    Push $0
    Push $1
    Push $2
    Push $3
    SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:${TITLE}"
    ; $0: the window, then each page dialog in it ($3 the last one done).
    StrCpy $0 $HWNDPARENT
    StrCpy $3 0
    next_parent:
    StrCpy $1 0
    next_label:
      FindWindow $1 "Static" "" $0 $1
      IntCmp $1 0 labels_done
      System::Call 'user32::GetWindowLongW(p r1, i ${GWL_STYLE}) i .r2'
      IntOp $2 $2 | ${SS_NOPREFIX}
      System::Call 'user32::SetWindowLongW(p r1, i ${GWL_STYLE}, i r2)'
      System::Call 'user32::InvalidateRect(p r1, p 0, i 1)'
      Goto next_label
    labels_done:
    FindWindow $3 "#32770" "" $HWNDPARENT $3
    StrCpy $0 $3
    IntCmp $0 0 0 next_parent next_parent
    Pop $3
    Pop $2
    Pop $1
    Pop $0
  FunctionEnd
!macroend
!insertmacro VELMORA_TEXTS_AS_WRITTEN_FUNCTION "" "Instalación de ${GAME_NAME}"
!insertmacro VELMORA_TEXTS_AS_WRITTEN_FUNCTION "un." "Desinstalación de ${GAME_NAME}"

; The game's own icon on the plain pictures: the one this program carries (its icon group 103, the
; game's icon given to the setup and the uninstaller alike), drawn into the picture's bitmap where
; Velmora's pictures have theirs, at the size the picture has on this screen.
!ifdef DRAW_GAME_ICON
!macro VELMORA_DRAW_ICON_FUNCTIONS UN
  ; $R0: a picture control. $R6 and $R7 become the width and height of the bitmap it shows (as the
  ; setup tool fitted it to the control on this screen), $R4 the bitmap; 0 where it shows none.
  Function ${UN}PictureSize
    Push $R5
    StrCpy $R6 0
    StrCpy $R7 0
    SendMessage $R0 ${STM_GETIMAGE} ${IMAGE_BITMAP} 0 $R4
    IntCmp $R4 0 done
    ; BITMAP: its type, width and height come first.
    System::Call '*(i, i, i, i, i, i, i, i) p .R5'
    System::Call 'gdi32::GetObjectW(p R4, i 32, p R5) i .R6'
    System::Call '*$R5(i, i .R6, i .R7)'
    System::Free $R5
    done:
    Pop $R5
  FunctionEnd

  ; Draws the icon into the bitmap $R4 of the control $R0, at $R6 across and $R7 down, $R8 pixels square.
  Function ${UN}DrawGameIcon
    Push $R4
    Push $R5
    Push $R9
    IntCmp $R4 0 done
    System::Call 'kernel32::GetModuleHandleW(p 0) p .R9'
    System::Call 'user32::LoadImageW(p R9, p 103, i ${IMAGE_ICON}, i R8, i R8, i 0) p .R9'
    IntPtrCmp $R9 0 done
    System::Call 'gdi32::CreateCompatibleDC(p 0) p .R5'
    System::Call 'gdi32::SelectObject(p R5, p R4) p .R4'
    System::Call 'user32::DrawIconEx(p R5, i R6, i R7, p R9, i R8, i R8, i 0, p 0, i 3)'
    System::Call 'gdi32::SelectObject(p R5, p R4)'
    System::Call 'gdi32::DeleteDC(p R5)'
    System::Call 'user32::DestroyIcon(p R9)'
    System::Call 'user32::InvalidateRect(p R0, p 0, i 1)'
    done:
    Pop $R9
    Pop $R5
    Pop $R4
  FunctionEnd

  ; The side picture of the welcome and last pages ($R0): the icon in its upper third, where
  ; Velmora's stands (22 and 40 pixels in, 120 pixels square, of 164 x 314).
  Function ${UN}DrawIconOnWizardPicture
    Call ${UN}PictureSize
    IntOp $R8 $R6 * 120
    IntOp $R8 $R8 / 164
    IntOp $R6 $R6 * 22
    IntOp $R6 $R6 / 164
    IntOp $R7 $R7 * 40
    IntOp $R7 $R7 / 314
    Call ${UN}DrawGameIcon
  FunctionEnd

  ; The header's picture: the icon at its right end, as high as Velmora's (50 pixels square with 4
  ; above it and beside it, of 57 in height), whatever width the header gives the picture.
  Function ${UN}DrawIconOnHeader
    GetDlgItem $R0 $HWNDPARENT 1046
    Call ${UN}PictureSize
    IntOp $R8 $R7 * 50
    IntOp $R8 $R8 / 57
    IntOp $R5 $R7 * 4
    IntOp $R5 $R5 / 57
    IntOp $R6 $R6 - $R8
    IntOp $R6 $R6 - $R5
    StrCpy $R7 $R5
    Call ${UN}DrawGameIcon
  FunctionEnd
!macroend
!insertmacro VELMORA_DRAW_ICON_FUNCTIONS ""
!insertmacro VELMORA_DRAW_ICON_FUNCTIONS "un."
!endif

; The last page of either program: its texts as written, and the game's icon on its picture.
!macro VELMORA_SHOW_FINISH_FUNCTION UN
  Function ${UN}ShowFinish
    Call ${UN}TextsAsWritten
    !ifdef DRAW_GAME_ICON
      StrCpy $R0 $mui.FinishPage.Image
      Call ${UN}DrawIconOnWizardPicture
    !endif
  FunctionEnd
!macroend
!insertmacro VELMORA_SHOW_FINISH_FUNCTION ""
!insertmacro VELMORA_SHOW_FINISH_FUNCTION "un."

; Over an installation the welcome page is the last before the work starts, so its button says
; what it starts.
Function ShowWelcome
  Call TextsAsWritten
  !ifdef DRAW_GAME_ICON
    StrCpy $R0 $mui.WelcomePage.Image
    Call DrawIconOnWizardPicture
  !endif
  StrCmp $StartButton "" done
  GetDlgItem $1 $HWNDPARENT 1
  SendMessage $1 ${WM_SETTEXT} 0 "STR:$StartButton"
  done:
FunctionEnd

; An upgrade has no folder to choose: it goes where the game is, as its welcome says.
Function SkipFolderOnUpgrade
  StrCmp $PreviousVersion "" +2
  Abort
FunctionEnd

; A page's folder field (control ID) gets $INSTDIR as it is.
!macro VELMORA_SHOW_FOLDER_IN ID
  FindWindow $0 "#32770" "" $HWNDPARENT
  GetDlgItem $0 $0 ${ID}
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$INSTDIR"
!macroend

; The folder page shows the folder recorded by the last installation with a trailing
; backslash; the field gets the folder as it is, without one.
Function ShowInstallFolder
  Call TextsAsWritten
  !insertmacro VELMORA_FOLDER_WITHOUT_BACKSLASH
  !insertmacro VELMORA_SHOW_FOLDER_IN 1019
FunctionEnd

; The folder page's words: where the game goes, and why not where the player first got, when that
; folder is another game's.
Function SetFolderPageText
  StrCpy $FolderPageText "${GAME_NAME} se instalará en esta carpeta. Si prefieres otra, pulsa Examinar y elígela. Pulsa Instalar para empezar."
  StrCmp $OtherGame "" done
  StrCpy $FolderPageText "La carpeta $TakenFolder ya guarda la instalación de $OtherGame, y ${GAME_NAME} no la tocará: se instalará en esta otra. Si prefieres otra, pulsa Examinar y elígela. Pulsa Instalar para empezar."
  done:
FunctionEnd

; A folder the player chose that is another game's: the box says whose it is, the page proposes
; a free one beside it, and the player stays on the page.
Function RefuseAnotherGamesFolder
  !insertmacro VELMORA_FOLDER_WITHOUT_BACKSLASH
  Call ChooseOwnFolder
  StrCmp $OtherGame "" done
  MessageBox MB_OK|MB_ICONEXCLAMATION "La carpeta $TakenFolder ya guarda la instalación de $OtherGame, y ${GAME_NAME} no puede instalarse en ella sin estropearla.$\r$\n$\r$\nTe proponemos esta otra carpeta; si prefieres otra, elígela."
  Call SetFolderPageText
  !insertmacro VELMORA_SHOW_FOLDER_IN 1019
  FindWindow $0 "#32770" "" $HWNDPARENT
  GetDlgItem $0 $0 1006
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$FolderPageText"
  Abort
  done:
FunctionEnd

Function un.onInit
  SetShellVarContext current
  ; The copy the uninstaller runs from a temporary folder gets the folder with a backslash.
  !insertmacro VELMORA_FOLDER_WITHOUT_BACKSLASH
FunctionEnd

; The confirm page adds a backslash to the folder it shows; the player knows it without one.
; Its text (1006) gets all the height down to the folder's label (1029): the setup tool's own
; height cuts the last line's descenders ("p" of "empezar") at 96 DPI.
Function un.ShowUninstallFolder
  Call un.TextsAsWritten
  !insertmacro VELMORA_SHOW_FOLDER_IN 1000
  FindWindow $0 "#32770" "" $HWNDPARENT
  GetDlgItem $1 $0 1006
  GetDlgItem $2 $0 1029
  System::Call '*(i,i,i,i)p.r3'
  System::Call 'user32::GetWindowRect(p r1, p r3)'
  System::Call 'user32::MapWindowPoints(p 0, p r0, p r3, i 2)'
  System::Call '*$3(i.r4,i.r5,i.r6,i)'
  System::Call 'user32::GetWindowRect(p r2, p r3)'
  System::Call 'user32::MapWindowPoints(p 0, p r0, p r3, i 2)'
  System::Call '*$3(i,i.r7,i,i)'
  System::Free $3
  IntOp $6 $6 - $4
  IntOp $7 $7 - $5
  System::Call 'user32::SetWindowPos(p r1, p 0, i 0, i 0, i r6, i r7, i 0x16)'
FunctionEnd

; The progress page's details say what is happening in our words; the setup tool's own lines
; ("Extraer:", "Directorio de salida:", "Omitido:") stay out of them.
!macro VELMORA_SAY TEXT
  SetDetailsPrint both
  DetailPrint "${TEXT}"
  SetDetailsPrint none
!macroend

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
  StrCpy $StoppedText "No se ha cambiado nada: ${GAME_NAME} $PreviousVersion sigue en tu equipo como estaba."
  !insertmacro VELMORA_ENSURE_FILES_FREE "" VELMORA_CHECK_FILE FilesInUse

  ; From here on, a stop (a file that cannot be written) leaves a part of the files replaced.
  StrCpy $Changed "yes"
  StrCpy $StoppedTitle $InterruptedTitle
  StrCpy $StoppedText $InterruptedText
  ; What the earlier installation recorded goes first: what the new package holds comes back below.
  StrCmp $PreviousVersion "" nothing_installed_before
  !insertmacro VELMORA_SAY "Quitando los archivos de ${GAME_NAME} $PreviousVersion…"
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

; $R0 becomes the name of the Start menu's shortcuts this game's entry says it made, or "": an
; entry from before that name was kept made them under the game's name as the entry shows it.
; Only a plain name is taken, so an edited entry cannot reach outside the Start menu.
!macro VELMORA_OWN_SHORTCUT_NAME_FUNCTION UN
  Function ${UN}OwnShortcutName
    Push $R1
    Push $R2
    ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "ShortcutName"
    StrCmp $R0 "" 0 +2
    ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "DisplayName"
    StrCmp $R0 "" done
    StrLen $R1 $R0
    StrCpy $R2 `${VELMORA_NOT_IN_SHORTCUT_NAMES}`
    System::Call 'shlwapi::StrCSpnW(w R0, w R2) i .R2'
    IntCmp $R1 $R2 done
    StrCpy $R0 ""
    done:
    Pop $R2
    Pop $R1
  FunctionEnd
!macroend
!insertmacro VELMORA_OWN_SHORTCUT_NAME_FUNCTION ""
!insertmacro VELMORA_OWN_SHORTCUT_NAME_FUNCTION "un."

; $ShortcutName becomes the game's name, or "<name> (2)", "<name> (3)" … where another game of the
; same name has its shortcuts already.
Function ChooseShortcutName
  Push $R1
  StrCpy $ShortcutName "${GAME_NAME}"
  StrCpy $R1 2
  try:
    IfFileExists "$SMPROGRAMS\$ShortcutName.lnk" taken
    IfFileExists "$SMPROGRAMS\$ShortcutName - Jugar.lnk" taken
    Goto done
    taken:
    StrCpy $ShortcutName "${GAME_NAME} ($R1)"
    IntOp $R1 $R1 + 1
    IntCmp $R1 1000 done try done
  done:
  Pop $R1
FunctionEnd

; The folder's uninstaller goes next: an entry of another identifier that starts it too (left by a
; setup of before that installed over another game's folder) would point at nothing, so it goes.
; The uninstaller is known by its identity, whatever spelling of its path the entry holds.
Function un.RemoveEntriesLeftWithoutUninstaller
  Push "$INSTDIR\${UNINSTALLER}"
  Call un.FileIdentityOf
  Pop $R5
  StrCmp $R5 "" done
  StrCpy $R2 0
  entry:
    EnumRegKey $R3 HKCU "${UNINSTALLS}" $R2
    StrCmp $R3 "" done
    IntOp $R2 $R2 + 1
    ReadRegStr $R4 HKCU "${UNINSTALLS}\$R3" "UninstallString"
    ; The program's path, without the quotation marks around it.
    StrCpy $R6 $R4 1
    StrCmp $R6 '"' 0 entry
    StrCpy $R4 $R4 "" 1
    StrCpy $R6 $R4 1 -1
    StrCmp $R6 '"' 0 entry
    StrCpy $R4 $R4 -1
    Push $R4
    Call un.FileIdentityOf
    Pop $R4
    StrCmp $R4 $R5 0 entry
    DeleteRegKey HKCU "${UNINSTALLS}\$R3"
    ; The keys after it moved up one place.
    IntOp $R2 $R2 - 1
    Goto entry
  done:
FunctionEnd

; olm.ini goes when it is byte for byte the default file this setup installed: the
; player never changed it, so nothing of theirs is lost.
Function un.RemoveUntouchedSettings
  IfFileExists "$INSTDIR\olm.ini" 0 done
  InitPluginsDir
  File "/oname=$PLUGINSDIR\default-olm.ini" "${DEFAULT_SETTINGS}"
  ClearErrors
  FileOpen $0 "$INSTDIR\olm.ini" r
  IfErrors done
  FileOpen $1 "$PLUGINSDIR\default-olm.ini" r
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
