// Bare Win32 programs that do the least the platform allows for what the console and the logger do.
// They are the floors the performance figures are measured against.
//   floor.exe listview COUNT   a report list view applying COUNT cell writes posted from another thread;
//                              prints the time from the first post until the last write was applied
//   floor.exe window           a window with the console's list view only (four rows) that opens the device
//                              library with the console's calls, then idles: the console's memory and idle
//                              floor, and its start-up without the other 46 controls
//   floor.exe tray FOLDER      the logger's start-up floor: a window with the logger's edit fields and a tray
//                              icon that opens the device library and reads FOLDER\url.usb, then idles
//   floor.exe caller FOLDER    opens the device library; on each caller ID it reads the number, writes a call
//                              file into FOLDER and opens an address carrying it
//   floor.exe edit FOLDER      an edit control; each change writes its text straight into FOLDER\url.usb
//   floor.exe histlist FOLDER  reads the bytes of every file in FOLDER\History and shows a virtual list view
//                              (eight columns) with as many rows as the files hold (their lines less the headers)
//   floor.exe histopen FOLDER  reads the same bytes and counts their rows at its start, shows no window; on the
//                              message kOpenList (WM_APP + 3) it creates a top-level window "QV590 floor
//                              histopen list" with a virtual list view of that many rows and shows it; on
//                              kHideList (WM_APP + 4) it hides that window (the next kOpenList shows it again)
//   floor.exe histask          no window: posts kOpenList to the running floor.exe histopen and ends, as a
//                              second start hands over to the running program
//   floor.exe savecost FOLDER N   no window: N rounds of saving url.usb's bytes into FOLDER four ways, interleaved,
//                              and the median of each: where the time of an atomic, flushed save goes
// It carries the same manifest (common controls 6) as the programs and loads the same device library. The
// console's start-up floor, its whole window created the plain way, is form_floor.cpp: a program of its own, as
// it must import no more than the console does (this one imports shell32 for the logger's floors).
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "console/app/form1_controls.h"
#include "device/device_event.h"
#include "device/device_library.h"

namespace {

constexpr UINT kCellWrite = WM_APP + 1;
constexpr UINT kTrayCallback = WM_APP + 2;
constexpr UINT kOpenList = WM_APP + 3;
constexpr UINT kHideList = WM_APP + 4;
constexpr int kUrlEditId = 1004;
constexpr int kRows = 4;
constexpr int kColumns = 9;

struct FloorState {
  HWND list = nullptr;
  int count = 0;
  int applied = 0;
  LARGE_INTEGER start{};
  std::wstring folder;
  int calls = 0;
  HWND urlEdit = nullptr;
  bool deviceOpen = false;
  bool logsCalls = false;
  wchar_t rowText[16] = {};
  std::vector<std::vector<char>> files;  // histopen: the month files' bytes, kept
  int rows = 0;
  HWND listWindow = nullptr;
};

HWND CreateReportList(HWND parent) {
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 1, 1, 776,
                              121, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  for (int column = 0; column < kColumns; ++column) {
    LVCOLUMNW lvc{};
    lvc.mask = LVCF_TEXT | LVCF_WIDTH;
    lvc.cx = 90;
    wchar_t caption[16];
    swprintf(caption, 16, L"C%d", column);
    lvc.pszText = caption;
    ListView_InsertColumn(list, column, &lvc);
  }
  for (int row = 0; row < kRows; ++row) {
    wchar_t text[16];
    swprintf(text, 16, L"Line%d", row + 1);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = text;
    ListView_InsertItem(list, &item);
  }
  return list;
}

void ApplyCellWrite(FloorState& state, WPARAM wParam, LPARAM lParam) {
  char narrow[16];
  std::snprintf(narrow, sizeof narrow, "%02d", static_cast<int>(lParam));
  wchar_t wide[16];
  MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide, 16);
  ListView_SetItemText(state.list, static_cast<int>(wParam >> 16), 7, wide);
  if (++state.applied == state.count) {
    LARGE_INTEGER end, frequency;
    QueryPerformanceCounter(&end);
    QueryPerformanceFrequency(&frequency);
    const double ms =
        1000.0 * static_cast<double>(end.QuadPart - state.start.QuadPart) / static_cast<double>(frequency.QuadPart);
    std::printf("applied %d cell writes in %.1f ms\n", state.count, ms);
    std::fflush(stdout);
    PostQuitMessage(0);
  }
}

