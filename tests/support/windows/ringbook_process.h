#pragma once
// Ringbook.exe run for one test: copied with QV590Device.dll into a fresh folder of its own (so Log and
// url.usb are the test's), started, its dialog found and read the way another program sees it.
#include <windows.h>

#include <filesystem>
#include <string>

#include "tests/support/temporary_folder.h"
#include "tests/support/windows/program_process.h"

namespace qv590::testing {

inline constexpr wchar_t kDialogCaption[] = L"Ringbook Ver1.1";
inline constexpr UINT kTrayNotifyMessage = 0x8069;
inline constexpr int kCallerIdField = 1000;
inline constexpr int kLineIdField = 1001;
inline constexpr int kCallDateTimeField = 1002;
inline constexpr int kLogFileField = 1003;
inline constexpr int kOpenUrlField = 1004;

class RingbookProcess {
 public:
  // Copies Ringbook.exe and QV590Device.dll into folder.
  explicit RingbookProcess(std::filesystem::path folder);
  ~RingbookProcess();
  RingbookProcess(const RingbookProcess&) = delete;
  RingbookProcess& operator=(const RingbookProcess&) = delete;

  // Starts the program and waits until its dialog and all its fields exist; false if they never appear.
  bool Start();
  // The same with a command line after the program's name (/history).
  bool Start(const std::wstring& arguments);
  // Starts it as Linux starts a Windows program, through Wine's loader: CreateProcess refuses a program path
  // of 260 characters or more. The dialog is then found by its caption alone.
  bool StartFromLinux();
  // Ends the program the hard way (as a crash or a task manager would).
  void Kill();
  // Tells the program the session ends, as the system does at log-off; true if it then exits.
  bool EndSession();
  bool HasExited() const;
  DWORD ProcessId() const { return process_.Id(); }
  DWORD ExitCode() const;

  HWND dialog() const { return dialog_; }
  HWND field(int id) const { return GetDlgItem(dialog_, id); }
  std::wstring FieldText(int id) const;
  bool FieldEnabled(int id) const { return IsWindowEnabled(field(id)) != FALSE; }
  bool Visible() const { return IsWindowVisible(dialog_) != FALSE; }
  bool Minimised() const { return IsIconic(dialog_) != FALSE; }
  // Whether any window of the program other than the dialog is visible (a menu, a message box).
  bool OtherWindowVisible() const;
  // Replaces a field's whole text at once (one change notification), as a paste does. These three return
  // whether the program has handled what they did (Sync).
  [[nodiscard]] bool SetFieldText(int id, std::wstring_view text) const;
  // The program's main thread, which runs the dialog.
  DWORD ThreadId() const { return process_.ThreadId(); }
  // Types text into a field key by key, as a user does.
  [[nodiscard]] bool Type(int id, std::wstring_view text) const;
  [[nodiscard]] bool PressKey(int id, WORD virtualKey) const;
  // Sends a message and waits until the program has handled it.
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;
  // Waits until the program has handled everything posted to it so far; false if it did not in time.
  [[nodiscard]] bool Sync() const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  // Waits for the dialog of processId (0: of any process) and all its fields.
  bool FindDialog(DWORD processId);
  // Waits for the program's first idle moment, when its dialog's start-up is over; false if it never came.
  bool WaitUntilReady();

  std::filesystem::path folder_;
  testing::ProgramProcess process_;
  HWND dialog_ = nullptr;
};

}  // namespace qv590::testing
