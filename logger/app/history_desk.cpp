#include "logger/app/history_desk.h"

#include <algorithm>

#include "base/utf8.h"
#include "logger/history/history_months.h"

namespace qv590::logger {

HistoryDesk::HistoryDesk(LoggerPlatform& platform, CallerLogger& logger) : platform_(platform), logger_(logger) {}

HistoryDesk::~HistoryDesk() = default;

void HistoryDesk::Start(HINSTANCE instance, HWND dialog, const SettingsFile& file) {
  instance_ = instance;
  dialog_ = dialog;
  setup_ = HistorySetupOf(file);
  if (!setup_) return;
  folder_ = std::make_unique<Win32HistoryFolder>(setup_->folder);
  // Written at once, on the disk soon: the flush waits for nothing the call needs.
  folder_->onAppended = [this] {
    if (SetTimer(dialog_, kHistoryFlushTimerId, USER_TIMER_MINIMUM, nullptr) == 0) folder_->FlushAppended();
  };
  store_ = std::make_unique<history::HistoryStore>(*folder_, setup_->settings.months);
  const LocalTime now = platform_.Now();
  store_->Load(now);
  month_ = history::MonthNumber(now);
  listener_ = std::make_unique<history::HistoryListener>(platform_, tracker_, [this] { return logger_.CallCounter(); });
  listener_->SetDesk(setup_->desk);
  window_ = std::make_unique<HistoryWindow>(store_->Calls(), *this);
  window_->SetSkipped(store_->Skipped());
  ArmMonthTimer();
}

void HistoryDesk::ArmMonthTimer() {
  // At the first second of the next month (a timer waits at most about 24 days: then it looks again).
  const std::int64_t seconds = std::min<std::int64_t>(history::SecondsToNextMonth(platform_.Now()) + 1, 20 * 86400);
  SetTimer(dialog_, kHistoryMonthTimerId, static_cast<UINT>(seconds * 1000), nullptr);
}

void HistoryDesk::ShowWindow() {
  if (window_ == nullptr) return;
  window_->Show(instance_, setup_->settings.place);
}

bool HistoryDesk::OnTimer(UINT_PTR id) {
  if (id == kHistoryFlushTimerId) {
    KillTimer(dialog_, kHistoryFlushTimerId);
    if (folder_ != nullptr) folder_->FlushAppended();
    return true;
  }
  if (id != kHistoryMonthTimerId) return false;
  if (store_ == nullptr) return true;
  const LocalTime now = platform_.Now();
  if (history::MonthNumber(now) != month_) {
    month_ = history::MonthNumber(now);
    store_->Prune(now);
  }
  ArmMonthTimer();
  return true;
}

void HistoryDesk::Stop() {
  if (stopped_ || store_ == nullptr) return;
  stopped_ = true;
  KillTimer(dialog_, kHistoryFlushTimerId);
  KillTimer(dialog_, kHistoryMonthTimerId);
  folder_->FlushAppended();
  if (window_ != nullptr && window_->Shown())
    if (const std::optional<history::WindowPlace> place = window_->Place()) OnHidden(*place);
}

void HistoryDesk::Fold(const history::CallHistory::Change& change) {
  if (window_ != nullptr) window_->OnFolded(change);
}

void HistoryDesk::OnHistoryRow(const history::HistoryRow& row) {
  if (store_ == nullptr) return;
  Fold(store_->Record(row));
}

void HistoryDesk::MarkDone(const std::vector<std::uint32_t>& calls) {
  if (store_ == nullptr) return;
  const LocalTime now = platform_.Now();
  for (const std::uint32_t index : calls) {
    const history::CallHistory& history = store_->Calls();
    const history::HistoryCall& call = history.Call(index);
    if (!history.IsMissedNotDone(call)) continue;
    history::HistoryRow row;
    row.time = now;
    row.event = history::HistoryEvent::Done;
    row.id = history.Text(call.id);
    row.desk = history.Desk(call);
    row.line = call.line;
    row.number = history.Text(call.number);
    row.name = history.Text(call.name);
    row.by = setup_->desk;
    Fold(store_->Record(row));
  }
}

void HistoryDesk::OpenPage(std::uint32_t index) {
  if (store_ == nullptr) return;
  const std::string_view page = store_->Calls().Text(store_->Calls().Call(index).page);
  // The month file is a file anyone may edit: as for a template, only a web address goes to the shell, never
  // a file or a program.
  const auto startsWith = [page](std::string_view scheme) {
    if (page.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if ((page[i] | 0x20) != scheme[i]) return false;
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://")) return;
  if (const std::optional<std::wstring> address = WideFromUtf8(page)) platform_.OpenAddress(*address);
}

void HistoryDesk::OnHidden(const history::WindowPlace& place) {
  setup_->settings.place = place;
  SaveHistoryWindowPlace(setup_->iniPath, place);
}

}  // namespace qv590::logger
