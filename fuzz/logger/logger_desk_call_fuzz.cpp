// A call from another desk, from the broker's bytes to the log: after the connection is acknowledged, any
// publishes (call messages with any members, any topics and payloads) and any raw bytes reach the desk link.
// Every call it hands on is logged, shown as received, counted once, named from this desk's phonebook (whose
// number rules, an empty trunk prefix among them, the input chooses) before the message's own name, and opens
// only a web address; none is published again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "device/null_device_api.h"
#include "fuzz/logger/memory_logger_platform.h"
#include "fuzz/require.h"
#include "logger/core/caller_logger.h"
#include "logger/desk/call_message.h"
#include "logger/desk/desk_link.h"
#include "logger/phonebook/phonebook.h"
#include "mqtt/packet.h"

namespace {

using qv590::logger::LoggerField;
using qv590::testing::Require;

constexpr wchar_t kOutboxPath[] = L"C:\\Tools\\mqtt-outbox";

class Transport : public qv590::mqtt::Transport {
 public:
  void Open() override {}
  void Send(std::string_view bytes) override { sent.Append(bytes); }
  void Close() override {}
  qv590::mqtt::PacketReader sent;
};

class OutboxFile : public qv590::logger::OutboxFile {
 public:
  std::optional<std::string> ReadAll(const std::wstring&) override { return content; }
  bool Append(const std::wstring&, std::string_view bytes) override {
    content = content.value_or("") + std::string(bytes);
    return true;
  }
  bool Replace(const std::wstring&, std::string_view bytes) override {
    content = std::string(bytes);
    return true;
  }
  void Remove(const std::wstring&) override { content.reset(); }
  std::optional<std::string> content;
};

class View : public qv590::logger::LoggerView {
 public:
  void SetFieldText(LoggerField field, const std::wstring& text) override { texts[field] = text; }
  std::wstring FieldText(LoggerField field) const override {
    const auto found = texts.find(field);
    return found == texts.end() ? std::wstring() : found->second;
  }
  void EnableField(LoggerField, bool) override {}
  std::map<LoggerField, std::wstring> texts;
};

class Directory : public qv590::logger::CallDirectory {
 public:
  explicit Directory(const qv590::phonebook::Phonebook& book) : book_(book) {}
  std::string NameFor(std::string_view number) override {
    const auto name = book_.Find(number);
    return name ? std::string(*name) : std::string();
  }
  std::string E164For(std::string_view number) override {
    return qv590::phonebook::E164(qv590::phonebook::Canonical(number, book_.rules()));
  }

 private:
  const qv590::phonebook::Phonebook& book_;
};

class Notices : public qv590::logger::CallNotifier {
 public:
  void ShowCallNotice(const std::wstring&, const std::wstring& text) override {
    last = text;
    ++count;
  }
  std::wstring last;
  int count = 0;
};

// Hands each call to the logger, as the program's window does, and checks what became of it.
class Sink : public qv590::logger::DeskLinkSink {
 public:
  Sink(qv590::logger::CallerLogger& logger, qv590::testing::MemoryLoggerPlatform& platform, View& view,
       Notices& notices, const qv590::phonebook::Phonebook& book)
      : logger_(logger), platform_(platform), view_(view), notices_(notices), book_(book) {}

  void OnReceivedCall(const qv590::logger::ReceivedCall& call) override {
    Require(call.lineNumber >= 1 && call.lineNumber <= 4);
    Require(qv590::WideFromUtf8(call.numberUtf8) == call.number);
    const std::size_t files = platform_.files.size();
    const int notices = notices_.count;
    logger_.LogCallFromElsewhere(call);
    ++handed;
    Require(logger_.CallCounter() == handed);
    Require(platform_.files.size() == files + 1);
    Require(view_.FieldText(LoggerField::CallerId) == call.number);
    Require(view_.FieldText(LoggerField::LineId) == std::to_wstring(call.lineNumber));
    // A notice only as the page rule allows (a flood of peers' calls gives at most a few); when one is given,
    // the desk's own name for the number first, else the one the message carried.
    Require(notices_.count - notices <= 1);
    if (notices_.count == notices) return;
    const auto own = book_.Find(call.numberUtf8);
    const std::string name = own ? std::string(*own) : call.name;
    const std::wstring shown = qv590::WideFromUtf8(name).value_or(L"");
    Require(notices_.last == (shown.empty() ? call.number : shown + L"\n" + call.number));
  }

  int handed = 0;

