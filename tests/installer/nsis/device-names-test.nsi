; Runs the setup's device-name check on every line of NAMES, writing "name=yes" or "name=no" a
; line to RESULTS: the check on its own, with no other check of the setup to hide its mistakes.
Unicode true
Target amd64-unicode
SilentInstall silent
RequestExecutionLevel user
OutFile "${OUTFILE}"
!include "${INCLUDE_DIR}\device-names.nsh"
!insertmacro VELMORA_NAMES_A_DEVICE_FUNCTION ""

Section
  FileOpen $0 "$EXEDIR\names.txt" r
  FileOpen $1 "$EXEDIR\results.txt" w
  next:
    ClearErrors
    FileRead $0 $2
    IfErrors done
    StrCpy $3 $2 1 -1
    StrCmp $3 "$\n" 0 +2
    StrCpy $2 $2 -1
    StrCpy $3 $2 1 -1
    StrCmp $3 "$\r" 0 +2
    StrCpy $2 $2 -1
    Push $2
    Call NamesADevice
    Pop $3
    FileWrite $1 "$2=$3$\r$\n"
    Goto next
  done:
  FileClose $0
  FileClose $1
SectionEnd
