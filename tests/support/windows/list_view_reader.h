#pragma once
// Reading a report-style list view in another process: its cell texts live in that process's memory, so the
// request goes through a buffer allocated there.
#include <windows.h>

#include <string>

namespace qv590::testing {

int ListViewRowCount(HWND listView);
int ListViewColumnCount(HWND listView);
std::wstring ListViewCell(HWND listView, int row, int column);

struct ListViewColumnInfo {
  std::wstring caption;
  int width;
};
ListViewColumnInfo ListViewColumn(HWND listView, int column);

// Selects the row alone (every other row unselected), as a click on it does; false when the request failed.
bool SelectListViewRow(HWND listView, int row);

}  // namespace qv590::testing
