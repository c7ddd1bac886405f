#pragma once
// The window "Call history": a top-level window with its own taskbar button over the history's calls, newest
// first in a virtual list (it asks for the rows it shows, so 100,000 calls show as fast as ten), a search field
// that filters as the user types, the check box "Missed, not done", a status line, and the buttons "Done",
// "Open page" (also a double-click) and "Export...". Closing it only hides it.
#include "logger/app/windows_headers.h"
#include <commctrl.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "logger/history/history_list.h"
#include "logger/settings/history_settings.h"
#include "win32/controls.h"
#include "win32/window.h"

namespace qv590::logger {

// What the window asks of the program.
class HistoryWindowHost {
 public:
  virtual ~HistoryWindowHost() = default;
  // Marks the missed calls among these done, as this desk.
  virtual void MarkDone(const std::vector<std::uint32_t>& calls) = 0;
  // Opens the call's page again, at the address it had then.
  virtual void OpenPage(std::uint32_t call) = 0;
  // The window was hidden at this place (outer size, screen pixels).
  virtual void OnHidden(const history::WindowPlace& place) = 0;
};

class HistoryWindow final : public win32::Window {
 public:
  HistoryWindow(const history::CallHistory& calls, HistoryWindowHost& host)
      : calls_(calls), host_(host), list_(calls) {}
  ~HistoryWindow() override;

  // Shows the window (made the first time), restored and in front; place: where it was last, used when it
  // lies on a screen there is.
  bool Show(HINSTANCE instance, const std::optional<history::WindowPlace>& place);
  bool Shown() const { return Handle() != nullptr && IsWindowVisible(Handle()); }
  // The history folded a row: the list follows at once.
  void OnFolded(const history::CallHistory::Change& change);
  // Rows of the files that did not read: shown in the status line.
  void SetSkipped(std::size_t skipped);
  // Where it is now; nullopt before it was made.
  std::optional<history::WindowPlace> Place() const;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCreate();
  void OnSize(int width, int height);
  LRESULT OnNotify(const NMHDR& header);
  void OnGetDispInfo(NMLVDISPINFOW& info);
  void OnClose();
  void Filter();
  void ShowCount();
  std::vector<std::uint32_t> SelectedCalls() const;
  void Reselect(const std::vector<std::uint32_t>& calls);
  void OpenSelectedPage();
  void Export();

  const history::CallHistory& calls_;
  HistoryWindowHost& host_;
  history::HistoryList list_;
  std::size_t skipped_ = 0;
  HWND listView_ = nullptr;
  HWND status_ = nullptr;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  std::wstring cell_;  // the text of the last cell asked for, kept until the next ask
  win32::Edit search_;
  win32::CheckBox missedOnly_;
  win32::Button done_;
  win32::Button openPage_;
  win32::Button export_;
};

}  // namespace qv590::logger