 private:
  qv590::logger::CallerLogger& logger_;
  qv590::testing::MemoryLoggerPlatform& platform_;
  View& view_;
  Notices& notices_;
  const qv590::phonebook::Phonebook& book_;
};

qv590::phonebook::Phonebook Book(std::uint8_t choice) {
  const qv590::phonebook::NumberRules rules[] = {
      {"1", "", "011"}, {"39", "", "00"}, {"44", "0", "00"}, {"", "0", "00"}, {"", "", "00"}};
  qv590::phonebook::Phonebook book(rules[choice % std::size(rules)]);
  book.Add({{"Known", {"+1 202 555 0142", "020 7946 0018"}}, {"Rome", {"+39 06 1234 5678"}}, {"Short", {"112"}}});
  book.Index();
  return book;
}

std::string AnyDesk(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0: return "A";  // this desk's own
    case 1: return "B";
    case 2: return "C";
    default: return input.ConsumeRandomLengthString(20);
  }
}

std::string AnyTopic(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0:
    case 1: return "office/call";
    case 2: return "office/desk/" + AnyDesk(input) + "/call";
    case 3: return "homeassistant/status";
    default: return input.ConsumeRandomLengthString(40);
  }
}

// A call message with members the input gives, most of them plausible.
std::string CallPayload(FuzzedDataProvider& input, int index) {
  qv590::logger::CallMessage call;
  call.desk = AnyDesk(input);
  call.line = input.ConsumeIntegralInRange(0, 5);
  call.number = input.ConsumeRandomLengthString(140);
  call.calldate = input.ConsumeBool() ? "20170305140709" : input.ConsumeRandomLengthString(16);
  call.id = input.ConsumeBool() ? call.desk + "-" + call.calldate + "-" + std::to_string(index)
                                : input.ConsumeRandomLengthString(30);
  call.log = input.ConsumeBool() ? "" : input.ConsumeRandomLengthString(30);
  call.name = input.ConsumeBool() ? "" : input.ConsumeRandomLengthString(300);
  return qv590::logger::CallMessageJson(call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the number rules, and whether the rest is the broker's stream as it is (as the seeds
  // are) or the publishes and bytes it describes.
  const qv590::phonebook::Phonebook book = Book(data[0] & 0x7F);
  const bool raw = (data[0] & 0x80) != 0;
  FuzzedDataProvider input(data + 1, size - 1);

  qv590::testing::MemoryLoggerPlatform platform;
  qv590::NullDeviceApi device;
  View view;
  qv590::logger::UrlSetting url(platform);
  url.Save(L"http://crm.test/pop?n={number}&e={number_e164}&w={name}&l={line}");
  qv590::logger::CallerLogger logger(device, platform, view, url);
  Directory directory(book);
  Notices notices;
  logger.SetOffice({"A", true, &directory, &notices, {}});

  qv590::logger::MqttSettings settings;
  settings.host = "127.0.0.1";
  settings.topic = "office";
  settings.desk = "A";
  settings.subscribe = true;
  Transport transport;
  OutboxFile outbox;
  Sink sink(logger, platform, view, notices, book);
  qv590::logger::DeskLink link(settings, transport, outbox, kOutboxPath, sink);
  link.SeedDelay(1);
  link.Start(0);
  link.MqttClient().OnOpened(0);
  link.MqttClient().OnReceived(std::string{0x20, 0x02, 0x00, 0x00}, 0);  // the broker accepts the desk

  qv590::mqtt::Millis now = 0;
  if (raw) link.MqttClient().OnReceived(input.ConsumeRemainingBytesAsString(), 1000);
  for (int index = 0; input.remaining_bytes() > 0 && index < 64; ++index) {
    now += input.ConsumeIntegralInRange<qv590::mqtt::Millis>(0, 70000);
    std::string bytes;
    switch (input.ConsumeIntegralInRange(0, 2)) {
      case 0:
      case 1: {
        qv590::mqtt::PublishPacket publish;
        publish.topic = AnyTopic(input);
        publish.qos = input.ConsumeIntegralInRange<std::uint8_t>(0, 2);
        publish.retain = input.ConsumeBool();
        publish.dup = input.ConsumeBool();
        publish.packetId = input.ConsumeIntegral<std::uint16_t>();
        publish.payload = input.ConsumeBool() ? CallPayload(input, index) : input.ConsumeRandomLengthString(500);
        bytes = qv590::mqtt::EncodePublish(publish);
        break;
      }
      default: bytes = input.ConsumeRandomLengthString(300);
    }
    link.MqttClient().OnReceived(bytes, now);
  }

  for (const std::wstring& address : platform.openedAddresses) Require(address.starts_with(L"http://crm.test/pop?n="));
  // The desk publishes only its own presence and states: never a call from elsewhere.
  qv590::mqtt::RawPacket packet;
  while (transport.sent.Next(packet) == qv590::mqtt::PacketReader::Result::Packet) {
    if (const auto publish = qv590::mqtt::DecodePublish(packet))
      Require(publish->topic.find("/call") == std::string::npos);
  }
  Require(!outbox.content);
  return 0;
}
