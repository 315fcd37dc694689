; The record of installed files: the names the setup may act on, one by one, and the links in the
; game's folder that nothing is ever removed through.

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
