; The shortcuts: their name as this game's entry recorded it, or one no other game's takes, and
; the entries of another identifier left pointing at this game's uninstaller.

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

; $ShortcutName becomes the game's name as a file holds it, or "<name> (2)", "<name> (3)" … where another game of the
; same name has its shortcuts already.
Function ChooseShortcutName
  Push $R1
  StrCpy $ShortcutName "${SHORTCUT_NAME}"
  StrCpy $R1 2
  try:
    IfFileExists "$SMPROGRAMS\$ShortcutName.lnk" taken
    IfFileExists "$SMPROGRAMS\$ShortcutName - Jugar.lnk" taken
    Goto done
    taken:
    StrCpy $ShortcutName "${SHORTCUT_NAME} ($R1)"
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
