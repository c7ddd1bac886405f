/*
 * Chooses calls by day and missed mark, writes them as comma-separated text and reads the command
 * line that asks for it. ParseStartArguments fills an ExportFilter, SelectCalls applies it to the
 * calls in time order, and ExportCsv writes the indices it is given in the order given, neither
 * sorting nor filtering. The CSV is returned as bytes and no file is written here.
 */
#include "logger/history/history_export.h"

#include "base/decimal_text.h"
#include "logger/history/csv_cells.h"

namespace qv590::history {
namespace {

// Only the argument is lowered, so name has to be given in lower case. Characters outside A to Z
// are compared as they are.
bool SameSwitch(std::wstring_view argument, std::wstring_view name) {
  if (argument.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    wchar_t c = argument[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    if (c != name[i]) return false;
  }
  return true;
}

// "YYYY-MM-DD" of a real day as YYYYMMDD.
std::optional<std::uint32_t> DayOf(std::wstring_view text) {
  // The length is tested first, which keeps every index used below in range.
  if (text.size() != 10 || text[4] != L'-' || text[7] != L'-') return std::nullopt;
  int parts[3] = {};
  const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p)
    for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
      if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
      parts[p] = parts[p] * 10 + (text[i] - L'0');
    }
  // The time of day is zero so that IsRealTime judges the day alone: 2023-02-29 fails, while
  // 2024-02-29 passes and gives 20240229.
  LocalTime time{parts[0], parts[1], parts[2], 0, 0, 0};
  if (!IsRealTime(time)) return std::nullopt;
  return static_cast<std::uint32_t>(parts[0] * 10000 + parts[1] * 100 + parts[2]);
}

void AppendCell(std::string& out, std::string_view text) { AppendCsvCell(out, text, CellForm::Export); }

}  // namespace

bool PassesFilter(const CallHistory& calls, const HistoryCall& call, const ExportFilter& filter) {
  // The key's last six digits are hhmmss, so the division leaves the day: 20240305143000 gives
  // 20240305. Both ends of the filter's range are included.
  const auto day = static_cast<std::uint32_t>(call.when / 1000000);
  if (day < filter.fromDay || day > filter.toDay) return false;
  return !filter.missedNotDone || calls.IsMissedNotDone(call);
}

std::vector<std::uint32_t> SelectCalls(const CallHistory& calls, const ExportFilter& filter) {
  std::vector<std::uint32_t> selected;
  for (const std::uint32_t index : calls.InTimeOrder())
    if (PassesFilter(calls, calls.Call(index), filter)) selected.push_back(index);
  return selected;
}

std::string ExportCsv(const CallHistory& calls, const std::vector<std::uint32_t>& oldestFirst) {
  std::string out = "\xEF\xBB\xBF";
  out += kExportHeader;
  for (const std::uint32_t index : oldestFirst) {
    const HistoryCall& call = calls.Call(index);
    const LocalTime time = TimeOfKey(call.when);
    AppendCell(out, DateText(time));
    out += ',';
    AppendCell(out, TimeText(time));
    out += ',';
    AppendCell(out, calls.Desk(call));
    out += ',';
    AppendDecimal(out, call.line) += ',';
    AppendCell(out, calls.Text(call.number));
    out += ',';
    AppendCell(out, calls.Text(call.name));
    out += ',';
    AppendCell(out, OutcomeText(call.outcome));
    out += ',';
    // A talk time of 0 is written as 0; only a negative one leaves the cell empty.
    if (call.talkSeconds >= 0) AppendDecimal(out, call.talkSeconds);
    out += ',';
    AppendCell(out, calls.DoneBy(call));
    out += "\r\n";
  }
  return out;
}

StartRequest ParseStartArguments(const std::vector<std::wstring>& arguments) {
  StartRequest request;
  if (arguments.empty()) return request;
  if (SameSwitch(arguments[0], L"/history")) {
    request.command = arguments.size() == 1 ? StartCommand::History : StartCommand::Bad;
    return request;
  }
  if (!SameSwitch(arguments[0], L"/export")) return request;
  // Bad stands until every argument has been accepted, so each early return below reports a bad
  // command. The file and filter may then be partly filled.
  request.command = StartCommand::Bad;
  if (arguments.size() < 2 || arguments[1].empty() || arguments[1][0] == L'/') return request;
  request.file = arguments[1];
  bool missed = false, from = false, to = false;
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    // A repeated switch fails on its flag, matches nothing below either and so ends as Bad.
    if (SameSwitch(argument, L"/missed") && !missed) {
      missed = true;
      request.filter.missedNotDone = true;
      continue;
    }
    const bool isFrom = SameSwitch(argument, L"/from") && !from, isTo = SameSwitch(argument, L"/to") && !to;
    if ((!isFrom && !isTo) || i + 1 >= arguments.size()) return request;
    // Steps over the date as well; the check above made sure that an argument follows.
    const std::optional<std::uint32_t> day = DayOf(arguments[++i]);
    if (!day) return request;
    (isFrom ? from : to) = true;
    (isFrom ? request.filter.fromDay : request.filter.toDay) = *day;
  }
  if (request.filter.fromDay > request.filter.toDay) return request;
  request.command = StartCommand::Export;
  return request;
}

}  // namespace qv590::history
