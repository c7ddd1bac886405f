#pragma once
// Identifiers of Ringbook's resources and dialog controls, shared by the resource script and the code.

#define IDD_RINGBOOK_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_CALLER_ID 1000
#define IDC_LINE_ID 1001
#define IDC_CALL_DATETIME 1002
#define IDC_LOG_FILE 1003
#define IDC_OPEN_URL 1004

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
