#pragma once
// mqtt-outbox beside the program: the calls not yet acknowledged by the broker, one JSON object per line
// (UTF-8, LF). A call is appended before Ringbook moves on (and on the disk right after), so calls survive a
// broker outage and a restart of Ringbook; a call whose append failed is written with the next call or at the end.
// Delivered calls leave the file in batches: it is rewritten without them once they make up half of it (and at least
// kCompactionBatch calls), and removed once every call in it is delivered. A call delivered since the last rewrite goes
// again after a crash, under its own id, which receivers already know.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv590::logger {

inline constexpr wchar_t kOutboxFileName[] = L"mqtt-outbox";
inline constexpr std::size_t kCompactionBatch = 64;  // delivered calls, at least, per rewrite

// The file operations the outbox needs; Win32 in the program, POSIX in tests.
class OutboxFile {
 public:
  virtual ~OutboxFile() = default;
  virtual std::optional<std::string> ReadAll(const std::wstring& path) = 0;  // nullopt when absent
  // Appends before returning, so the bytes outlive the program; they reach the disk at the file's next flush,
  // which follows soon (the caller moves on first).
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
    bool delivered = false;
  };

  Outbox(OutboxFile& file, std::wstring path);

  // The calls left by an earlier run, oldest first. Every whole call message is kept, also one a cut line
  // was glued to by an older Ringbook; what is not one (a write cut short by a crash) is dropped, and the
  // file rewritten without it.
  std::vector<Entry> Load();
  std::uint64_t Add(std::string payload);
  void Remove(std::uint64_t token);
  // Rewrites the file without the delivered calls, if it holds any, and with every call it lacks: on a clean
  // end, so none goes again and none is lost.
  void Compact();
  std::size_t Size() const { return entries_.size() - delivered_; }

 private:
  void Rewrite();

  OutboxFile& file_;
  std::wstring path_;
  std::vector<Entry> entries_;  // as in the file, oldest first; tokens ascending
  std::size_t delivered_ = 0;   // entries delivered but still in the file
  std::uint64_t nextToken_ = 1;
  // The file may end without a line end (a cut write): the next call starts with one.
  bool needsLineEnd_ = false;
  // An append failed (the file held open by another program, a full disk): a call is queued that the file does
  // not hold, and the next write is the whole file.
  bool unwritten_ = false;
};

}  // namespace qv590::logger
