#pragma once
// The export of the call history for a spreadsheet or a CRM, one row per call, oldest first, and the command
// line that asks for one: Ringbook.exe /export FILE.csv [/missed] [/from YYYY-MM-DD] [/to YYYY-MM-DD].
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logger/history/call_history.h"

namespace qv590::history {

// The export's first row after the byte order mark.
inline constexpr std::string_view kExportHeader = "Date,Time,Desk,Line,Number,Name,Outcome,Talk seconds,Done by\r\n";

struct ExportFilter {
  bool missedNotDone = false;      // /missed: only the missed calls not marked done
  std::uint32_t fromDay = 0;       // YYYYMMDD, the first day exported
  std::uint32_t toDay = 99991231;  // YYYYMMDD, the last day exported
};

bool PassesFilter(const CallHistory& calls, const HistoryCall& call, const ExportFilter& filter);
// The shown calls that pass, oldest first.
std::vector<std::uint32_t> SelectCalls(const CallHistory& calls, const ExportFilter& filter);
// The file's bytes: UTF-8 with a byte order mark, CRLF, RFC 4180, a cell that starts like a formula written as
// text (a single quote before it, inside its quotes). Number empty for a call without caller ID; Outcome
// "answered", "missed" or empty; Talk seconds empty when not known; Done by only for a missed call.
std::string ExportCsv(const CallHistory& calls, const std::vector<std::uint32_t>& oldestFirst);

enum class StartCommand { Plain, History, Export, Bad };
struct StartRequest {
  StartCommand command = StartCommand::Plain;
  std::wstring file;  // Export: the file to write
  ExportFilter filter;
};
// The arguments after the program's name. /history alone shows the history; /export takes a file and then its
// switches in any order, each once (switches in any case). Anything else in an /export or /history command is
// Bad; a start with other arguments is Plain, as it always was.
StartRequest ParseStartArguments(const std::vector<std::wstring>& arguments);

}  // namespace qv590::history
