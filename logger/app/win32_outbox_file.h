#pragma once
// The outbox's file operations with Win32 calls: appends reach the disk (FlushFileBuffers) before returning.
#include "logger/app/win32_api.h"

#include "logger/mqtt/outbox.h"

namespace qv590::logger {

class Win32OutboxFile final : public qv590::logger::OutboxFile {
 public:
  std::optional<std::string> ReadAll(const std::wstring& path) override;
  bool Append(const std::wstring& path, std::string_view bytes) override;
  bool Replace(const std::wstring& path, std::string_view bytes) override;
  void Remove(const std::wstring& path) override;
};

}  // namespace qv590::logger
