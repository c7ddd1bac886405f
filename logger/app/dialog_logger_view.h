#pragma once
// The logger's fields as the dialog's text boxes, attached once when the dialog starts.
#include "logger/app/windows_headers.h"

#include <array>

#include "logger/core/logger_view.h"
#include "win32/controls.h"
#include "win32/window.h"

namespace qv590::logger {

class DialogLoggerView final : public LoggerView {
 public:
  // Attaches each field's text box of the dialog.
  void Attach(win32::Window& dialog);
  win32::Edit& Field(LoggerField field) { return fields_[static_cast<std::size_t>(field)]; }

  void SetFieldText(LoggerField field, const std::wstring& text) override;
  std::wstring FieldText(LoggerField field) const override;
  void EnableField(LoggerField field, bool enabled) override;

 private:
  const win32::Edit& Field(LoggerField field) const { return fields_[static_cast<std::size_t>(field)]; }

  std::array<win32::Edit, 5> fields_;  // in LoggerField order
};

}  // namespace qv590::logger
