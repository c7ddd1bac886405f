// The smallest program of the console's kind: a window with a four-row report list view, built with the same
// flags and runtime as the shipped programs. perf.sh prints the shipped files' sizes next to its size.
#include <windows.h>
#include <commctrl.h>

#include "console/app/form1_controls.h"

namespace {

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = BareProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = L"QV590Bare";
  RegisterClassW(&windowClass);
  constexpr auto kPlace = qv590::console::kForm1Place;
  HWND window = CreateWindowExW(0, L"QV590Bare", L"QV590 bare", WS_OVERLAPPEDWINDOW, kPlace.left, kPlace.top,
                                kPlace.width, kPlace.height, nullptr, nullptr, instance, nullptr);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 1, 1, 776, 121, window, nullptr,
                              instance, nullptr);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 90;
  column.pszText = const_cast<wchar_t*>(L"Line");
  ListView_InsertColumn(list, 0, &column);
  wchar_t text[] = L"Line1";
  for (int row = 0; row < 4; ++row) {
    text[4] = static_cast<wchar_t>(L'1' + row);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = text;
    ListView_InsertItem(list, &item);
  }
  ShowWindow(window, showCommand);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
