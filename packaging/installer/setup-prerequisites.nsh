; What the game needs of the whole machine (VELMORA_PREREQUISITES): each one's check on the
; player's Windows, the page that says which ones it lacks, and their installers, run from the
; game's prerequisites folder with Windows' permission prompt once the game's files are in place.
; The list, the checks and the words of each result are the configure's (PREREQUISITES, included
; before); without prerequisites none of this is in the setup.
;
; A silent setup runs them only with /PREREQUISITES, silently, and ends with 5 when one failed.
; Its variables are the main script's, whose pages read them too.

!ifdef VELMORA_HAS_PREREQUISITES

!include "nsDialogs.nsh"
!include "FileFunc.nsh"

; $R0 becomes "yes" where the x64 Visual C++ 2015-2022 runtime is missing or older than the
; shipped installer (MAJOR.MINOR.BUILD): its registry values, in 64-bit and 32-bit views.
!macro VELMORA_LACKS_VISUAL_CPP ARCH MAJOR MINOR BUILD
  StrCpy $R5 "SOFTWARE\Microsoft\VisualStudio\14.0\VC\Runtimes\${ARCH}"
  StrCpy $R2 ${MAJOR}
  StrCpy $R3 ${MINOR}
  StrCpy $R4 ${BUILD}
  Call LacksVisualCpp
!macroend
!macro VELMORA_LACKS_SYSTEM_DLL DLL
  StrCpy $R2 "${DLL}"
  Call LacksSystemDll
!macroend
!macro VELMORA_LACKS_REGISTRY_VALUE ROOT KEY VALUE
  StrCpy $R2 "${ROOT}"
  StrCpy $R3 "${KEY}"
  StrCpy $R4 "${VALUE}"
  Call LacksRegistryValue
!macroend

!ifdef VELMORA_CHECKS_VISUALCPP
; $R6 "yes" when the runtime's key $R5 in the current view says installed, at least $R2.$R3.$R4.
Function VisualCppIsCurrent
  StrCpy $R6 ""
  ReadRegDWORD $R7 HKLM $R5 "Installed"
  IntCmp $R7 1 0 no no
  ReadRegDWORD $R7 HKLM $R5 "Major"
  IntCmp $R7 $R2 0 no yes
  ReadRegDWORD $R7 HKLM $R5 "Minor"
  IntCmp $R7 $R3 0 no yes
  ReadRegDWORD $R7 HKLM $R5 "Bld"
  IntCmp $R7 $R4 yes no yes
  yes:
  StrCpy $R6 "yes"
  no:
FunctionEnd

Function LacksVisualCpp
  SetRegView 64
  Call VisualCppIsCurrent
  StrCmp $R6 "yes" done
  ; Its installer writes the values in the 32-bit view too, where a 64-bit Windows keeps them.
  SetRegView 32
  Call VisualCppIsCurrent
  StrCmp $R6 "yes" done
  StrCpy $R0 "yes"
  done:
  SetRegView default
FunctionEnd
!endif

!ifdef VELMORA_CHECKS_DLL
; This setup is a 64-bit program: $SYSDIR is the 64-bit System32.
Function LacksSystemDll
  IfFileExists "$SYSDIR\$R2" +2
  StrCpy $R0 "yes"
FunctionEnd
!endif

!ifdef VELMORA_CHECKS_REGISTRY
; A value missing, empty or 0 lacks; a number or a text reads either way.
Function LacksRegistryValue
  SetRegView 64
  StrCmp $R2 "HKCU" 0 machine
  ReadRegStr $R5 HKCU $R3 $R4
  StrCmp $R5 "" 0 +2
  ReadRegDWORD $R5 HKCU $R3 $R4
  Goto read
  machine:
  ReadRegStr $R5 HKLM $R3 $R4
  StrCmp $R5 "" 0 +2
  ReadRegDWORD $R5 HKLM $R3 $R4
  read:
  SetRegView default
  StrCmp $R5 "" +2
  StrCmp $R5 "0" 0 +2
  StrCpy $R0 "yes"
FunctionEnd
!endif

!macro VELMORA_CHECK_PREREQUISITE INDEX
  !insertmacro VELMORA_PREREQUISITE_${INDEX}_CHECK
  StrCpy $Prerequisite${INDEX}Lacking $R0
  StrCmp $R0 "yes" 0 +2
  StrCpy $LackingPrerequisites "$LackingPrerequisites$\r$\n    «${VELMORA_PREREQUISITE_${INDEX}_NAME}»"
!macroend

; Which prerequisites the player's Windows lacks now.
Function CheckPrerequisites
  StrCpy $LackingPrerequisites ""
  !insertmacro VELMORA_EACH_PREREQUISITE VELMORA_CHECK_PREREQUISITE
FunctionEnd

