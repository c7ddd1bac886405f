#pragma once
// Dialog: a Window made by the dialog manager from a dialog template (class "#32770"). Once the dialog exists it
// is subclassed, so its messages go through Window's one procedure like any other window's; what OnMessage
// leaves unhandled goes on to the dialog manager's own procedure (Tab, default buttons, WM_CLOSE as IDCANCEL).
#include "win32/window.h"

namespace qv590::win32 {

class Dialog : public Window {
 public:
  // Runs the dialog modally and returns EndDialog's result (-1: it could not be created). WM_INITDIALOG is
  // the first message OnMessage sees.
  INT_PTR DoModal(HINSTANCE instance, int templateId);

 protected:
  Dialog() = default;

 private:
  // The dialog manager's procedure for this dialog: it only binds the object at WM_INITDIALOG. From then on it
  // is called as the default of every message left unhandled, and lets the dialog manager do its own.
  static INT_PTR CALLBACK BindingProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace qv590::win32
