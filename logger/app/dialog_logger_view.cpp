#include "dialog_logger_view.h"

namespace ringbook {

HWND DialogLoggerView::Control(qv590::LoggerField field) const { return GetDlgItem(dialog_, static_cast<int>(field)); }

void DialogLoggerView::SetFieldText(qv590::LoggerField field, const std::wstring& text) {
  SetWindowTextW(Control(field), text.c_str());
}

std::wstring DialogLoggerView::FieldText(qv590::LoggerField field) const {
  const HWND control = Control(field);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  const int copied = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

void DialogLoggerView::EnableField(qv590::LoggerField field, bool enabled) {
  EnableWindow(Control(field), enabled ? TRUE : FALSE);
}

}  // namespace ringbook
