#pragma once
// The logger dialog's fields as the portable code sees them; the window implements it over its controls.
#include <string>

namespace qv590::logger {

// The window decides which control shows which field.
enum class LoggerField { CallerId, LineId, CallDateTime, LogFile, OpenUrl };

class LoggerView {
 public:
  virtual ~LoggerView() = default;

  virtual void SetFieldText(LoggerField field, const std::wstring& text) = 0;
  virtual std::wstring FieldText(LoggerField field) const = 0;
  virtual void EnableField(LoggerField field, bool enabled) = 0;  // used for OpenUrl
};

}  // namespace qv590::logger
