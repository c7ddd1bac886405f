#include "logger/mqtt/outbox.h"

#include <algorithm>

#include "logger/mqtt/call_message.h"

namespace qv590::logger {

Outbox::Outbox(OutboxFile& file, std::wstring path) : file_(file), path_(std::move(path)) {}

std::vector<Outbox::Entry> Outbox::Load() {
  const std::optional<std::string> content = file_.ReadAll(path_);
  if (!content) return {};
  bool dropped = false;
  std::size_t start = 0;
  while (start < content->size()) {
    const std::size_t end = content->find('\n', start);
    if (end == std::string::npos) {
      dropped = true;  // the last line never got its end
      break;
    }
    std::string line = content->substr(start, end - start);
    start = end + 1;
    if (ParseCallMessage(line))
      entries_.push_back({nextToken_++, std::move(line)});
    else
      dropped = true;
  }
  if (dropped) Rewrite();
  return entries_;
}

std::uint64_t Outbox::Add(std::string payload) {
  const std::uint64_t token = nextToken_++;
  // Written before anything else happens: a crash a moment later must not lose the call. A failed write
  // still leaves the call queued in memory for this run.
  file_.Append(path_, payload + '\n');
  entries_.push_back({token, std::move(payload)});
  return token;
}

void Outbox::Remove(std::uint64_t token) {
  const auto found =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.token == token; });
  if (found == entries_.end()) return;
  entries_.erase(found);
  Rewrite();
}

void Outbox::Rewrite() {
  if (entries_.empty()) return file_.Remove(path_);
  std::string content;
  for (const Entry& entry : entries_) content.append(entry.payload).append("\n");
  file_.Replace(path_, content);
}

}  // namespace qv590::logger
