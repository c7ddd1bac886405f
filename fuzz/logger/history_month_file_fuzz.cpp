// Any bytes as a month file of the call history. Every row read writes back as a line that reads as the same
// row; folding the rows keeps the history's own promises (each shown call found by its id, in time order).
#include <cstdint>
#include <string>

#include "fuzz/require.h"
#include "logger/history/call_history.h"
#include "logger/history/history_row.h"

namespace {

using namespace qv590::history;
using qv590::testing::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CallHistory calls;
  const MonthFileReading reading = ReadMonthFile(bytes, [&](const HistoryRow& row) {
    const std::string line = FormatHistoryRow(row);
    const std::optional<HistoryRow> back = ParseHistoryRow(std::string_view(line).substr(0, line.size() - 2));
    Require(back && FormatHistoryRow(*back) == line);
    calls.Fold(row);
  });
  Require(reading.rows + reading.skipped <= size);
  std::uint64_t last = 0;
  for (const std::uint32_t index : calls.InTimeOrder()) {
    const HistoryCall& call = calls.Call(index);
    Require(call.when >= last);
    last = call.when;
    Require(calls.Find(calls.Text(call.id)) == index);
  }
  return 0;
}
