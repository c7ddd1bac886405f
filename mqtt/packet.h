#pragma once
// MQTT 3.1.1 control packets: encoding what a client sends, cutting the broker's byte stream into packets,
// and decoding what a client receives. Pure byte work, no sockets.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv590::mqtt {

enum class PacketType : std::uint8_t {
  Connect = 1,
  Connack,
  Publish,
  Puback,
  Pubrec,
  Pubrel,
  Pubcomp,
  Subscribe,
  Suback,
  Unsubscribe,
  Unsuback,
  Pingreq,
  Pingresp,
  Disconnect
};

struct Will {
  std::string topic;
  std::string payload;
  std::uint8_t qos = 1;
  bool retain = true;
};

struct ConnectOptions {
  std::string clientId;
  bool cleanSession = false;
  std::uint16_t keepAliveSeconds = 30;
  std::optional<Will> will;
  std::optional<std::string> username;
  std::optional<std::string> password;  // sent only with a username, as the protocol requires
};

struct PublishPacket {
  std::string topic;
  std::string payload;
  std::uint8_t qos = 0;
  bool retain = false;
  bool dup = false;
  std::uint16_t packetId = 0;  // QoS 1 and 2 only
  bool payloadCut = false;     // received: the packet was longer than the reader keeps
};

std::string EncodeConnect(const ConnectOptions& options);
std::string EncodePublish(const PublishPacket& publish);
std::string EncodePuback(std::uint16_t packetId);
std::string EncodeSubscribe(std::uint16_t packetId, std::string_view topicFilter, std::uint8_t qos);
std::string EncodePingreq();
std::string EncodeDisconnect();

// One packet from the broker: its type, the flags of its first byte and the bytes after its length.
struct RawPacket {
  PacketType type = PacketType::Connect;
  std::uint8_t flags = 0;
  std::string body;
  bool cut = false;  // longer than the reader keeps: body holds only the first bytes
};

// Collects the broker's bytes and hands out whole packets. A packet longer than keepLimit is not held:
// its first keepLimit bytes are kept (enough for a PUBLISH's topic and packet id) and the rest skipped.
class PacketReader {
 public:
  // Room for the longest topic (65535 bytes) with its length and a packet id.
  static constexpr std::size_t kDefaultKeepLimit = 65535 + 4;

  explicit PacketReader(std::size_t keepLimit = kDefaultKeepLimit);

  enum class Result { Packet, NeedMore, Malformed };
  void Append(std::string_view bytes);
  // Malformed (a bad length or type) sticks until Reset: the stream cannot be trusted after it.
  Result Next(RawPacket& packet);
  void Reset();

 private:
  std::size_t keepLimit_;
  std::string buffer_;
  std::size_t skipRemaining_ = 0;  // bytes of a cut packet still to be dropped
  bool malformed_ = false;
};

struct Connack {
  bool sessionPresent = false;
  std::uint8_t returnCode = 0;  // 0 accepted; 4 bad user name or password; 5 not authorised
};

std::optional<Connack> DecodeConnack(const RawPacket& packet);
std::optional<PublishPacket> DecodePublish(const RawPacket& packet);
// PUBACK: the packet id it acknowledges.
std::optional<std::uint16_t> DecodePuback(const RawPacket& packet);
struct Suback {
  std::uint16_t packetId = 0;
  std::vector<std::uint8_t> returnCodes;  // granted QoS 0-2, or 0x80 for a refusal
};
std::optional<Suback> DecodeSuback(const RawPacket& packet);
bool IsPingresp(const RawPacket& packet);

}  // namespace qv590::mqtt
