#pragma once
// The outbox's file operations with Win32 calls. An append is the system's when it returns and reaches the disk
// (FlushFileBuffers) at FlushAppended, which the owner calls once the window has shown the call: the flush's
// wait never holds up a call.
#include "logger/app/windows_headers.h"

#include <string>

#include "logger/desk/outbox.h"
#include "win32/callback.h"

namespace qv590::logger {

class Win32OutboxFile final : public qv590::logger::OutboxFile {
 public:
  std::optional<std::string> ReadAll(const std::wstring& path) override;
  bool Append(const std::wstring& path, std::string_view bytes) override;
  bool Replace(const std::wstring& path, std::string_view bytes) override;
  void Remove(const std::wstring& path) override;

  // Called after an append when none was waiting for its flush.
  win32::Callback onAppended;
  void FlushAppended();

 private:
  std::wstring appended_;  // the file appended to since the last flush; empty for none
};

}  // namespace qv590::logger
