#pragma once

// The settings window's dialog and its controls, shared by its resources, its code and the tests
// that drive it (tests/e2e/test_settings_window.py reads these numbers).
#define IDD_SETTINGS_WINDOW 100

#define IDC_SETTINGS_GROUP 1000
// Each setting's label and list: IDC_SETTING_LABEL + n and IDC_SETTING_LIST + n, n from 0 to 4.
#define IDC_SETTING_LABEL 1010
#define IDC_SETTING_LIST 1020
#define IDC_SAVE 1030
// "Jugar" is the dialog's default button, IDOK (1).
#define IDC_PREVIOUS_LOG 1040
#define IDC_OPEN_LOG 1041
#define IDC_OPEN_FOLDER 1042
#define IDC_LOG_TITLE 1043
#define IDC_LOG 1044
#define IDC_CHECK_FILES 1045
#define IDC_OUTCOME 1050
#define IDC_NOTICE 1051
#define IDC_CONVERT 1052
#define IDC_STATUS 1053
#define IDC_CHECK_PROGRESS 1054
#define IDC_INSTALL_NOW 1055
#define IDC_CREATE_REPORT 1031
#define IDC_SUPPORT 1032

// The buttons of the window's own boxes, first to last. A question's last button (Cancelar, No) is
// IDCANCEL's number: Esc, Alt+F4 and the box's close button press it, whichever system draws the box.
#define IDC_CHOICE_FIRST 2001
#define IDC_CHOICE_SECOND 2002
#define IDC_CHOICE_CANCEL 2
