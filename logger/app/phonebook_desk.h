#pragma once
// Ringbook's phonebook: given the [phonebook] and [notify] parts of ringbook.ini at start, loads
// the files in a work item of the system's thread pool and hands the finished phonebook to the dialog by a posted
// message, so the dialog's thread never waits for a file and a call is never delayed by a load. Every 10 s the dialog's
// timer compares the files' times and sizes, and a change loads them all again. It names callers for the logger and
// gives the call notice as a balloon from the tray icon. Without the file or its keys it names no one and
// shows nothing.
#include "logger/app/windows_headers.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logger/core/call_names.h"
#include "logger/phonebook/phonebook_files.h"
#include "logger/settings/phonebook_settings.h"
#include "win32/system_tray.h"

namespace qv590::logger {

// Posted to the dialog when a load has finished; lParam is the load, whose result PhonebookDesk::OnLoaded takes.
inline constexpr UINT WM_PHONEBOOK_LOADED = WM_APP + 110;
// Posted to the dialog once its start-up is over, to show the settings that cannot be used.
inline constexpr UINT WM_PHONEBOOK_NOTICE = WM_APP + 111;
inline constexpr UINT_PTR kPhonebookTimerId = 110;
inline constexpr UINT kPhonebookCheckMs = 10000;

// One load, owned by its work item until it has finished and posted itself, then by the desk.
struct PhonebookLoad {
  HWND window = nullptr;
  std::vector<std::wstring> files;
  phonebook::NumberRules rules;
  std::optional<phonebook::LoadedPhonebook> result;
  std::atomic<bool> finished{false};
};

class PhonebookDesk final : public CallDirectory, public CallNotifier {
 public:
  explicit PhonebookDesk(win32::CSystemTray& tray);
  ~PhonebookDesk() override;
  PhonebookDesk(const PhonebookDesk&) = delete;
  PhonebookDesk& operator=(const PhonebookDesk&) = delete;

  // settings: the part of the file at settingsPath.
  void Start(HWND dialog, const phonebook::PhonebookSettings& settings, const std::wstring& settingsPath);
  // The notifier of the logger's calls while the call notice is on; null otherwise.
  CallNotifier* Notifier();
  void Stop();
  void OnTimer();
  void OnLoaded(LPARAM result);
  void OnNotice();

  std::string NameFor(std::string_view number) override;
  std::string E164For(std::string_view number) override;
  void ShowCallNotice(const std::wstring& title, const std::wstring& text) override;

 private:
  // What tells a changed file: its time of writing and its size.
  struct FileStamp {
    bool exists = false;
    FILETIME written{};
    ULONGLONG size = 0;
    bool operator==(const FileStamp& other) const {
      return exists == other.exists && size == other.size && CompareFileTime(&written, &other.written) == 0;
    }
  };

  std::vector<FileStamp> Stamps() const;
  void StartLoad();
  void ShowBrokenFiles(const std::vector<std::wstring>& broken);

  win32::CSystemTray& tray_;
  HWND dialog_ = nullptr;
  std::vector<std::wstring> files_;
  phonebook::NumberRules rules_;
  bool balloon_ = false;
  std::unique_ptr<phonebook::Phonebook> phonebook_;
  std::vector<FileStamp> stamps_;     // of the files as the last load started reading them
  PhonebookLoad* loading_ = nullptr;  // the load under way, until its message has come back
  std::vector<std::wstring> brokenShown_;
  std::wstring notice_;
};

}  // namespace qv590::logger
