#include "logger/desk/outbox.h"

#include <algorithm>

#include "logger/desk/call_message.h"

namespace qv590::logger {
namespace {

// The whole call message a line holds: the line itself, or the last one in it when an older Ringbook glued a
// call onto a cut line.
std::optional<std::string_view> WholeCall(std::string_view line) {
  if (ParseCallMessage(line)) return line;
  for (std::size_t at = line.rfind('{'); at != std::string_view::npos && at > 0; at = line.rfind('{', at - 1)) {
    const std::string_view tail = line.substr(at);
    if (ParseCallMessage(tail)) return tail;
  }
  return std::nullopt;
}

}  // namespace

Outbox::Outbox(OutboxFile& file, std::wstring path) : file_(file), path_(std::move(path)) {}

std::vector<Outbox::Entry> Outbox::Load() {
  std::optional<std::string> content = file_.ReadAll(path_);
  if (!content) return {};
  bool dropped = false;
  std::size_t kept = 0;
  std::size_t start = 0;
  while (start < content->size()) {
    std::size_t end = content->find('\n', start);
    if (end == std::string::npos) end = content->size();
    std::string_view line(content->data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    const std::optional<std::string_view> call = WholeCall(line);
    if (call) {
      entries_.push_back({nextToken_++, std::string(*call), false});
      kept += call->size() + 1;
    }
    if (!call || kept != start) dropped = true;  // a line dropped, or more than the call on it
  }
  needsLineEnd_ = !content->empty() && content->back() != '\n';
  if (dropped) Rewrite();
  return entries_;
}

std::uint64_t Outbox::Add(std::string payload) {
  const std::uint64_t token = nextToken_++;
  entries_.push_back({token, std::move(payload), false});
  // A call the file lacks (an append refused earlier) goes with this one: the whole file is written again.
  if (unwritten_) {
    Rewrite();
    return token;
  }
  // Written before anything else happens: a crash a moment later must not lose the call. A failed write
  // leaves the call queued in memory, to be written with the next call or at the end; it may have left part
  // of a line behind, which that rewrite removes.
  const std::string& written = entries_.back().payload;
  std::string line;
  line.reserve(written.size() + 2);
  if (needsLineEnd_) line += '\n';
  line.append(written).append("\n");
  const bool appended = file_.Append(path_, line);
  needsLineEnd_ = !appended;
  unwritten_ = !appended;
  return token;
}

void Outbox::Remove(std::uint64_t token) {
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), token,
                                      [](const Entry& entry, std::uint64_t wanted) { return entry.token < wanted; });
  if (found == entries_.end() || found->token != token || found->delivered) return;
  found->delivered = true;
  ++delivered_;
  const std::size_t waiting = entries_.size() - delivered_;
  if (waiting == 0 || (delivered_ >= kCompactionBatch && delivered_ >= waiting)) Rewrite();
}

void Outbox::Compact() {
  if (delivered_ > 0 || unwritten_) Rewrite();
}

void Outbox::Rewrite() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& entry) { return entry.delivered; }),
                 entries_.end());
  delivered_ = 0;
  if (entries_.empty()) {
    file_.Remove(path_);
    needsLineEnd_ = false;
    unwritten_ = false;
    return;
  }
  std::string content;
  std::size_t size = 0;
  for (const Entry& entry : entries_) size += entry.payload.size() + 1;
  content.reserve(size);
  for (const Entry& entry : entries_) content.append(entry.payload).append("\n");
  if (file_.Replace(path_, content)) needsLineEnd_ = unwritten_ = false;
}

}  // namespace qv590::logger
