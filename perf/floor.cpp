// Bare Win32 programs that do the least the platform allows for what the console and the logger do.
// They are the floors the performance figures are measured against.
//   floor.exe listview COUNT   a report list view applying COUNT cell writes posted from another thread;
//                              prints the time from the first post until the last write was applied
//   floor.exe window           a window with a four-row report list view, then idles (start-up floor)
//   floor.exe caller FOLDER    on each WM_APP: writes a call file into FOLDER and opens an address
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>

namespace {

constexpr UINT kCellWrite = WM_APP + 1;
constexpr int kRows = 4;
constexpr int kColumns = 9;

struct FloorState {
  HWND list = nullptr;
  int count = 0;
  int applied = 0;
  LARGE_INTEGER start{};
  std::wstring folder;
  int calls = 0;
};

HWND CreateReportList(HWND parent) {
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                              1, 1, 776, 121, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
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
    const double ms = 1000.0 * static_cast<double>(end.QuadPart - state.start.QuadPart) /
                      static_cast<double>(frequency.QuadPart);
    std::printf("applied %d cell writes in %.1f ms\n", state.count, ms);
    std::fflush(stdout);
    PostQuitMessage(0);
  }
}

void WriteCallAndOpen(FloorState& state) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t path[MAX_PATH];
  swprintf(path, MAX_PATH, L"%ls\\call-01-%02d-%02d-%04d%02d(%d)SS.txt", state.folder.c_str(), now.wMonth,
           now.wDay, now.wYear, now.wHour + now.wMinute + now.wSecond, state.calls);
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, "Line:01|call:5551234", 20, &written, nullptr);
    CloseHandle(file);
  }
  wchar_t address[512];
  swprintf(address, 512, L"http://127.0.0.1/floor?tel=5551234&line=1&calldate=%04d%02d%02d%02d%02d%02d&n=%d",
           now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, state.calls);
  ShellExecuteW(nullptr, L"open", address, address, nullptr, SW_SHOWNORMAL);
  ++state.calls;
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<FloorState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kCellWrite: ApplyCellWrite(*state, wParam, lParam); return 0;
    case WM_APP: WriteCallAndOpen(*state); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"window";
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = FloorProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = L"QV590Floor";
  RegisterClassW(&windowClass);

  FloorState state;
  const std::wstring caption = L"QV590 floor " + mode;
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                227, 190, 823, 546, nullptr, nullptr, windowClass.hInstance, nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  state.list = CreateReportList(window);

  std::thread poster;
  if (mode == L"listview") {
    state.count = argc > 2 ? _wtoi(argv[2]) : 10000;
    QueryPerformanceCounter(&state.start);
    poster = std::thread(PostBurst, window, state.count);
  } else if (mode == L"caller") {
    state.folder = argc > 2 ? argv[2] : L".";
  }

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (poster.joinable()) poster.join();
  return 0;
}
