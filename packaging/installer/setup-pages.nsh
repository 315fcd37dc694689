; The pages and their words: texts drawn as written, the welcome and last pages, the folder page
; and its refusal of another game's folder, the confirm page, and what the progress page says.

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
  ; Unless the prerequisites' page follows, which then starts the work.
  !ifdef VELMORA_HAS_PREREQUISITES
    StrCmp $LackingPrerequisites "" 0 done
  !endif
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
  ; The prerequisites' page comes next only when the player's Windows lacks one: otherwise this
  ; page starts the work.
  !ifdef VELMORA_HAS_PREREQUISITES
    StrCmp $LackingPrerequisites "" 0 +3
    GetDlgItem $1 $HWNDPARENT 1
    SendMessage $1 ${WM_SETTEXT} 0 "STR:$(^InstallBtn)"
  !endif
FunctionEnd

; The folder page's words: where the game goes, and why not where the player first got, when that
; folder is another game's.
Function SetFolderPageText
  Push $R0
  StrCpy $R0 "Pulsa Instalar para empezar."
  !ifdef VELMORA_HAS_PREREQUISITES
    StrCmp $LackingPrerequisites "" +2
    StrCpy $R0 "$(^ClickNext)"
  !endif
  StrCpy $FolderPageText "${GAME_NAME} se instalará en esta carpeta. Si prefieres otra, pulsa Examinar y elígela. $R0"
  StrCmp $OtherGame "" done
  StrCpy $FolderPageText "La carpeta $TakenFolder es la de otro juego instalado, $OtherGame, que no se tocará. ${GAME_NAME} se instalará en una carpeta nueva, la de abajo. Si prefieres otra, pulsa Examinar y elígela. $R0"
  done:
  Pop $R0
FunctionEnd

; A folder the player chose that is another game's: the box says whose it is, the page proposes
; a free one beside it, and the player stays on the page.
Function RefuseAnotherGamesFolder
  !insertmacro VELMORA_FOLDER_WITHOUT_BACKSLASH
  Call ChooseOwnFolder
  StrCmp $OtherGame "" done
  MessageBox MB_OK|MB_ICONEXCLAMATION "La carpeta $TakenFolder es la de otro juego instalado, $OtherGame: ${GAME_NAME} no puede instalarse en ella sin estropearlo.$\r$\n$\r$\nTe proponemos una carpeta nueva; si prefieres otra, elígela."
  Call SetFolderPageText
  !insertmacro VELMORA_SHOW_FOLDER_IN 1019
  FindWindow $0 "#32770" "" $HWNDPARENT
  GetDlgItem $0 $0 1006
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$FolderPageText"
  Abort
  done:
FunctionEnd
; A control's place in its page: pushes its bottom, right, top and left (popped left first).
!macro VELMORA_PLACE_OF CONTROL PAGE
  System::Call '*(i,i,i,i)p.R9'
  System::Call 'user32::GetWindowRect(p ${CONTROL}, p R9)'
  System::Call 'user32::MapWindowPoints(p 0, p ${PAGE}, p R9, i 2)'
  System::Call '*$R9(i.R5,i.R6,i.R7,i.R8)'
  System::Free $R9
  Push $R8
  Push $R7
  Push $R6
  Push $R5
!macroend

; Moves a control of the page down by BY pixels.
!macro VELMORA_MOVE_DOWN CONTROL PAGE BY
  !insertmacro VELMORA_PLACE_OF ${CONTROL} ${PAGE}
  Pop $R5
  Pop $R6
  Pop $R7
  Pop $R7
  IntOp $R6 $R6 + ${BY}
  ; SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE
  System::Call 'user32::SetWindowPos(p ${CONTROL}, p 0, i R5, i R6, i 0, i 0, i 0x15)'
!macroend

; The confirm page adds a backslash to the folder it shows; the player knows it without one.
; Its text (1006) gets all the height down to the folder's label (1029) and field (1000), whichever
; is higher: the setup tool's own height cuts the last line's descenders ("p" of "empezar") at 96
; DPI, and its field reaches into the text at every scale. A text that needs more lines than that
; (a long name, a larger scale) moves the label and the field down, clear of it.
Function un.ShowUninstallFolder
  Call un.TextsAsWritten
  !insertmacro VELMORA_SHOW_FOLDER_IN 1000
  FindWindow $0 "#32770" "" $HWNDPARENT
  GetDlgItem $1 $0 1006
  ; $4 $5 $6: the text's left, top and width; $7 the top of the label and the field below it.
  !insertmacro VELMORA_PLACE_OF $1 $0
  Pop $4
  Pop $5
  Pop $6
  Pop $R0
  IntOp $6 $6 - $4
  GetDlgItem $2 $0 1029
  !insertmacro VELMORA_PLACE_OF $2 $0
  Pop $R0
  Pop $7
  Pop $R0
  Pop $R0
  GetDlgItem $3 $0 1000
  !insertmacro VELMORA_PLACE_OF $3 $0
  Pop $R0
  Pop $R1
  Pop $R0
  Pop $R0
  IntCmp $R1 $7 0 0 +2
  StrCpy $7 $R1
  ; $8: the height the text needs at its width, in its own font.
  System::Call 'user32::GetWindowTextLengthW(p r1) i.r9'
  IntOp $9 $9 + 1
  System::Call 'user32::GetDC(p r1) p.R2'
  SendMessage $1 ${WM_GETFONT} 0 0 $R3
  System::Call 'gdi32::SelectObject(p R2, p R3) p.R3'
  System::Call '*(i 0, i 0, i r6, i 0)p.R4'
  System::Call 'user32::GetWindowTextW(p r1, w .R5, i r9)'
  ; DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX
  System::Call 'user32::DrawTextW(p R2, w R5, i -1, p R4, i 0xC10)'
  System::Call '*$R4(i, i, i, i.r8)'
  System::Free $R4
  System::Call 'gdi32::SelectObject(p R2, p R3)'
  System::Call 'user32::ReleaseDC(p r1, p R2)'
  ; The label and the field go down by what the text needs beyond its place.
  IntOp $9 $5 + $8
  IntOp $9 $9 - $7
  IntCmp $9 0 stretch stretch
  !insertmacro VELMORA_MOVE_DOWN $2 $0 $9
  !insertmacro VELMORA_MOVE_DOWN $3 $0 $9
  IntOp $7 $7 + $9
  stretch:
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
