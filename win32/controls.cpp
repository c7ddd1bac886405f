/*
 * Fetches a control's text and turns notification codes into handler calls. A code without a
 * matching handler returns false, so the caller can tell it was not taken.
 */
#include "win32/controls.h"

namespace qv590::win32 {
namespace {

// Calls handler if there is one; true when it ran.
bool Run(const Callback& handler) {
  if (!handler) return false;
  handler();
  return true;
}

}  // namespace

std::wstring Control::GetWindowText() const {
  const int length = GetWindowTextLength();
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowText(text.data(), length + 1);
  // The reported length may exceed the real one, so the string shrinks to what was copied, or to
  // empty on failure.
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

bool Control::OnCommand(int) { return false; }

bool Control::OnNotify(const NMHDR&, LRESULT&) { return false; }

bool Button::OnCommand(int notification) { return notification == BN_CLICKED && Run(onClick); }

bool Edit::OnCommand(int notification) { return notification == EN_CHANGE && Run(onTextChanged); }

bool ComboBox::OnCommand(int notification) {
  if (notification == CBN_SELCHANGE) return Run(onSelChange);
  if (notification == CBN_EDITCHANGE) return Run(onTextChanged);
  return false;
}

}  // namespace qv590::win32
