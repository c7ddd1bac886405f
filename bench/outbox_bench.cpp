// Figures, not a test: the time and the bytes written to deliver a backlog of queued calls. The outbox holds
// N calls left by an earlier run; the desk link connects and a broker acknowledges every PUBLISH at once.
// The file operations are POSIX ones that reach the disk as the program's do (fsync after an append and
// before a replacement takes the name), and count what they write.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "logger/desk/call_message.h"
#include "logger/desk/desk_link.h"

namespace {

using namespace qv590::logger;
using qv590::mqtt::Client;
using qv590::mqtt::DecodePublish;
using qv590::mqtt::EncodePuback;
using qv590::mqtt::PacketReader;
using qv590::mqtt::RawPacket;
using qv590::mqtt::Transport;

bool WriteAndSync(const std::filesystem::path& path, std::string_view bytes, int flags) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | flags, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

class CountingFile final : public OutboxFile {
 public:
  std::optional<std::string> ReadAll(const std::wstring& path) override {
    FILE* file = std::fopen(std::filesystem::path(path).c_str(), "rb");
    if (file == nullptr) return errno == ENOENT ? std::optional<std::string>("") : std::nullopt;
    std::string content;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) content.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return content;
  }
  bool Append(const std::wstring& path, std::string_view bytes) override {
    bytesWritten += bytes.size();
    ++flushes;
    return WriteAndSync(std::filesystem::path(path), bytes, O_APPEND);
  }
  bool Replace(const std::wstring& path, std::string_view bytes) override {
    bytesWritten += bytes.size();
    ++flushes;
    const std::filesystem::path target(path), temporary(path + L".new");
    if (!WriteAndSync(temporary, bytes, O_TRUNC)) return false;
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    return !error;
  }
  void Remove(const std::wstring& path) override {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(path), ignored);
  }

  unsigned long long bytesWritten = 0;
  unsigned long long flushes = 0;
};

// The broker: every PUBLISH is acknowledged as soon as it arrives.
class AcknowledgingBroker final : public Transport {
 public:
  void Open() override {}
  void Send(std::string_view bytes) override { reader_.Append(bytes); }
  void Close() override {}

  // Acknowledges what was sent; false when nothing was.
  bool Answer(Client& client) {
    RawPacket packet;
    std::string acks;
    while (reader_.Next(packet) == PacketReader::Result::Packet)
      if (const auto publish = DecodePublish(packet); publish && publish->qos == 1) {
        acks += EncodePuback(publish->packetId);
        ++delivered;
      }
    if (acks.empty()) return false;
    client.OnReceived(acks, 0);
    return true;
  }

  std::size_t delivered = 0;

 private:
  PacketReader reader_;
};

class NoCalls final : public DeskLinkSink {
 public:
  void OnReceivedCall(const ReceivedCall&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 10000;
  char pattern[] = "/tmp/outbox-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path folder(pattern);
  const std::filesystem::path outbox = folder / "mqtt-outbox";

  // The backlog: calls of the usual size, one per line, as an earlier run left them.
  std::string backlog;
  for (int i = 0; i < calls; ++i)
    backlog +=
        CallMessageJson({CallId("front-desk", "20261215143005", 1 + i % 4, i), "front-desk", 1 + i % 4,
                         "+1555" + std::to_string(1000000 + i), "20261215143005",
                         "call-0" + std::to_string(1 + i % 4) + "-12-15-202649(" + std::to_string(i) + ")SS.txt", ""}) +
        "\n";
  if (!WriteAndSync(outbox, backlog, O_TRUNC)) return 1;

  MqttSettings settings;
  settings.host = "127.0.0.1";
  settings.desk = "front-desk";
  CountingFile file;
  AcknowledgingBroker broker;
  NoCalls sink;
  DeskLink link(settings, broker, file, outbox.wstring(), sink);

  const auto started = std::chrono::steady_clock::now();
  link.Start(0);
  link.MqttClient().OnOpened(0);
  link.MqttClient().OnReceived(std::string{0x20, 0x02, 0x00, 0x00}, 0);  // CONNACK
  while (broker.Answer(link.MqttClient())) {
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const bool emptied = !std::filesystem::exists(outbox);
  std::filesystem::remove_all(folder);
  std::printf("outbox backlog: %d calls, %zu bytes\n", calls, backlog.size());
  std::printf(
      "delivered %zu messages in %.3f s; written %llu bytes (%.1f x the backlog) with %llu flushes; "
      "outbox %s\n",
      broker.delivered, seconds, file.bytesWritten,
      static_cast<double>(file.bytesWritten) / static_cast<double>(backlog.size()), file.flushes,
      emptied ? "empty" : "NOT empty");
  return emptied && broker.delivered >= static_cast<std::size_t>(calls) ? 0 : 1;
}
