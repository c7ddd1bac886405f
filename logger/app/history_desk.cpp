/*
 * Turns call events from this box and from other desks into history rows, records them in one
 * store, and passes each change on to the window and the desk link. Start builds the parts, and a
 * null store_ afterwards means that the history is off. Events meet in Fold, which takes the
 * change that the store returns and publishes what it alters. Two dialog timers do the work that
 * is not tied to a call: one flushes appended rows, the other looks for a new month.
 */
#include "logger/app/history_desk.h"

#include <algorithm>

#include "base/utf8.h"
#include "logger/core/call_texts.h"
#include "logger/desk/call_message.h"
#include "logger/history/history_cells.h"
#include "logger/history/history_months.h"

namespace qv590::logger {

HistoryDesk::HistoryDesk(LoggerPlatform& platform, CallerLogger& logger) : platform_(platform), logger_(logger) {}

HistoryDesk::~HistoryDesk() = default;

// The order counts: the store works on the folder, recent_ is filled from the calls the store has
// loaded, and the window is built on those same calls. With no setup it returns before any of them
// exists.
void HistoryDesk::Start(HINSTANCE instance, HWND dialog, const SettingsFile& file) {
  instance_ = instance;
  dialog_ = dialog;
  setup_ = HistorySetupOf(file);
  if (!setup_) return;
  folder_ = std::make_unique<Win32HistoryFolder>(setup_->folder);
  // Written at once, on the disk soon: the flush waits for nothing the call needs.
  folder_->onAppended = [this] {
    // Setting a timer id that is already running restarts it, so rows written in a quick burst
    // share one flush. If no timer can be had, the flush is asked for at once.
    if (SetTimer(dialog_, kHistoryFlushTimerId, USER_TIMER_MINIMUM, nullptr) == 0) folder_->FlushAppended();
  };
  store_ = std::make_unique<history::HistoryStore>(*folder_, setup_->settings.months);
  const LocalTime now = platform_.Now();
  store_->Load(now);
  month_ = history::MonthNumber(now);
  recent_.Load(store_->Calls(), setup_->desk);
  listener_ = std::make_unique<history::HistoryListener>(platform_, tracker_, logger_);
  listener_->SetDesk(setup_->desk);
  window_ = std::make_unique<HistoryWindow>(store_->Calls(), *this);
  window_->SetSkipped(store_->Skipped());
  ArmMonthTimer();
}

void HistoryDesk::ArmMonthTimer() {
  // At the first second of the next month (a timer waits at most about 24 days: then it looks again).
  const std::int64_t seconds = std::min<std::int64_t>(history::SecondsToNextMonth(platform_.Now()) + 1, 20 * 86400);
  // The cap of 20 days is 1,728,000,000 ms, which fits the timer's range. With 30 days left, the
  // timer fires after 20, finds the same month and is armed again for the rest.
  SetTimer(dialog_, kHistoryMonthTimerId, static_cast<UINT>(seconds * 1000), nullptr);
}

void HistoryDesk::ShowWindow() {
  if (window_ == nullptr) return;
  window_->Show(instance_, setup_->settings.place);
}

bool HistoryDesk::OnTimer(UINT_PTR id) {
  if (id == kHistoryFlushTimerId) {
    // A window timer repeats until it is killed; this one is meant to fire once for each burst of
    // rows.
    KillTimer(dialog_, kHistoryFlushTimerId);
    if (folder_ != nullptr) folder_->FlushAppended();
    return true;
  }
  if (id != kHistoryMonthTimerId) return false;
  if (store_ == nullptr) return true;
  const LocalTime now = platform_.Now();
  // The month is compared because the timer may also fire in the middle of one, after the 20-day
  // cap. Only a real change reloads the recent calls and prunes.
  if (history::MonthNumber(now) != month_) {
    month_ = history::MonthNumber(now);
    recent_.Load(store_->Calls(), setup_->desk);
    store_->Prune(now);
  }
  ArmMonthTimer();
  return true;
}

// Runs its work once, however often it is called. The timers go first, so that no flush is asked
// of a folder already closed.
void HistoryDesk::Stop() {
  if (stopped_ || store_ == nullptr) return;
  stopped_ = true;
  KillTimer(dialog_, kHistoryFlushTimerId);
  KillTimer(dialog_, kHistoryMonthTimerId);
  folder_->Close();  // on the disk before the program ends
  // A window still on screen has not reported its place by being hidden, so it is saved here
  // through the same path.
  if (window_ != nullptr && window_->Shown())
    if (const std::optional<history::WindowPlace> place = window_->Place()) OnHidden(*place);
}

// The window hears of every change, even one that names no call; the link hears only of those that
// do. The missed count goes out each time, a recent slot only when the change touched one.
void HistoryDesk::Fold(const history::CallHistory::Change& change) {
  if (window_ != nullptr) window_->OnFolded(change);
  if (change.call == history::CallHistory::kNone) return;
  PublishMissedCount();
  if (const std::optional<int> slot = recent_.OnFolded(store_->Calls(), setup_->desk, change)) PublishRecent(*slot);
}

// A new link is sent the whole current state, as it heard none of the earlier changes. With null,
// both publishers return at once.
void HistoryDesk::SetLink(DeskLink* link) {
  link_ = link;
  PublishMissedCount();
  for (int slot = 0; slot < history::kRecentSlotCount; ++slot) PublishRecent(slot);
}

// Counted afresh from the history each time, so there is no running total to keep in step with
// marks and pruning.
void HistoryDesk::PublishMissedCount() {
  if (link_ == nullptr || store_ == nullptr) return;
  const history::CallHistory& calls = store_->Calls();
  int count = 0;
  for (const std::uint32_t index : calls.InTimeOrder()) {
    const history::HistoryCall& call = calls.Call(index);
    if (calls.IsMissedNotDone(call) && calls.Desk(call) == setup_->desk) ++count;
  }
  link_->PublishMissedCount(count);
}

namespace {

std::string CallDate(const LocalTime& time) {
  std::string text;
  AppendCallDate(text, time);
  return text;
}

}  // namespace

void HistoryDesk::PublishRecent(int slot) {
  if (link_ == nullptr || store_ == nullptr || recent_.CallIn(slot) == history::CallHistory::kNone) return;
  const history::CallHistory& calls = store_->Calls();
  const history::HistoryCall& call = calls.Call(recent_.CallIn(slot));
  RecentMessage message;
  message.id = calls.Text(call.id);
  message.desk = calls.Desk(call);
  message.line = call.line;
  message.number = calls.Text(call.number);
  message.name = calls.Text(call.name);
  message.time = CallDate(history::TimeOfKey(call.when));
  message.outcome = history::OutcomeText(call.outcome);
  message.talk = call.talkSeconds;
  message.doneBy = calls.DoneBy(call);
  link_->PublishRecent(slot, message);
}

void HistoryDesk::OnHistoryRow(const history::HistoryRow& row) {
  if (store_ == nullptr) return;
  Fold(store_->Record(row));
  // What became of this box's call, for the other desks.
  if (link_ == nullptr) return;
  // Other events, such as the Call row itself, give null and send no outcome.
  const char* outcome = row.event == history::HistoryEvent::Answered ? "answered"
                        : row.event == history::HistoryEvent::Missed ? "missed"
                        : row.event == history::HistoryEvent::Ended  ? "ended"
                                                                     : nullptr;
  if (outcome != nullptr)
    link_->PublishOutcome(OutcomeMessage{row.id, row.desk, row.line, outcome, CallDate(row.time), row.talkSeconds});
}

// Needs a store and a valid index. The time is that of the event, not of the call. Fields that
// belong to one event are left to the caller: talkSeconds for Ended, by for Done.
history::HistoryRow HistoryDesk::RowOf(std::uint32_t index, history::HistoryEvent event, const LocalTime& time) const {
  const history::CallHistory& calls = store_->Calls();
  const history::HistoryCall& call = calls.Call(index);
  history::HistoryRow row;
  row.time = time;
  row.event = event;
  row.id = calls.Text(call.id);
  row.desk = calls.Desk(call);
  row.line = call.line;
  row.number = calls.Text(call.number);
  row.name = calls.Text(call.name);
  return row;
}

// Drops a call with an empty or overlong desk or id, an overlong number or a month that is not to
// be written. The id must also start with its desk and a dash: for desk "A1", "A1-7" is kept and
// "A10-7" is not.
void HistoryDesk::OnCallFromElsewhere(const CallRecord& record, const ReceivedCall& received) {
  if (store_ == nullptr || received.desk.empty() || received.desk.size() > history::kMaxDeskBytes ||
      received.id.empty() || received.id.size() > history::kMaxIdBytes || record.numberUtf8.size() > 127 ||
      !history::IsMonthToWrite(record.time, platform_.Now(), setup_->settings.months))
    return;
  history::HistoryRow row;
  row.time = record.time;
  row.event = history::HistoryEvent::Call;
  row.id = received.id;
  row.desk = received.desk;
  row.line = record.lineNumber;
  row.number = record.numberUtf8;
  row.name = record.name;
  row.page = Utf8FromWide(record.address);
  // A row whose id is not of its desk is folded as foreign and shown nowhere: it is not written either.
  if (row.id.compare(0, row.desk.size() + 1, row.desk + "-") != 0) return;
  Fold(store_->Record(row));
}

void HistoryDesk::OnOutcomeFromElsewhere(const OutcomeMessage& message) {
  if (store_ == nullptr) return;
  const std::optional<std::uint32_t> index = store_->Calls().Find(message.id);
  const std::optional<LocalTime> time = ParseCallDate(message.time);
  // The id alone is not enough: the desk and the line must match the call already held, or the
  // outcome is ignored.
  if (!index || !time || !history::IsMonthToWrite(*time, platform_.Now(), setup_->settings.months) ||
      store_->Calls().Desk(store_->Calls().Call(*index)) != message.desk ||
      store_->Calls().Call(*index).line != message.line)
    return;
  // Any word other than "answered" and "missed" is taken as ended.
  const history::HistoryEvent event = message.outcome == "answered" ? history::HistoryEvent::Answered
                                      : message.outcome == "missed" ? history::HistoryEvent::Missed
                                                                    : history::HistoryEvent::Ended;
  history::HistoryRow row = RowOf(*index, event, *time);
  if (event == history::HistoryEvent::Ended) row.talkSeconds = message.talk;
  Fold(store_->Record(row));
}

void HistoryDesk::OnDoneFromElsewhere(const DoneMessage& message) {
  if (store_ == nullptr) return;
  const std::optional<std::uint32_t> index = store_->Calls().Find(message.id);
  const std::optional<LocalTime> time = ParseCallDate(message.time);
  if (!index || !time || !history::IsMonthToWrite(*time, platform_.Now(), setup_->settings.months)) return;
  const history::HistoryCall& call = store_->Calls().Call(*index);
  // The first done mark wins: a call done already, or not missed, keeps what it has.
  if (store_->Calls().Desk(call) != message.desk || !store_->Calls().IsMissedNotDone(call)) return;
  // message.desk is the desk that had the call, message.by the one that marked it, so this may be
  // a call of our own. Fold then publishes the new missed count, but the mark itself is not sent
  // out again.
  history::HistoryRow row = RowOf(*index, history::HistoryEvent::Done, *time);
  row.by = message.by;
  Fold(store_->Record(row));
}

void HistoryDesk::OnRecentFromElsewhere(const RecentMessage& message) {
  const std::optional<LocalTime> time = ParseCallDate(message.time);
  // Messages about this desk's own calls are ignored: its history is where they came from.
  if (store_ == nullptr || !time || message.desk == setup_->desk || message.id.size() > history::kMaxIdBytes ||
      message.desk.size() > history::kMaxDeskBytes || message.number.size() > history::kMaxNumberBytes)
    return;
  history::RecentCall recent;
  recent.id = message.id;
  recent.desk = message.desk;
  recent.line = message.line;
  recent.number = message.number;
  recent.name = message.name;
  recent.time = *time;
  recent.outcome = message.outcome == "answered" ? history::CallOutcome::Answered
                   : message.outcome == "missed" ? history::CallOutcome::Missed
                                                 : history::CallOutcome::None;
  recent.talkSeconds = message.talk;
  recent.doneBy = message.doneBy;
  // Each row is recorded while RowsOfRecentCall is still running, so the history it was handed can
  // change between two rows.
  history::RowsOfRecentCall(store_->Calls(), recent,
                            [this](const history::HistoryRow& row) { Fold(store_->Record(row)); });
}

void HistoryDesk::MarkDone(const std::vector<std::uint32_t>& calls) {
  if (store_ == nullptr) return;
  // Taken once, so all calls marked together carry the same time.
  const LocalTime now = platform_.Now();
  for (const std::uint32_t index : calls) {
    const history::CallHistory& history = store_->Calls();
    const history::HistoryCall& call = history.Call(index);
    // The window's choice may include calls that were answered or are done already; they get no
    // second mark.
    if (!history.IsMissedNotDone(call)) continue;
    history::HistoryRow row = RowOf(index, history::HistoryEvent::Done, now);
    row.by = setup_->desk;
    Fold(store_->Record(row));
    if (link_ != nullptr) link_->PublishDone(DoneMessage{row.id, row.desk, row.by, CallDate(now)});
  }
}

void HistoryDesk::OpenPage(std::uint32_t index) {
  if (store_ == nullptr) return;
  const std::string_view page = store_->Calls().Text(store_->Calls().Call(index).page);
  // The month file is a file anyone may edit: only a plain web address goes to the shell.
  if (!history::IsPageToOpen(page)) return;
  // A page that is not valid UTF-8 opens nothing.
  if (const std::optional<std::wstring> address = WideFromUtf8(page)) platform_.OpenAddress(*address);
}

// Kept in setup_ for the next ShowWindow of this run, and in the ini file for the next start.
void HistoryDesk::OnHidden(const history::WindowPlace& place) {
  setup_->settings.place = place;
  SaveHistoryWindowPlace(setup_->iniPath, place);
}

}  // namespace qv590::logger
