#pragma once
// mqtt-outbox beside the program: the calls not yet acknowledged by the broker, one JSON object per line
// (UTF-8, LF). A call is appended and flushed before Ringbook moves on, and the file is rewritten without it
// once the broker has it, so calls survive a broker outage and a restart of Ringbook.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv590::logger {

inline constexpr wchar_t kOutboxFileName[] = L"mqtt-outbox";

// The file operations the outbox needs; Win32 in the program, POSIX in tests.
class OutboxFile {
 public:
  virtual ~OutboxFile() = default;
  virtual std::optional<std::string> ReadAll(const std::wstring& path) = 0;  // nullopt when absent
  // Appends and flushes to the disk before returning.
  virtual bool Append(const std::wstring& path, std::string_view bytes) = 0;
  // Replaces the whole file at once (a new file moved over the old one).
  virtual bool Replace(const std::wstring& path, std::string_view bytes) = 0;
  virtual void Remove(const std::wstring& path) = 0;
};

class Outbox {
 public:
  struct Entry {
    std::uint64_t token;  // names the entry to Remove
    std::string payload;
  };

  Outbox(OutboxFile& file, std::wstring path);

  // The calls left by an earlier run, oldest first. Lines that are not whole call messages (a write cut
  // short by a crash) are dropped, and the file rewritten without them.
  std::vector<Entry> Load();
  std::uint64_t Add(std::string payload);
  void Remove(std::uint64_t token);
  std::size_t Size() const { return entries_.size(); }

 private:
  void Rewrite();

  OutboxFile& file_;
  std::wstring path_;
  std::vector<Entry> entries_;  // oldest first
  std::uint64_t nextToken_ = 1;
};

}  // namespace qv590::logger