; Runs $R1 with the arguments $R2 in the folder $R3 with Windows' permission prompt, and waits:
; $R0 is its exit code, "declined" where the player said no, "unstarted" where it did not start.
Function RunWithPermission
  Push $0
  Push $1
  Push $8
  Push $9
  ; SHELLEXECUTEINFOW as a 64-bit program lays it out: SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC
  ; | SEE_MASK_FLAG_NO_UI (the setup says what went wrong in its own words), SW_SHOWNORMAL.
  System::Call '*(i 112, i 0x540, p $HWNDPARENT, w "runas", w R1, w R2, w R3, i 1, i 0, p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0)p.r9'
  System::Call 'shell32::ShellExecuteExW(p r9) i.r0 ?e'
  Pop $1
  System::Call '*$9(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r8)'
  System::Free $9
  StrCpy $R0 "unstarted"
  IntCmp $0 0 0 started started
  ; ERROR_CANCELLED: the player declined the prompt.
  IntCmp $1 1223 0 done done
  StrCpy $R0 "declined"
  Goto done
  started:
  ; No process to wait for (another program took the start over): nothing failed that can be told.
  StrCpy $R0 "0"
  StrCmp $8 0 done
  System::Call 'kernel32::WaitForSingleObject(p r8, i -1)'
  System::Call 'kernel32::GetExitCodeProcess(p r8, *i .R0)'
  System::Call 'kernel32::CloseHandle(p r8)'
  done:
  Pop $9
  Pop $8
  Pop $1
  Pop $0
FunctionEnd

!macro VELMORA_RUN_PREREQUISITE INDEX
  StrCmp $Prerequisite${INDEX}Lacking "yes" 0 velmora_prerequisite_${INDEX}_done
  !insertmacro VELMORA_SAY "Instalando «${VELMORA_PREREQUISITE_${INDEX}_NAME}»… Windows te pedirá permiso."
  StrCpy $R1 "$INSTDIR\${VELMORA_PREREQUISITES_FOLDER}\${VELMORA_PREREQUISITE_${INDEX}_INSTALLER}"
  StrCpy $R2 "${VELMORA_PREREQUISITE_${INDEX}_ARGUMENTS}"
  IfSilent 0 +2
  StrCpy $R2 "${VELMORA_PREREQUISITE_${INDEX}_SILENT}"
  StrCpy $R3 "$INSTDIR\${VELMORA_PREREQUISITES_FOLDER}"
  Call RunWithPermission
  Call PrerequisiteResultWords
  StrCpy $R0 "«${VELMORA_PREREQUISITE_${INDEX}_NAME}» $R0"
  !insertmacro VELMORA_SAY "$R0"
  StrCpy $PrerequisitesSaid "$PrerequisitesSaid$\r$\n$\r$\n$R0"
  StrCmp $R1 "failed" 0 +2
  StrCpy $PrerequisiteFailed "yes"
  StrCmp $R1 "restart" 0 +2
  StrCpy $PrerequisiteRestart "yes"
  velmora_prerequisite_${INDEX}_done:
!macroend

; Once the game's files are in place: each prerequisite the player's Windows lacks, checked again
; and installed. A silent setup runs them only when asked (/PREREQUISITES).
Function RunLackingPrerequisites
  IfSilent 0 run
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PREREQUISITES" $R1
  IfErrors 0 run
  Return
  run:
  Call CheckPrerequisites
  StrCmp $LackingPrerequisites "" done
  !insertmacro VELMORA_EACH_PREREQUISITE VELMORA_RUN_PREREQUISITE
  StrCmp $PrerequisiteFailed "yes" 0 said
  StrCpy $PrerequisitesSaid "$PrerequisitesSaid$\r$\n$\r$\nPuedes instalarlo más tarde con «Instalar ahora» en la ventana de ajustes de ${GAME_NAME}, o con su instalador, que está en la carpeta $INSTDIR\${VELMORA_PREREQUISITES_FOLDER}."
  IfSilent 0 said
  SetErrorLevel 5
  said:
  StrCpy $FinishText "$FinishText$PrerequisitesSaid"
  done:
FunctionEnd

; Over an installation the welcome page is the last before the work starts, unless this page
; follows it: then the welcome leads on, and this page starts the work with the welcome's button.
Function PrerequisitesInit
  StrCmp $LackingPrerequisites "" done
  StrCmp $StartButton "" done
  StrCpy $R0 $StartButton "" 1
  ${WordReplace} $WelcomeText "Pulsa $R0 para empezar." "$(^ClickNext)" "+" $WelcomeText
  done:
FunctionEnd

Function ShowPrerequisitesPage
  StrCmp $LackingPrerequisites "" 0 +2
  Abort
  !insertmacro MUI_HEADER_TEXT "Lo que tu Windows necesita" "${GAME_NAME} necesita algo que tu Windows no tiene."
  nsDialogs::Create 1018
  Pop $PrerequisitesPage
  StrCpy $R0 "Instalar"
  StrCmp $StartButton "" +2
  StrCpy $R0 $StartButton "" 1
  StrCpy $PrerequisitesPageText "A tu Windows le falta lo siguiente, que ${GAME_NAME} necesita para funcionar:$\r$\n$LackingPrerequisites$\r$\n$\r$\nSe instala para todo el equipo: cuando se hayan copiado los archivos del juego, Windows te pedirá permiso para instalarlo. Si no lo das, ${GAME_NAME} se instala igualmente, y podrás instalarlo más tarde desde su ventana de ajustes.$\r$\n$\r$\nPulsa $R0 para empezar."
  ${NSD_CreateLabel} 0 0 100% 100% "$PrerequisitesPageText"
  Pop $R1
  Call TextsAsWritten
  StrCmp $StartButton "" +3
  GetDlgItem $R1 $HWNDPARENT 1
  SendMessage $R1 ${WM_SETTEXT} 0 "STR:$StartButton"
  nsDialogs::Show
FunctionEnd

!endif
