#pragma once
// The logger's fields in memory. Like the dialog, a change of the OpenUrl text notifies a listener.
#include <functional>
#include <map>
#include <string>

#include "logger/logger_view.h"

namespace qv590::testing {

class FakeLoggerView : public LoggerView {
 public:
  void SetFieldText(LoggerField field, const std::wstring& text) override {
    texts[field] = text;
    if (field == LoggerField::OpenUrl && onUrlChanged) onUrlChanged(text);
  }
  std::wstring FieldText(LoggerField field) const override {
    const auto found = texts.find(field);
    return found == texts.end() ? std::wstring() : found->second;
  }
  void EnableField(LoggerField field, bool isEnabled) override { enabled[field] = isEnabled; }

  std::map<LoggerField, std::wstring> texts;
  std::map<LoggerField, bool> enabled;
  std::function<void(const std::wstring&)> onUrlChanged;
};

}  // namespace qv590::testing
