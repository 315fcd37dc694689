; Files in use: which file of the installation a running program holds, and the check of all of
; them before anything is replaced or removed.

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
