#pragma once
// The one place the call history meets the logger's own types: the logger's listener, turning each logged
// call and each event of a line into what the call tracker takes.
#include <cstdint>
#include <string>

#include "logger/core/call_listener.h"
#include "logger/core/caller_logger.h"
#include "logger/history/call_tracker.h"

namespace qv590::history {

class HistoryListener final : public logger::CallListener {
 public:
  // logger: asked for its next call counter (CallerLogger::CallCounter) at each event.
  HistoryListener(logger::LoggerPlatform& platform, CallTracker& tracker, const logger::CallerLogger& logger)
      : platform_(platform), tracker_(tracker), logger_(logger) {}

  void SetDesk(std::string desk);
  void OnCallLogged(const logger::CallRecord& call) override;
  void OnBoxStateChanged(bool) override {}
  void OnLineEvent(int lineNumber, int code, std::int32_t data) override;

 private:
  logger::LoggerPlatform& platform_;
  CallTracker& tracker_;
  const logger::CallerLogger& logger_;
};

}  // namespace qv590::history
