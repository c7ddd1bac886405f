#pragma once
// What each column of the history window's list shows for a call, as a user reads it. Data model only: the
// captions and widths live with the window.
#include <cstdint>
#include <string>

#include "logger/history/call_history.h"

namespace qv590::history {

enum class HistoryColumn { DateTime, Line, Desk, Number, Name, Outcome, Talk, DoneBy };
inline constexpr int kHistoryColumns = 8;

// "m:ss" (0:00, 1:15, 60:00); empty for an unknown talk time.
std::string TalkText(int seconds);
// The cell's text (UTF-8): "YYYY-MM-DD hh:mm:ss", "2", the desk, the number or "Unknown", the name, "answered"
// or "missed" or empty, the talk time, the desk that marked a missed call done.
std::string CellText(const CallHistory& calls, std::uint32_t call, HistoryColumn column);

}  // namespace qv590::history
