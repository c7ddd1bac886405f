#pragma once
// The logger's fields as the dialog's edit controls 1000-1004.
#include "win32_api.h"

#include "logger/logger_view.h"

namespace ringbook {

class DialogLoggerView final : public qv590::LoggerView {
 public:
  void Attach(HWND dialog) { dialog_ = dialog; }

  void SetFieldText(qv590::LoggerField field, const std::wstring& text) override;
  std::wstring FieldText(qv590::LoggerField field) const override;
  void EnableField(qv590::LoggerField field, bool enabled) override;

 private:
  HWND Control(qv590::LoggerField field) const;

  HWND dialog_ = nullptr;
};

}  // namespace ringbook
