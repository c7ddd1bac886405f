#include "win32/list_view.h"

namespace qv590::win32 {

// The records name the text LPWSTR because the same records also read text back; these messages only read it.

int ListView::InsertColumn(int column, const wchar_t* caption, int width) const {
  LVCOLUMNW entry{};
  entry.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  entry.pszText = const_cast<wchar_t*>(caption);
  entry.cx = width;
  entry.iSubItem = column;
  return static_cast<int>(
      SendMessageW(Handle(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&entry)));
}

int ListView::InsertItem(int item, const wchar_t* text) const {
  LVITEMW entry{};
  entry.mask = LVIF_TEXT;
  entry.iItem = item;
  entry.pszText = const_cast<wchar_t*>(text);
  return static_cast<int>(SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry)));
}

BOOL ListView::SetItemText(int item, int subItem, const wchar_t* text) const {
  LVITEMW entry{};
  entry.iSubItem = subItem;
  entry.pszText = const_cast<wchar_t*>(text);
  return static_cast<BOOL>(
      SendMessageW(Handle(), LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&entry)));
}

}  // namespace qv590::win32