void WriteCallAndOpen(FloorState& state, int lineNumber, const char* number) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t path[MAX_PATH];
  swprintf(path, MAX_PATH, L"%ls\\call-%02d-%02d-%02d-%04d%02d(%d)SS.txt", state.folder.c_str(), lineNumber, now.wMonth,
           now.wDay, now.wYear, now.wHour + now.wMinute + now.wSecond, state.calls);
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    char record[200];
    const int length = std::snprintf(record, sizeof record, "Line:%02d|call:%s", lineNumber, number);
    DWORD written = 0;
    WriteFile(file, record, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
  }
  wchar_t address[512];
  swprintf(address, 512, L"http://127.0.0.1/floor?tel=%hs&line=%d&calldate=%04d%02d%02d%02d%02d%02d&n=%d", number,
           lineNumber, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, state.calls);
  ShellExecuteW(nullptr, L"open", address, address, nullptr, SW_SHOWNORMAL);
  ++state.calls;
}

// The library's caller ID, read and acted on the way the logger does.
void OnDeviceEvent(FloorState& state, WPARAM wParam, LPARAM lParam) {
  const qv590::DeviceEvent event = qv590::DecodeDeviceEvent(wParam, lParam);
  if (!state.logsCalls || event.code != qv590::EVT_CALLER_ID) return;
  char number[128] = {};
  char second[128] = {};
  char third[128] = {};
  QV590_GetCallerID(event.line, number, second, third);
  number[sizeof number - 1] = '\0';
  if (number[0] != '\0') WriteCallAndOpen(state, event.line + 1, number);
}

// Each change of the field: its text as 8-bit bytes, written over url.usb in one go.
void WriteUrlDirectly(FloorState& state) {
  wchar_t text[256];
  const int length = GetWindowTextW(state.urlEdit, text, 256);
  char bytes[512];
  const int size = WideCharToMultiByte(CP_ACP, 0, text, length, bytes, sizeof bytes, nullptr, nullptr);
  const std::wstring path = state.folder + L"\\url.usb";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(file);
}

// In the logger dialog's font (8 points of "MS Shell Dlg"): the width of every keystroke is measured in it.
HWND CreateEdit(HWND parent, int id, int top, HFONT font) {
  HWND edit =
      CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 140, top, 220, 22, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return edit;
}

