#pragma once
// The notification area as a test sees and steers it: whether a window's icon is there, making the shell
// forget it, broadcasting a taskbar restart or a work-area change, and a stand-in taskbar that refuses
// every icon.
#include <windows.h>

#include <string>
#include <vector>

namespace qv590::e2e {

// True if the shell holds an icon for (owner, id). A modification that changes nothing succeeds only then.
bool TrayIconExists(HWND owner, UINT id);
// Removes the icon as a restarting shell would.
bool ForgetTrayIcon(HWND owner, UINT id);
void BroadcastTaskbarCreated();
void BroadcastWorkAreaChange();

// While it exists, the shell's icon calls find this window first and it refuses them all, as a taskbar
// that is not ready yet would.
class RefusingTaskbar {
 public:
  RefusingTaskbar();
  ~RefusingTaskbar();
  RefusingTaskbar(const RefusingTaskbar&) = delete;
  RefusingTaskbar& operator=(const RefusingTaskbar&) = delete;
  bool active() const;
  int refusedRequests() const { return refused_; }
  void Close();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  int refused_ = 0;
};

// One icon request as the taskbar receives it from the shell.
struct TrayRequest {
  DWORD message;  // NIM_ADD, NIM_MODIFY, NIM_DELETE
  HWND owner;
  UINT id;
  UINT flags;
  UINT callbackMessage;
  std::wstring tip;
};

// While it exists, the shell's icon calls find this window first; it accepts them all and keeps what they
// carried. The record is Wine's own form of the request (its shell hands the taskbar a fixed-layout copy).
class RecordingTaskbar {
 public:
  RecordingTaskbar();
  ~RecordingTaskbar();
  RecordingTaskbar(const RecordingTaskbar&) = delete;
  RecordingTaskbar& operator=(const RecordingTaskbar&) = delete;
  bool active() const;
  const std::vector<TrayRequest>& requests() const { return requests_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  std::vector<TrayRequest> requests_;
};

}  // namespace qv590::e2e
