#pragma once
// The notification area as a test sees and steers it: whether a window's icon is there, making the shell
// forget it, broadcasting a taskbar restart or a work-area change, and a stand-in taskbar that refuses
// every icon.
#include <windows.h>

namespace ringbook_e2e {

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

}  // namespace ringbook_e2e
