#pragma once
// What the logger may learn about a caller besides the number, and the notice it gives of a call. Both are
// off unless Ringbook is configured for them: without a directory a call has no name, without a notifier no
// notice is given.
#include <string>
#include <string_view>

namespace qv590::logger {

class CallDirectory {
 public:
  virtual ~CallDirectory() = default;
  // The caller's name (UTF-8) for a number as received (UTF-8), or empty when it is not known.
  virtual std::string NameFor(std::string_view number) = 0;
  // The number in international form ("+442079460018"), or empty when it cannot be formed.
  virtual std::string E164For(std::string_view number) = 0;
};

class CallNotifier {
 public:
  virtual ~CallNotifier() = default;
  virtual void ShowCallNotice(const std::wstring& title, const std::wstring& text) = 0;
};

}  // namespace qv590::logger
