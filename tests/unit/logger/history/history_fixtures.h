#pragma once
// Rows of the call history for the tests, made in one line each.
#include <string>

#include "logger/history/history_row.h"

namespace qv590::history {

// A row of desk "front" on line 2 at 2026-12-15 14:30:<second> (or at the given minute and second).
inline HistoryRow Row(HistoryEvent event, std::string id, int second = 0, int minute = 30) {
  HistoryRow row;
  row.time = {2026, 12, 15, 14, minute, second};
  row.event = event;
  row.id = std::move(id);
  row.desk = "front";
  row.line = 2;
  return row;
}

inline HistoryRow CallRow(std::string id, std::string number, std::string name = {}, int second = 0, int minute = 30) {
  HistoryRow row = Row(HistoryEvent::Call, std::move(id), second, minute);
  row.number = std::move(number);
  row.name = std::move(name);
  return row;
}

inline HistoryRow EndedRow(std::string id, int talk, int second = 0) {
  HistoryRow row = Row(HistoryEvent::Ended, std::move(id), second);
  row.talkSeconds = talk;
  return row;
}

inline HistoryRow DoneRow(std::string id, std::string by, int second = 0) {
  HistoryRow row = Row(HistoryEvent::Done, std::move(id), second);
  row.by = std::move(by);
  return row;
}

}  // namespace qv590::history
