#pragma once
// The call history's folder (History beside the program) with Win32 calls. The month being written stays open
// for appending (others may read, write and delete it meanwhile) until a row goes to another month, the month is
// deleted, or Close. An append is the system's when it returns and reaches the disk (FlushFileBuffers) at
// FlushAppended, which the owner calls once the window has shown the call, as the outbox's file does; that flush
// runs on a worker thread of the system's pool, so its wait never holds up a call.
#include "logger/app/windows_headers.h"

#include <string>

#include "logger/app/win32_files.h"
#include "logger/history/history_folder.h"
#include "win32/callback.h"

namespace qv590::logger {

class Win32HistoryFolder final : public history::HistoryFolder {
 public:
  explicit Win32HistoryFolder(std::wstring folder) : folder_(std::move(folder)) {}
  ~Win32HistoryFolder() override { Close(); }
  Win32HistoryFolder(const Win32HistoryFolder&) = delete;
  Win32HistoryFolder& operator=(const Win32HistoryFolder&) = delete;

  std::vector<std::string> List() override;
  std::optional<std::string> Read(std::string_view name) override;
  bool Append(std::string_view name, std::string_view start, std::string_view bytes) override;
  bool Delete(std::string_view name) override;

  // Called after an append when none was waiting for its flush.
  win32::Callback onAppended;
  void FlushAppended();
  // Flushes what was appended, waiting for the disk, and closes the month file (at exit).
  void Close();

 private:
  // The file's path; empty for a name that is not a plain ASCII file name.
  std::wstring PathOf(std::string_view name) const;
  // Closes the month file; what was appended and not flushed yet is flushed off this thread first.
  void CloseMonth();

  std::wstring folder_;
  std::wstring path_;                      // the month file open for appending; empty for none
  FileHandle file_{INVALID_HANDLE_VALUE};  // its handle
  bool started_ = false;                   // it holds its first bytes (the start) already
  bool appended_ = false;                  // appended to since the last flush
};

}  // namespace qv590::logger
