#pragma once
// A report-style list view (SysListView32), wrapped under its messages' own names. Text is passed through: the
// list view copies it, so no buffer of ours needs to outlive a call.
#include <windows.h>
#include <commctrl.h>

#include "win32/controls.h"

namespace qv590::win32 {

class ListView final : public Control {
 public:
  using Control::Control;
  void SetExtendedListViewStyle(DWORD style) const {
    SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, style, static_cast<LPARAM>(style));
  }
  int InsertColumn(int column, const wchar_t* caption, int width) const;
  int InsertItem(int item, const wchar_t* text) const;
  BOOL SetItemText(int item, int subItem, const wchar_t* text) const;
};

}  // namespace qv590::win32
