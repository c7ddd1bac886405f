#pragma once
// Ringbook's call history: on whenever ringbook.ini exists beside the program (off with [history] keep=0).
// Loads the month files at start, hears every call of the box through the logger and writes its rows as they
// happen (flushed to the disk off the call's path: a timer of the dialog hands the flush to a worker thread), deletes
// the expired months at each change of month, and shows the window "Call history". Off, it does nothing at all and
// makes no folder.
#include "logger/app/windows_headers.h"

#include <memory>
#include <optional>

#include "logger/app/history_setup.h"
#include "logger/app/history_window.h"
#include "logger/app/mqtt_desk.h"
#include "logger/app/win32_history_folder.h"
#include "logger/core/caller_logger.h"
#include "logger/history/call_tracker.h"
#include "logger/history/history_listener.h"
#include "logger/history/history_store.h"
#include "logger/history/recent_calls.h"

namespace qv590::logger {

// Posted to the dialog by a second start with /history.
inline constexpr UINT WM_SHOW_HISTORY = WM_APP + 120;
inline constexpr UINT_PTR kHistoryFlushTimerId = 120;
inline constexpr UINT_PTR kHistoryMonthTimerId = 121;

class HistoryDesk final : public history::RowSink, public HistoryWindowHost, public OfficeHistory {
 public:
  HistoryDesk(LoggerPlatform& platform, CallerLogger& logger);
  ~HistoryDesk() override;
  HistoryDesk(const HistoryDesk&) = delete;
  HistoryDesk& operator=(const HistoryDesk&) = delete;

  // With the settings read at start; off, it does nothing.
  void Start(HINSTANCE instance, HWND dialog, const SettingsFile& file);
  bool On() const { return store_ != nullptr; }
  // What the logger tells of its calls; null while the history is off.
  CallListener* Listener() const { return listener_.get(); }
  // Where this desk's outcomes and done marks are published; null for nowhere.
  void SetLink(DeskLink* link);
  void ShowWindow();
  // A timer of the dialog; false when it is not one of the history's.
  bool OnTimer(UINT_PTR id);
  // Flushes what was written and keeps the window's place.
  void Stop();

  void OnHistoryRow(const history::HistoryRow& row) override;
  void MarkDone(const std::vector<std::uint32_t>& calls) override;
  void OpenPage(std::uint32_t call) override;
  void OnHidden(const history::WindowPlace& place) override;

  // Another desk's call, outcome or done mark. An outcome counts only for a call of that desk the history holds,
  // a done mark only for such a call that was missed and is not done yet.
  void OnCallFromElsewhere(const CallRecord& record, const ReceivedCall& received) override;
  void OnOutcomeFromElsewhere(const OutcomeMessage& message) override;
  void OnDoneFromElsewhere(const DoneMessage& message) override;
  // One of another desk's recent calls: what the history does not know of it yet.
  void OnRecentFromElsewhere(const RecentMessage& message) override;

 private:
  void ArmMonthTimer();
  void Fold(const history::CallHistory::Change& change);
  // This desk's missed calls not done, for the other desks and a hub.
  void PublishMissedCount();
  // A slot of this desk's recent calls, as it stands now.
  void PublishRecent(int slot);
  // The row of one of the history's calls, with its number and name, at the time given.
  history::HistoryRow RowOf(std::uint32_t call, history::HistoryEvent event, const LocalTime& time) const;

  LoggerPlatform& platform_;
  CallerLogger& logger_;
  HINSTANCE instance_ = nullptr;
  HWND dialog_ = nullptr;
  std::optional<HistorySetup> setup_;
  std::unique_ptr<Win32HistoryFolder> folder_;
  std::unique_ptr<history::HistoryStore> store_;
  history::CallTracker tracker_{*this};
  history::RecentCalls recent_;
  std::unique_ptr<history::HistoryListener> listener_;
  std::unique_ptr<HistoryWindow> window_;
  DeskLink* link_ = nullptr;
  int month_ = 0;  // MonthNumber of the last prune
  bool stopped_ = false;
};

}  // namespace qv590::logger
