#pragma once
// CSystemTray: one notification-area (tray) icon owned by a window. It keeps the icon alive by itself:
// a hidden top-level window of its own hears the shell's "TaskbarCreated" broadcast and work-area changes
// and adds the icon again, so the owner only creates it and removes it.
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string_view>

namespace win32 {

class CSystemTray {
 public:
  CSystemTray() = default;
  ~CSystemTray();
  CSystemTray(const CSystemTray&) = delete;
  CSystemTray& operator=(const CSystemTray&) = delete;

  // Prepares the icon record (owner, identifier, callback message, icon, tooltip cut to 127 characters)
  // and tries to add it. Returns whether the icon is shown; when it is not, every later upkeep event
  // tries again.
  bool Create(HWND owner, UINT id, UINT callbackMessage, HICON icon, std::wstring_view tooltip);
  // Removes the icon if it is shown and stops the upkeep.
  void Destroy();
  bool IsShown() const { return shown_; }

  // The upkeep itself, also callable by the owner: adds the icon, or refreshes it if the shell still has it.
  bool Restore();
  // Called when an upkeep finds the shell refusing the icon, so the owner can stay reachable without it.
  void OnIconLost(std::function<void()> handler) { onIconLost_ = std::move(handler); }

 private:
  static LRESULT CALLBACK WatcherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnWatcherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool CreateWatcher();

  NOTIFYICONDATAW record_{};
  bool created_ = false;
  bool shown_ = false;
  HWND watcher_ = nullptr;
  UINT taskbarCreatedMessage_ = 0;
  std::function<void()> onIconLost_;
};

}  // namespace win32
