#pragma once
// CSystemTray: one notification-area (tray) icon owned by a window. It keeps the icon alive by itself: its own
// hidden top-level window hears the shell's "TaskbarCreated" broadcast and work-area changes and adds the icon
// again, so the owner only creates it and removes it.
#include <windows.h>
#include <shellapi.h>

#include <string_view>

#include "win32/callback.h"
#include "win32/window.h"

namespace qv590::win32 {

class CSystemTray final : private Window {
 public:
  CSystemTray() = default;
  ~CSystemTray() override;

  // Prepares the icon record (owner, identifier, callback message, icon, tooltip cut to 127 characters)
  // and tries to add it. Returns whether the icon is shown; when it is not, every later upkeep event
  // tries again.
  bool Create(HWND owner, UINT id, UINT callbackMessage, HICON icon, std::wstring_view tooltip);
  // Removes the icon if it is shown and stops the upkeep.
  void Destroy();
  bool IsShown() const { return shown_; }

  // Shows a balloon notice from the icon (title cut to 63 characters, text to 255); false when the icon is not
  // shown or the shell refuses it. The balloon is not part of the record: an upkeep does not show it again.
  bool ShowBalloon(std::wstring_view title, std::wstring_view text);

  // The upkeep itself, also callable by the owner: adds the icon, or refreshes it if the shell still has it.
  bool Restore();
  // Called when an upkeep finds the shell refusing the icon, so the owner can stay reachable without it.
  Callback onIconLost;

 private:
  // The hidden window's messages: the upkeep events.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  NOTIFYICONDATAW record_{};
  bool created_ = false;
  bool shown_ = false;
  UINT taskbarCreatedMessage_ = 0;
};

}  // namespace qv590::win32
