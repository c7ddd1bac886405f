#pragma once
// One Ringbook per program folder. Two from the same folder would share its files (the outbox, the log files'
// names) and its desk name on the broker, each undoing the other's work: a second start finds the running one,
// shows its window and ends before it touches anything.
#include "logger/app/windows_headers.h"

namespace qv590::logger {

class SingleInstance {
 public:
  SingleInstance();
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this is the folder's only Ringbook (or its folder cannot be told): it goes on. False when another
  // one runs from the same folder.
  bool Claim();
  // Brings the running one's window back (restored, to the front), waiting a few seconds for it to appear
  // when that one is only starting.
  void ShowRunning() const;
  // Has the running one show its window "Call history" (its dialog, when its history is off), waiting as
  // ShowRunning does.
  void ShowRunningHistory() const;
  // The running one marks its dialog with this window property, so that a second start finds it; empty when
  // the folder is not known.
  const wchar_t* MarkName() const { return mark_; }

 private:
  // Posts the message to the running one's dialog, once it is found.
  void PostToRunning(UINT message, WPARAM wParam, LPARAM lParam) const;

  wchar_t mark_[32] = {};  // "Ringbook-<hash of the folder>"
  HANDLE mutex_ = nullptr;
};

}  // namespace qv590::logger
