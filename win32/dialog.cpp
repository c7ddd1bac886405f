#include "win32/dialog.h"

namespace qv590::win32 {

INT_PTR Dialog::DoModal(HINSTANCE instance, int templateId) {
  return DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId), nullptr, &Dialog::BindingProcedure,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK Dialog::BindingProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG || GetWindowLongPtrW(dialog, GWLP_USERDATA) != 0) return FALSE;
  auto* self = reinterpret_cast<Dialog*>(lParam);
  self->Subclass(dialog);
  // Its result is the dialog procedure's own for this message: TRUE lets the dialog manager set the focus.
  return static_cast<INT_PTR>(self->Receive(message, wParam, lParam));
}

}  // namespace qv590::win32
