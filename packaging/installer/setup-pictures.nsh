; The pictures: the game's own icon drawn on the plain ones, at the size they have on this screen.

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
    ; The icon's largest image (asked at 256 pixels), drawn down to the size wanted: asked at that
    ; size, Windows may take a smaller image and blow it up, blocky.
    System::Call 'user32::LoadImageW(p R9, p 103, i ${IMAGE_ICON}, i 256, i 256, i 0) p .R9'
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
