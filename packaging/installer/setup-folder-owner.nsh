; A folder's owner: which game's installation a folder holds, by the file system's identity of
; its files and by the record's first lines, and a free folder beside another game's.

; Without a trailing backslash, as the player knows the folder; a drive's root keeps it.
; (Relative jumps: it stands more than once in one function.)
!macro VELMORA_FOLDER_WITHOUT_BACKSLASH
  StrCpy $0 $INSTDIR "" -1
  StrCmp $0 "\" 0 +4
  StrLen $0 $INSTDIR
  IntCmp $0 3 +2 +2
  StrCpy $INSTDIR $INSTDIR -1
!macroend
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
