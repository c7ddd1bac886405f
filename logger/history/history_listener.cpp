#include "logger/history/history_listener.h"

#include "base/utf8.h"
#include "logger/core/call_texts.h"

namespace qv590::history {

void HistoryListener::SetDesk(std::string desk) {
  tracker_.SetDesk(desk);
  desk_ = std::move(desk);
}

void HistoryListener::OnCallLogged(const logger::LoggedCall& call) {
  CallerIdArrival arrival;
  arrival.line = call.lineNumber;
  arrival.number = Utf8FromWide(call.number);
  arrival.name = call.name;
  arrival.time = call.time;
  std::string calldate;
  logger::AppendCallDate(calldate, call.time);
  arrival.id = logger::CallId(desk_, calldate, call.lineNumber, call.counter);
  arrival.page = Utf8FromWide(call.address);
  tracker_.OnCallerId(arrival);
}

void HistoryListener::OnLineEvent(int lineNumber, int code, std::int32_t data) {
  tracker_.OnLineEvent(lineNumber, code, data, platform_.Now(), counter_());
}

}  // namespace qv590::history
