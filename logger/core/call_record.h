#pragma once
// One call as the logger takes it, built once where it is taken: every form of it that the fields, the log
// file, the address, the notice and each listener need, so that none of them converts or formats it again.
#include <optional>
#include <string>

#include "logger/core/logger_platform.h"

namespace qv590::logger {

struct CallRecord {
  int lineNumber = 0;                   // 1-4
  LocalTime time{};                     // the call's one clock reading
  std::optional<int> utcOffsetMinutes;  // how far that clock was ahead of UTC; nullopt: not known
  int counter = 0;                      // the callCounter value its log file carries
  std::wstring number;                  // as shown in field 1000
  std::string numberUtf8;               // the same in UTF-8: messages, templates, the phonebook
  std::string numberCodePage;           // the same in the system code page: the log record
  std::string calldate;                 // YYYYMMDDhhmmss: the address and every message
  std::string id;                       // <desk>-<calldate>-<line>-<counter>: names the call on every desk
  std::string logFile;                  // the log file's name as field 1003 shows it; empty when none was written
  std::string name;                     // UTF-8, from this desk's phonebook or the call's message; empty: not known
  std::wstring address;                 // the address its page opened at; empty when none opened
  bool fromElsewhere = false;           // a call another desk published, not one of this desk's box

  // The number's bytes that the plain address percent-encodes: the code page's for a call of the box, as it
  // always was, and UTF-8 for a call from another desk, as it travelled.
  const std::string& AddressBytes() const { return fromElsewhere ? numberUtf8 : numberCodePage; }
};

}  // namespace qv590::logger
