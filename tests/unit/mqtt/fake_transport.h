#pragma once
// A transport that keeps what the client sends, cut into packets, and counts opens and closes. The test
// plays the broker by calling the client's OnOpened / OnReceived / OnClosed itself.
#include <cstdlib>
#include <string>
#include <vector>

#include "base/wipe.h"
#include "mqtt/client.h"
#include "mqtt/packet.h"

namespace qv590::testing {

class FakeTransport : public mqtt::Transport {
 public:
  void Open() override { ++opens; }
  void Send(std::string_view bytes) override { reader.Append(bytes); }
  void Close() override { ++closes; }

  // Everything sent since the last call, as packets.
  std::vector<mqtt::RawPacket> TakePackets() {
    std::vector<mqtt::RawPacket> packets;
    mqtt::RawPacket packet;
    while (reader.Next(packet) == mqtt::PacketReader::Result::Packet) packets.push_back(packet);
    return packets;
  }

  int opens = 0;
  int closes = 0;
  mqtt::PacketReader reader;
};

// A transport for a test that watches the heap for the password: what the client sends stays in one buffer,
// reserved up front (so it never grows and frees a copy) and wiped when the transport goes. It cuts nothing into
// packets, since a packet reader's copies would leave the password behind themselves.
class SecretKeepingTransport : public mqtt::Transport {
 public:
  static constexpr std::size_t kRoom = 1 << 20;

  SecretKeepingTransport() { sent.reserve(kRoom); }
  ~SecretKeepingTransport() override { WipeString(sent); }
  void Open() override { ++opens; }
  void Send(std::string_view bytes) override {
    if (sent.size() + bytes.size() > sent.capacity()) std::abort();  // the test sends more than it planned for
    sent.append(bytes);
  }
  void Close() override { ++closes; }

  int opens = 0;
  int closes = 0;
  std::string sent;
};

inline std::string Connack(std::uint8_t returnCode = 0) {
  return std::string{0x20, 0x02, 0x00, static_cast<char>(returnCode)};
}
inline std::string Puback(std::uint16_t id) {
  return std::string{0x40, 0x02, static_cast<char>(id >> 8), static_cast<char>(id & 0xFF)};
}

}  // namespace qv590::testing
