/*
 * Passes the logger's events on to the call tracker in the form it takes: a logged call as a
 * CallerIdArrival, a line event with the current time and the logger's call counter added. Calls
 * marked fromElsewhere stop here.
 */
#include "logger/history/history_listener.h"

#include "base/utf8.h"

namespace qv590::history {

void HistoryListener::SetDesk(std::string desk) { tracker_.SetDesk(std::move(desk)); }

void HistoryListener::OnCallLogged(const logger::CallRecord& call) {
  if (call.fromElsewhere) return;  // another desk's call: that desk tells what became of it
  CallerIdArrival arrival;
  arrival.line = call.lineNumber;
  arrival.number = call.numberUtf8;
  arrival.name = call.name;
  arrival.time = call.time;
  arrival.id = call.id;
  arrival.page = Utf8FromWide(call.address);
  tracker_.OnCallerId(arrival);
}

void HistoryListener::OnLineEvent(int lineNumber, int code, std::int32_t data) {
  tracker_.OnLineEvent(lineNumber, code, data, platform_.Now(), logger_.CallCounter());
}

}  // namespace qv590::history
