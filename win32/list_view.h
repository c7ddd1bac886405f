#pragma once
// A report-style list view (SysListView32), driven through its messages.
#include <windows.h>

#include <string_view>

namespace win32 {

void ListViewSetExtendedStyle(HWND listView, DWORD style);
void ListViewAddColumn(HWND listView, int column, std::wstring_view caption, int width);
void ListViewAddRow(HWND listView, int row, std::wstring_view firstCell);
void ListViewSetCell(HWND listView, int row, int column, std::wstring_view text);

}  // namespace win32