// The logger's start-up: five fields, a tray icon, the library opened and the setting read into its field.
void StartLogger(FloorState& state, HWND window) {
  HFONT font = CreateFontW(-MulDiv(8, GetDeviceCaps(GetDC(window), LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                           FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg");
  for (int field = 0; field < 4; ++field) CreateEdit(window, 1000 + field, 10 + 26 * field, font);
  state.urlEdit = CreateEdit(window, kUrlEditId, 120, font);
  state.deviceOpen = QV590_InitDevice(window) != 0;
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = window;
  icon.uID = 1;
  icon.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  icon.uCallbackMessage = kTrayCallback;
  icon.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  wcscpy(icon.szTip, L"floor");
  Shell_NotifyIconW(NIM_ADD, &icon);
  char bytes[256] = {};
  HANDLE file = CreateFileW((state.folder + L"\\url.usb").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD read = 0;
    ReadFile(file, bytes, 255, &read, nullptr);
    CloseHandle(file);
    wchar_t text[256];
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(read), text, 255);
    text[length] = L'\0';
    SetWindowTextW(state.urlEdit, text);
  }
}

// The month files' bytes in FOLDER\History read whole (kept when keep); their rows counted (lines less the headers).
int ReadHistoryRows(FloorState& state, bool keep) {
  int rows = 0;
  WIN32_FIND_DATAW found;
  const std::wstring folder = state.folder + L"\\History\\";
  HANDLE search = FindFirstFileW((folder + L"*.csv").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      HANDLE file = CreateFileW((folder + found.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
      if (file == INVALID_HANDLE_VALUE) continue;
      std::vector<char> bytes(GetFileSize(file, nullptr));
      DWORD read = 0;
      ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
      CloseHandle(file);
      rows += static_cast<int>(std::count(bytes.begin(), bytes.begin() + read, '\n')) - 1;  // less the header
      if (keep) state.files.push_back(std::move(bytes));
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return rows;
}

// A virtual list view (eight columns) of rows rows filling the window.
void CreateHistoryList(FloorState& state, HWND window, int rows) {
  RECT client;
  GetClientRect(window, &client);
  state.list = CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 8,
      38, client.right - 16, client.bottom - 80, window, nullptr, GetModuleHandleW(nullptr), nullptr);
  ListView_SetExtendedListViewStyle(state.list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  for (int column = 0; column < 8; ++column) {
    LVCOLUMNW lvc{};
    lvc.mask = LVCF_TEXT | LVCF_WIDTH;
    lvc.cx = 100;
    wchar_t caption[16];
    swprintf(caption, 16, L"C%d", column);
    lvc.pszText = caption;
    ListView_InsertColumn(state.list, column, &lvc);
  }
  ListView_SetItemCountEx(state.list, rows, 0);
}

// The history's floor: the month files' bytes read whole, their rows counted, a virtual list of that many rows.
void ShowHistoryRows(FloorState& state, HWND window) {
  CreateHistoryList(state, window, ReadHistoryRows(state, false));
}

// The history window opened in a running program: the rows are in memory, the window is made and shown (once
// made, shown again).
void OpenHistoryList(FloorState& state) {
  if (state.listWindow == nullptr) {
    state.listWindow = CreateWindowExW(0, L"QV590Floor", L"QV590 floor histopen list", WS_OVERLAPPEDWINDOW, 80, 80, 900,
                                       560, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(state.listWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    CreateHistoryList(state, state.listWindow, state.rows);
  }
  ShowWindow(state.listWindow, SW_SHOW);
  SetForegroundWindow(state.listWindow);
}

// A row's cells: its number.
void OnHistoryDispInfo(FloorState& state, NMLVDISPINFOW& info) {
  if ((info.item.mask & LVIF_TEXT) == 0 || info.item.cchTextMax <= 0) return;
  swprintf(state.rowText, 16, L"%d", info.item.iItem + 1);
  wcsncpy(info.item.pszText, state.rowText, static_cast<size_t>(info.item.cchTextMax - 1));
  info.item.pszText[info.item.cchTextMax - 1] = L'\0';
}

void RemoveTrayIcon(HWND window) {
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = window;
  icon.uID = 1;
  Shell_NotifyIconW(NIM_DELETE, &icon);
}

// The console's start-up calls to the library, in its order.
void StartConsoleDevice(FloorState& state, HWND window) {
  state.deviceOpen = QV590_InitDevice(window) != 0;
  QV590_GetDevice();
  QV590_SetDialOutStartTalkingTime(3);
  QV590_SetRingOffTime(7);
  QV590_SetLED(0, 1);
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<FloorState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kCellWrite: ApplyCellWrite(*state, wParam, lParam); return 0;
    case qv590::WM_DEVICE_EVENT: OnDeviceEvent(*state, wParam, lParam); return 0;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code == LVN_GETDISPINFOW)
        OnHistoryDispInfo(*state, *reinterpret_cast<NMLVDISPINFOW*>(lParam));
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kUrlEditId && HIWORD(wParam) == EN_CHANGE) WriteUrlDirectly(*state);
      return 0;
    case kOpenList: OpenHistoryList(*state); return 0;
    case kHideList:
      if (state->listWindow != nullptr) ShowWindow(state->listWindow, SW_HIDE);
      return 0;
    case WM_CLOSE:
      if (state != nullptr && window == state->listWindow) return ShowWindow(window, SW_HIDE), 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_DESTROY:
      if (state != nullptr && window == state->listWindow) return 0;
      if (state->urlEdit != nullptr) RemoveTrayIcon(window);
      if (state->deviceOpen) QV590_FreeDevice();
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

void PostBurst(HWND window, int count) {
  // The same cell writes as the box's flood: talk times 0 .. count-1 on the fourth row.
  for (int i = 0; i < count; ++i) {
    const WPARAM wParam = static_cast<WPARAM>(3 << 16 | 0xBB);
    while (!PostMessageW(window, kCellWrite, wParam, i)) Sleep(1);  // queue full: wait, never drop
  }
}

double NowMs() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

constexpr char kUrlBytes[] = "http://127.0.0.1/screen-pop?from=ringbook";

HANDLE CreateForWrite(const std::wstring& path, DWORD extraAccess) {
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | extraAccess,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

void WriteBytes(HANDLE file) {
  DWORD written = 0;
  WriteFile(file, kUrlBytes, sizeof kUrlBytes - 1, &written, nullptr);
}

bool RenameByHandle(HANDLE file, const std::wstring& target) {
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) != FALSE;
}

// The ways to save: 0 direct write over the file, 1 temporary + rename on its handle, 2 the same with a flush
// before the rename, 3 temporary + flush + MoveFileEx.
void SaveOneWay(int way, const std::wstring& path) {
  const std::wstring temporary = path + L".new";
  HANDLE file = CreateForWrite(way == 0 ? path : temporary, way == 0 ? 0 : DELETE);
  WriteBytes(file);
  if (way >= 2) FlushFileBuffers(file);
  if (way == 1 || way == 2) RenameByHandle(file, path);
  CloseHandle(file);
  if (way == 3) MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

int SaveCost(const std::wstring& folder, int rounds) {
  const std::wstring path = folder + L"\\url.usb";
  const char* names[] = {"direct write", "temporary + rename", "temporary + flush + rename",
                         "temporary + flush + MoveFileEx"};
  std::vector<double> times[4];
  for (int round = 0; round < rounds; ++round) {
    for (int way = 0; way < 4; ++way) {
      const double start = NowMs();
      SaveOneWay(way, path);
      times[way].push_back(NowMs() - start);
    }
  }
  for (int way = 0; way < 4; ++way) {
    std::sort(times[way].begin(), times[way].end());
    std::printf("savecost: %s median %.2f ms\n", names[way], times[way][times[way].size() / 2]);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"window";
  if (mode == L"savecost") return SaveCost(argc > 2 ? argv[2] : L".", argc > 3 ? _wtoi(argv[3]) : 100);
  if (mode == L"histask") {
    HWND running = FindWindowW(L"QV590Floor", L"QV590 floor histopen");
    return running != nullptr && PostMessageW(running, kOpenList, 0, 0) ? 0 : 1;
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = FloorProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = L"QV590Floor";
  RegisterClassW(&windowClass);

  FloorState state;
  constexpr auto kPlace = qv590::console::kForm1Place;
  const std::wstring caption = L"QV590 floor " + mode;
  HWND window =
      CreateWindowExW(0, windowClass.lpszClassName, caption.c_str(), WS_OVERLAPPEDWINDOW, kPlace.left, kPlace.top,
                      kPlace.width, kPlace.height, nullptr, nullptr, windowClass.hInstance, nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  if (argc > 2) state.folder = argv[2];
  if (mode == L"tray" || mode == L"edit") {
    StartLogger(state, window);
  } else if (mode == L"histlist") {
    ShowHistoryRows(state, window);
  } else if (mode == L"histopen") {
    state.rows = ReadHistoryRows(state, true);
  } else {
    state.list = CreateReportList(window);
    if (mode == L"window") StartConsoleDevice(state, window);
    if (mode == L"caller") {
      state.logsCalls = true;
      state.deviceOpen = QV590_InitDevice(window) != 0;
    }
  }
  if (mode != L"histopen") {  // that one waits, hidden, to be asked for its list
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }

  std::thread poster;
  if (mode == L"listview") {
    state.count = argc > 2 ? _wtoi(argv[2]) : 10000;
    QueryPerformanceCounter(&state.start);
    poster = std::thread(PostBurst, window, state.count);
  } else if (state.folder.empty()) {
    state.folder = L".";
  }

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (poster.joinable()) poster.join();
  return 0;
}
