#include "list_view.h"

#include <commctrl.h>

#include <string>

namespace win32 {

void ListViewSetExtendedStyle(HWND listView, DWORD style) {
  SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, style, style);
}

void ListViewAddColumn(HWND listView, int column, std::wstring_view caption, int width) {
  std::wstring text(caption);
  LVCOLUMNW entry{};
  entry.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  entry.pszText = text.data();
  entry.cx = width;
  entry.iSubItem = column;
  SendMessageW(listView, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&entry));
}

void ListViewAddRow(HWND listView, int row, std::wstring_view firstCell) {
  std::wstring text(firstCell);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = text.data();
  SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void ListViewSetCell(HWND listView, int row, int column, std::wstring_view text) {
  std::wstring cell(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = cell.data();
  SendMessageW(listView, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace win32
