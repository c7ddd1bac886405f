#pragma once
// The logger's fields in memory. Like the dialog, a change of the OpenUrl text notifies a listener.
#include <functional>
#include <map>
#include <string>

#include "logger/core/logger_view.h"

namespace qv590::testing {

class FakeLoggerView : public logger::LoggerView {
 public:
  void SetFieldText(logger::LoggerField field, const std::wstring& text) override {
    texts[field] = text;
    if (field == logger::LoggerField::OpenUrl && onUrlChanged) onUrlChanged(text);
  }
  std::wstring FieldText(logger::LoggerField field) const override {
    const auto found = texts.find(field);
    return found == texts.end() ? std::wstring() : found->second;
  }
  void EnableField(logger::LoggerField field, bool isEnabled) override { enabled[field] = isEnabled; }

  std::map<logger::LoggerField, std::wstring> texts;
  std::map<logger::LoggerField, bool> enabled;
  std::function<void(const std::wstring&)> onUrlChanged;
};

}  // namespace qv590::testing
