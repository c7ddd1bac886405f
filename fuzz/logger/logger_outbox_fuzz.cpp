// Any bytes as mqtt-outbox left by an earlier run, then calls queued and delivered: the load keeps only whole
// call messages, rewrites the file to exactly them when it dropped anything, and a second load finds the same;
// afterwards the file always holds every call not yet delivered, in order, and after a clean end nothing else.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/require.h"
#include "logger/desk/call_message.h"
#include "logger/desk/outbox.h"

namespace {

using qv590::logger::Outbox;
using qv590::testing::Require;

constexpr wchar_t kPath[] = L"C:\\Tools\\mqtt-outbox";

class MemoryOutboxFile : public qv590::logger::OutboxFile {
 public:
  // A missing file reads as empty; a failed read is nullopt.
  std::optional<std::string> ReadAll(const std::wstring& path) override {
    Require(path == kPath);
    if (failRead) return std::nullopt;
    return content.value_or("");
  }
  bool Append(const std::wstring& path, std::string_view bytes) override {
    Require(path == kPath);
    content = content.value_or("") + std::string(bytes);
    return true;
  }
  bool Replace(const std::wstring& path, std::string_view bytes) override {
    Require(path == kPath);
    content = std::string(bytes);
    ++replaced;
    return true;
  }
  void Remove(const std::wstring& path) override {
    Require(path == kPath);
    content.reset();
    ++replaced;
  }

  std::optional<std::string> content;
  int replaced = 0;
  bool failRead = false;
};

std::vector<std::string> Payloads(const std::vector<Outbox::Entry>& entries) {
  std::vector<std::string> payloads;
  for (const Outbox::Entry& entry : entries) payloads.push_back(entry.payload);
  return payloads;
}

std::vector<std::string> LoadAgain(const std::optional<std::string>& content) {
  MemoryOutboxFile file;
  file.content = content;
  Outbox outbox(file, kPath);
  return Payloads(outbox.Load());
}

// Whether every one of wanted is in all, in the same order.
bool InOrderWithin(const std::vector<std::string>& wanted, const std::vector<std::string>& all) {
  std::size_t at = 0;
  for (const std::string& payload : all)
    if (at < wanted.size() && payload == wanted[at]) ++at;
  return at == wanted.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint8_t steps = input.ConsumeIntegral<std::uint8_t>();
  const std::uint32_t script = input.ConsumeIntegral<std::uint32_t>();
  const std::string left = input.ConsumeRandomLengthString(size);
  MemoryOutboxFile file;
  if (!left.empty() || (steps & 1) != 0) file.content = left;
  const std::optional<std::string> original = file.content;
  // Now and then the file cannot be read: then it is only ever appended to, whatever happens.
  const bool unreadable = (script & 0x7) == 0;
  file.failRead = unreadable;

  Outbox outbox(file, kPath);
  const std::vector<Outbox::Entry> loaded = outbox.Load();
  file.failRead = false;
  const std::vector<std::string> kept = Payloads(loaded);
  for (const std::string& payload : kept) {
    Require(qv590::logger::ParseCallMessage(payload).has_value());
    Require(payload.find('\n') == std::string::npos);
  }
  Require(outbox.Size() == kept.size());
  if (file.replaced > 0) {
    std::string expected;
    for (const std::string& payload : kept) expected += payload + "\n";
    Require(kept.empty() ? !file.content : file.content == expected);
  } else {
    Require(file.content == original);
  }
  Require(unreadable ? kept.empty() && file.replaced == 0 : LoadAgain(file.content) == kept);

  // Calls queued and delivered in an order the input gives.
  struct Queued {
    std::uint64_t token;
    std::string payload;
    bool delivered;
  };
  std::vector<Queued> queue;
  for (const Outbox::Entry& entry : loaded) queue.push_back({entry.token, entry.payload, false});
  std::vector<std::string> ever = kept;
  for (int step = 0; step < (steps >> 1) && input.remaining_bytes() > 0; ++step) {
    const std::uint8_t what = input.ConsumeIntegral<std::uint8_t>();
    if (what % 3 == 0 || queue.empty()) {
      const qv590::logger::CallMessage call{"A-20261215093005-1-" + std::to_string(step),
                                            "A",
                                            1 + what % 4,
                                            input.ConsumeRandomLengthString(130),
                                            "20261215093005",
                                            "",
                                            input.ConsumeRandomLengthString(40)};
      std::string payload = qv590::logger::CallMessageJson(call);
      if (!qv590::logger::ParseCallMessage(payload)) continue;  // not a call this desk would queue
      queue.push_back({outbox.Add(payload), payload, false});
      ever.push_back(std::move(payload));
    } else {
      Queued& delivered = queue[(what + script) % queue.size()];
      outbox.Remove(delivered.token);
      delivered.delivered = true;
    }
    std::vector<std::string> waiting;
    for (const Queued& queued : queue)
      if (!queued.delivered) waiting.push_back(queued.payload);
    Require(outbox.Size() == waiting.size());
    const std::vector<std::string> onDisk = LoadAgain(file.content);
    Require(InOrderWithin(waiting, onDisk) && (unreadable || InOrderWithin(onDisk, ever)));
  }
  outbox.Compact();
  std::vector<std::string> waiting;
  for (const Queued& queued : queue)
    if (!queued.delivered) waiting.push_back(queued.payload);
  if (unreadable) {
    // Nothing rewritten or removed: what was there is still there, the calls of this run after it.
    Require(file.replaced == 0);
    Require(!original || file.content.value_or("").starts_with(*original));
    const std::vector<std::string> onDisk = LoadAgain(file.content);
    Require(InOrderWithin(ever, onDisk));
    return 0;
  }
  Require(LoadAgain(file.content) == waiting);
  return 0;
}
