#pragma once
// The notification area as a test sees and steers it: whether a window's icon is there, making the shell
// forget it, broadcasting a taskbar restart or a work-area change, and stand-in taskbars that refuse or record
// every icon request.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/windows/test_window.h"

namespace qv590::e2e {

// True if the shell holds an icon for (owner, id). A modification that changes nothing succeeds only then.
bool TrayIconExists(HWND owner, UINT id);
// Removes the icon as a restarting shell would.
bool ForgetTrayIcon(HWND owner, UINT id);
void BroadcastTaskbarCreated();
void BroadcastWorkAreaChange();

// One icon request as the taskbar receives it from the shell.
struct TrayRequest {
  DWORD message;  // NIM_ADD, NIM_MODIFY, NIM_DELETE
  HWND owner;
  UINT id;
  UINT flags;
  UINT callbackMessage;
  std::wstring tip;
  std::wstring infoTitle;  // a balloon's title and text (NIF_INFO)
  std::wstring info;
};

// A stand-in taskbar: while it exists, the shell's icon calls find this window first (it is top-most and the
// newest of the taskbar's class) and it answers them.
class StandInTaskbar : public testing::TestWindow {
 public:
  bool active() const;

 protected:
  StandInTaskbar();
  // One icon request as the shell sends it (copied data); TRUE accepts it.
  virtual BOOL OnIconRequest(const COPYDATASTRUCT& copy) = 0;

 private:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

// Refuses every icon request, as a taskbar that is not ready yet would.
class RefusingTaskbar final : public StandInTaskbar {
 public:
  int RefusedRequests() const { return refused_; }
  void Close() { Destroy(); }

 private:
  BOOL OnIconRequest(const COPYDATASTRUCT& copy) override;
  int refused_ = 0;
};

// Accepts every icon request and keeps what it carried. The record is Wine's own form of the request (its shell
// hands the taskbar a fixed-layout copy).
class RecordingTaskbar final : public StandInTaskbar {
 public:
  const std::vector<TrayRequest>& requests() const { return requests_; }

 private:
  BOOL OnIconRequest(const COPYDATASTRUCT& copy) override;
  std::vector<TrayRequest> requests_;
};

}  // namespace qv590::e2e
