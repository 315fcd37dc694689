; Whether a name's part is one of Windows' devices, which a file name can never be: apart from
; the setup script so that a test program of its own can hold it to every spelling.
!macro VELMORA_NAMES_A_DEVICE_FUNCTION UN
  ; Whether a part names a device, with or without an extension (CON, con.txt, COM1.log):
  ; its part on the stack, "yes" or "no" in its place.
  Function ${UN}NamesADevice
    Exch $R2
    Push $R3
    Push $R4
    ; The base name: up to the first dot.
    StrCpy $R3 0
    base:
      StrCpy $R4 $R2 1 $R3
      StrCmp $R4 "" based
      StrCmp $R4 "." based
      IntOp $R3 $R3 + 1
      Goto base
    based:
    StrCpy $R2 $R2 $R3
    StrCmp $R2 "CON" device
    StrCmp $R2 "PRN" device
    StrCmp $R2 "AUX" device
    StrCmp $R2 "NUL" device
    StrLen $R3 $R2
    IntCmp $R3 4 0 no_device no_device
    StrCpy $R4 $R2 3
    StrCmp $R4 "COM" numbered
    StrCmp $R4 "LPT" numbered no_device
    numbered:
    StrCpy $R4 $R2 1 3
    StrCmp $R4 "0" no_device
    StrCpy $R3 "123456789"
    digits:
      StrCpy $R2 $R3 1
      StrCmp $R2 "" no_device
      StrCmp $R2 $R4 device
      StrCpy $R3 $R3 "" 1
      Goto digits
    device:
    StrCpy $R2 "yes"
    Goto decided
    no_device:
    StrCpy $R2 "no"
    decided:
    Pop $R4
    Pop $R3
    Exch $R2
  FunctionEnd
!macroend
