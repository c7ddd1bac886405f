#pragma once
// Identifiers of Ringbook's resources and dialog controls, shared by the resource script and the code.

#define IDD_RINGBOOK_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_CALLER_ID 1000
#define IDC_LINE_ID 1001
#define IDC_CALL_DATETIME 1002
#define IDC_LOG_FILE 1003
#define IDC_OPEN_URL 1004

// The window "Call history".
#define IDC_HISTORY_SEARCH_LABEL 1100
#define IDC_HISTORY_SEARCH 1101
#define IDC_HISTORY_MISSED 1102
#define IDC_HISTORY_LIST 1103
#define IDC_HISTORY_STATUS 1104
#define IDC_HISTORY_DONE 1105
#define IDC_HISTORY_OPEN_PAGE 1106
#define IDC_HISTORY_EXPORT 1107

// The tray icon's menu.
#define IDM_TRAY_HISTORY 2001
#define IDM_TRAY_SHOW 2002

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
