// The console's start-up floor: the console's window created the plainest way the platform allows. One
// CreateWindowEx per control from a static table of finished places (the labels' sizes measured once in the
// console's font), the font given to each control with WM_SETFONT, the list view's nine columns and four rows,
// the first state of the choices, then the console's calls to the device library and ShowWindow.
// Written as a C program would be: no class, no container, no exception, nothing of our Win32 layer, and it
// imports only what the console imports (no shell32), so its start-up is the platform's and the library's.
#include <windows.h>
#include <commctrl.h>

#include "device/device_library.h"

namespace {

// Builds one window from a static table and then idles in a message loop. wWinMain walks kControls
// once, creating a child per entry, then finds the list and the combo box again by id to fill
// them. The device library is opened only after that, because it is handed the finished window's
// handle. deviceOpen is the state wWinMain shares with FormFloorProc, which releases the library
// when the window is destroyed and posts the quit message that ends the loop.
struct PlainControl {
  int id;
  const wchar_t* className;
  const wchar_t* text;
  int left, top, width, height;  // in the window's client area
  DWORD style;
  DWORD exStyle;
};

// The children are marked visible from the start but appear only when the parent, created without
// WS_VISIBLE, is shown.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kFrame = kChild | BS_GROUPBOX;
constexpr DWORD kLabel = kChild | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kEdit = kChild | ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
// No tab stop or group here: the first radio button in the table adds both, so Tab reaches the set
// once and the arrow keys move within it.
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;

constexpr int kListId = 101;
constexpr int kComboId = 103;
// These ids are written out again as plain numbers in kControls, so a change in one place needs
// the same change in the other.
constexpr int kCheckIds[] = {106, 107};
constexpr int kLedOffId = 109;

// Order matters: children are created in this sequence, which sets the Tab order and the radio
// groups. The LED group runs from kLedOffId through 118 and ends at 119, the next entry with
// WS_GROUP. The first frame starts at -80 with height 209, so its lower edge lies at 129, just
// below the list, which ends at 121. Entries 132 and 133 clear WS_VISIBLE, so they are created but
// stay hidden.
const PlainControl kControls[] = {
    {100, L"Button", L"", 8, -80, 793, 209, kFrame, 0},
    {kListId, L"SysListView32", L"", 9, 0, 776, 121,
     kChild | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {102, L"Static", L"Current Line", 9, 152, 68, 14, kLabel, 0},
    {kComboId, L"ComboBox", L"", 80, 152, 97, 120, kChild | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP,
     0},
    {104, L"Button", L"Line Busy", 192, 152, 97, 25, kButton, 0},
    {105, L"Button", L"Line Free", 288, 152, 73, 25, kButton, 0},
    {106, L"Button", L"Show Collateral Phone Dialed Number", 376, 152, 225, 25, kCheck, 0},
    {107, L"Button", L"Show Collateral Phone Dialed Number", 608, 152, 185, 25, kCheck, 0},
    {108, L"Button", L"LED Control", 16, 184, 777, 129, kFrame, 0},
    {kLedOffId, L"Button", L"LED Off", 26, 200, 113, 17, kRadio | WS_GROUP | WS_TABSTOP, 0},
    {110, L"Button", L"Red LED On", 26, 220, 113, 17, kRadio, 0},
    {111, L"Button", L"GREEN LED ON", 26, 249, 113, 17, kRadio, 0},
    {112, L"Button", L"Yellow LED On", 26, 280, 119, 17, kRadio, 0},
    {113, L"Button", L"Red LED Flash Slowly", 310, 214, 147, 17, kRadio, 0},
    {114, L"Button", L"Green LED Flash Slowly", 312, 248, 153, 17, kRadio, 0},
    {115, L"Button", L"Yellow LED Flash Slowly", 312, 280, 161, 17, kRadio, 0},
    {116, L"Button", L"Red LED Flash Quickly", 560, 216, 153, 17, kRadio, 0},
    {117, L"Button", L"Green LED Flash Quickly", 560, 248, 161, 17, kRadio, 0},
    {118, L"Button", L"Yellow LED Flash Quickly", 560, 280, 161, 17, kRadio, 0},
    {119, L"Button", L"System Parameter Setting(Time Unit: 10ms) (Set Range: 10-255) ", 9, 328, 784, 97,
     kFrame | WS_GROUP, 0},
    {120, L"Static", L"Ring (on / off)", 17, 368, 73, 14, kLabel, 0},
    {121, L"Edit", L"", 193, 360, 49, 23, kEdit, WS_EX_CLIENTEDGE},
    {122, L"Edit", L"", 246, 360, 52, 23, kEdit, WS_EX_CLIENTEDGE},
    {123, L"Static", L"Hook time(on / off)", 17, 391, 99, 14, kLabel, 0},
    {124, L"Edit", L"", 193, 392, 49, 23, kEdit, WS_EX_CLIENTEDGE},
    {125, L"Edit", L"", 247, 392, 51, 23, kEdit, WS_EX_CLIENTEDGE},
    {126, L"Static", L"Caller ID Over Regconized Time:", 329, 360, 179, 14, kLabel, 0},
    {127, L"Edit", L"", 504, 355, 50, 23, kEdit, WS_EX_CLIENTEDGE},
    {128, L"Static", L"No Line Regconized Time:", 329, 384, 145, 14, kLabel, 0},
    {129, L"Edit", L"", 505, 384, 49, 23, kEdit, WS_EX_CLIENTEDGE},
    {130, L"Button", L"&Read", 641, 360, 145, 25, kButton, 0},
    {131, L"Button", L"&Set", 641, 392, 145, 25, kButton, 0},
    {132, L"Button", L"Read", 17, 498, 75, 25, kButton & ~WS_VISIBLE, 0},
    {133, L"Button", L"Write", 187, 496, 75, 25, kButton & ~WS_VISIBLE, 0},
    {134, L"Static", L"Outgoing Talking Wait Time:", 16, 440, 153, 14, kLabel, 0},
    {135, L"Edit", L"3", 184, 440, 65, 23, kEdit, WS_EX_CLIENTEDGE},
    {136, L"Static", L"(Time Unit: Second)", 272, 448, 108, 14, kLabel, 0},
    {137, L"Button", L"&Set", 408, 452, 121, 29, kButton, 0},
    {138, L"Static", L"Missed Call Wait Time:", 16, 472, 124, 14, kLabel, 0},
    {139, L"Edit", L"7", 184, 472, 65, 23, kEdit, WS_EX_CLIENTEDGE},
    {140, L"Button", L"&Exit", 632, 464, 137, 25, kButton, 0},
};

// Paired by index with kColumnWidths: column 7, "Talk Duration", is 90 wide. FillList loops to a
// literal 9, so both arrays and that bound must change together.
const wchar_t* const kColumnCaptions[] = {L"Line ID",           L"Device State",  L"CPU Version",
                                          L"Line State",        L"Caller ID",     L"Dial Number",
                                          L"Collateral Dialed", L"Talk Duration", L"Device ID"};
const int kColumnWidths[] = {80, 80, 100, 110, 140, 140, 110, 90, 120};
const wchar_t* const kLineNames[] = {L"Line1", L"Line2", L"Line3", L"Line4"};

bool deviceOpen = false;

// Only destruction is handled; control notifications fall through to DefWindowProcW, so a button
// click triggers nothing here. Closing the window also goes there, and its default handling
// destroys the window, which leads to WM_DESTROY.
LRESULT CALLBACK FormFloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    if (deviceOpen) QV590_FreeDevice();
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void FillList(HWND list) {
  // A mask of 0 in wParam makes the list take the whole style value from lParam.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  for (int column = 0; column < 9; ++column) {
    LVCOLUMNW entry = {};
    entry.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    // The cast is needed because the same structure also serves for reading text back; inserting
    // only reads the string.
    entry.pszText = const_cast<wchar_t*>(kColumnCaptions[column]);
    entry.cx = kColumnWidths[column];
    entry.iSubItem = column;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&entry));
  }
  for (int row = 0; row < 4; ++row) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(kLineNames[row]);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMW state = {};
    // Subitem 1 is the "Device State" column. The row must already exist, so this follows the
    // insert; columns 2 to 8 stay empty.
    state.iSubItem = 1;
    state.pszText = const_cast<wchar_t*>(L"Disable");
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  // Must run before the controls are created, since it registers the list view's window class.
  InitCommonControlsEx(&controls);
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = FormFloorProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  // A system colour passed as a class brush must be its index plus one, so that index 0 is not
  // taken for no brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = L"QV590FormFloor";
  RegisterClassW(&windowClass);
  // 823 by 546 is the outer size, caption and borders included, while the table's places count
  // from the client area.
  HWND window = CreateWindowExW(0, L"QV590FormFloor", L"QV590 floor form", WS_OVERLAPPEDWINDOW, 227, 190, 823, 546,
                                nullptr, nullptr, instance, nullptr);
  // A negative height asks for a character height of 12 pixels rather than a cell height.
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial");
  for (const PlainControl& entry : kControls) {
    // For a child window the menu argument carries the control id, which the later GetDlgItem and
    // SendDlgItemMessageW calls rely on.
    HWND control = CreateWindowExW(entry.exStyle, entry.className, entry.text, entry.style, entry.left, entry.top,
                                   entry.width, entry.height, window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(entry.id)), instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  FillList(GetDlgItem(window, kListId));
  HWND combo = GetDlgItem(window, kComboId);
  for (const wchar_t* name : kLineNames) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  SendDlgItemMessageW(window, kLedOffId, BM_SETCHECK, BST_CHECKED, 0);

  // The console's calls to the library, in its order (all but the first only queue a message to the box).
  deviceOpen = QV590_InitDevice(window) != 0;
  // A failed open does not end the program: the box waits to be dismissed, then the remaining
  // calls are made and the window is shown.
  if (!deviceOpen) MessageBoxW(window, L"canot init device", L"QV590 floor", MB_OK);
  QV590_GetDevice();
  QV590_SetDialOutStartTalkingTime(3);
  QV590_SetRingOffTime(7);
  for (int id : kCheckIds) SendDlgItemMessageW(window, id, BM_SETCHECK, BST_CHECKED, 0);
  QV590_SetLED(0, 1);

  ShowWindow(window, showCommand);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Handles Tab, arrow keys and the "&" shortcuts. A message it has processed must not be
    // dispatched again, hence the continue.
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The controls use this font without owning it, so it is deleted only after the loop, when a
  // normal close has destroyed them.
  DeleteObject(font);
  return 0;
}
