#pragma once
// The call history's folder (History beside the program) with Win32 calls. An append is the system's when it
// returns and reaches the disk (FlushFileBuffers) at FlushAppended, which the owner calls once the window has
// shown the call, as the outbox's file does: the flush's wait never holds up a call.
#include "logger/app/windows_headers.h"

#include <string>

#include "logger/history/history_folder.h"
#include "win32/callback.h"

namespace qv590::logger {

class Win32HistoryFolder final : public history::HistoryFolder {
 public:
  explicit Win32HistoryFolder(std::wstring folder) : folder_(std::move(folder)) {}

  std::vector<std::string> List() override;
  std::optional<std::string> Read(std::string_view name) override;
  bool Append(std::string_view name, std::string_view start, std::string_view bytes) override;
  bool Delete(std::string_view name) override;

  // Called after an append when none was waiting for its flush.
  win32::Callback onAppended;
  void FlushAppended();

 private:
  // The file's path; empty for a name that is not a plain ASCII file name.
  std::wstring PathOf(std::string_view name) const;

  std::wstring folder_;
  std::wstring appended_;  // the file appended to since the last flush; empty for none
};

}  // namespace qv590::logger
