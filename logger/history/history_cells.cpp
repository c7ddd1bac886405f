/*
 * Turns one call into the text of a list cell, chosen by column. TimeOfKey splits the call's
 * stored time key back into its fields, which DateText and TimeText then spell out.
 */
#include "logger/history/history_cells.h"

#include "base/decimal_text.h"

namespace qv590::history {

std::string TalkText(int seconds) {
  std::string text;
  // A negative count means the talk time is not known. 75 seconds give 75 / 60 = 1 and 75 % 60 =
  // 15, so "1:15".
  if (seconds < 0) return text;
  AppendDecimal(text, seconds / 60) += ':';
  AppendDecimal(text, seconds % 60, 2);
  return text;
}

std::string CellText(const CallHistory& calls, std::uint32_t index, HistoryColumn column) {
  const HistoryCall& call = calls.Call(index);
  switch (column) {
    case HistoryColumn::DateTime: {
      const LocalTime time = TimeOfKey(call.when);
      return DateText(time) + " " + TimeText(time);
    }
    case HistoryColumn::Line: {
      std::string text;
      AppendDecimal(text, call.line);
      return text;
    }
    case HistoryColumn::Desk: return std::string(calls.Desk(call));
    case HistoryColumn::Number: {
      const std::string_view number = calls.Text(call.number);
      // Only the shown text says Unknown; the call itself keeps an empty number.
      return number.empty() ? std::string("Unknown") : std::string(number);
    }
    case HistoryColumn::Name: return std::string(calls.Text(call.name));
    case HistoryColumn::Outcome: return std::string(OutcomeText(call.outcome));
    case HistoryColumn::Talk: return TalkText(call.talkSeconds);
    case HistoryColumn::DoneBy: return std::string(calls.DoneBy(call));
  }
  return {};
}

}  // namespace qv590::history
