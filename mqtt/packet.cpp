/*
 * Translates between MQTT 3.1.1 packets and the structs the client works with. For sending, the
 * Encode functions fill an Encoder with the body, and its Packet puts the type, flags and length
 * in front. For receiving, PacketReader gathers stream bytes in Append and gives out one RawPacket
 * per call of Next, which the Decode functions then check and take apart, with nullopt for what
 * breaks the format. A body over the reader's limit is handed on cut, and its rest is dropped as
 * it arrives.
 */
#include "mqtt/packet.h"

#include <algorithm>

#include "base/utf8.h"
#include "base/wipe.h"

namespace qv590::mqtt {
namespace {

constexpr std::size_t kMaxRemainingLength = 268435455;  // four length bytes

class Encoder {
 public:
  Encoder() = default;
  // For a packet that holds a secret (CONNECT, the password): room for the whole body from the start, so no
  // growth frees a copy of it, and the body is wiped when the encoder goes.
  explicit Encoder(std::size_t secretBodySize) : secret_(true) { body_.reserve(secretBodySize); }
  ~Encoder() {
    if (secret_) WipeString(body_);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  void Byte(std::uint8_t value) { body_ += static_cast<char>(value); }
  void Word(std::uint16_t value) {
    Byte(static_cast<std::uint8_t>(value >> 8));
    Byte(static_cast<std::uint8_t>(value & 0xFF));
  }
  // A length-prefixed field; callers keep it under 65536 bytes.
  void Text(std::string_view text) {
    Word(static_cast<std::uint16_t>(text.size()));
    body_.append(text);
  }
  void Raw(std::string_view bytes) { body_.append(bytes); }

  // The whole packet in storage of its own size: nothing grows, so no partial copy is freed.
  std::string Packet(PacketType type, std::uint8_t flags) const {
    std::string packet;
    packet.reserve(1 + 4 + body_.size());
    // The type fills the high four bits and the flags the low four: a retained QoS 1 PUBLISH (type
    // 3, flags 3) starts with 0x33.
    packet += static_cast<char>((static_cast<std::uint8_t>(type) << 4) | (flags & 0x0F));
    std::size_t length = body_.size();
    // Seven bits a byte, lowest first, with the top bit set while more follow: 321 is 2 * 128 + 65
    // and becomes 0xC1 0x02. The test comes at the end so that an empty body still gets its zero
    // byte.
    do {
      auto digit = static_cast<std::uint8_t>(length % 128);
      length /= 128;
      if (length > 0) digit |= 0x80;
      packet += static_cast<char>(digit);
    } while (length > 0);
    packet += body_;
    return packet;
  }

 private:
  std::string body_;
  bool secret_ = false;
};

class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : bytes_(bytes) {}
  std::optional<std::uint8_t> Byte() {
    if (at_ >= bytes_.size()) return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }
  std::optional<std::uint16_t> Word() {
    const auto high = Byte();
    const auto low = Byte();
    if (!high || !low) return std::nullopt;
    return static_cast<std::uint16_t>((*high << 8) | *low);
  }
  // The result points into the decoded bytes and must be copied if it is to outlive them.
  std::optional<std::string_view> Text() {
    const auto length = Word();
    // at_ never passes the end, so the subtraction cannot wrap.
    if (!length || bytes_.size() - at_ < *length) return std::nullopt;
    const std::string_view text = bytes_.substr(at_, *length);
    at_ += *length;
    return text;
  }
  std::string_view Rest() {
    const std::string_view rest = bytes_.substr(at_);
    at_ = bytes_.size();
    return rest;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

bool HasWildcard(std::string_view topic) { return topic.find_first_of("+#") != std::string_view::npos; }

}  // namespace

std::string EncodeConnect(const ConnectOptions& options) {
  const bool withUser = options.username.has_value();
  // The protocol allows no password without a user name, so a password alone is left out.
  const bool withPassword = withUser && options.password.has_value();
  std::uint8_t flags = 0;
  if (options.cleanSession) flags |= 0x02;
  if (options.will) {
    flags |= 0x04;
    // The will's QoS sits in bits 3 and 4. A clean session with a retained QoS 1 will gives 0x02 +
    // 0x04 + 0x08 + 0x20 = 0x2E.
    flags |= static_cast<std::uint8_t>((options.will->qos & 0x03) << 3);
    if (options.will->retain) flags |= 0x20;
  }
  if (withPassword) flags |= 0x40;
  if (withUser) flags |= 0x80;

  constexpr std::size_t kField = 2;  // a length-prefixed field's length
  // Must count every field written below: if the body outgrew this, the string would move and free
  // a copy of the password unwiped. A client id of 5 bytes and nothing else makes 2 + 4 + 1 + 1 +
  // 2 + 2 + 5 = 17.
  std::size_t bodySize = kField + 4 + 1 + 1 + 2 + kField + options.clientId.size();
  if (options.will) bodySize += kField + options.will->topic.size() + kField + options.will->payload.size();
  if (withUser) bodySize += kField + options.username->size();
  if (withPassword) bodySize += kField + options.password->size();
  Encoder encoder(bodySize);
  encoder.Text("MQTT");
  encoder.Byte(4);  // protocol level 3.1.1
  encoder.Byte(flags);
  encoder.Word(options.keepAliveSeconds);
  // The order from here on is fixed by the protocol, and the flags tell the broker which fields to
  // expect.
  encoder.Text(options.clientId);
  if (options.will) {
    encoder.Text(options.will->topic);
    encoder.Text(options.will->payload);
  }
  if (withUser) encoder.Text(*options.username);
  if (withPassword) encoder.Text(*options.password);
  return encoder.Packet(PacketType::Connect, 0);
}

std::string EncodePublish(const PublishPacket& publish) {
  Encoder encoder;
  encoder.Text(publish.topic);
  // A QoS 0 packet has no id; the receiver would take one for the start of the payload.
  if (publish.qos > 0) encoder.Word(publish.packetId);
  encoder.Raw(publish.payload);
  std::uint8_t flags = static_cast<std::uint8_t>((publish.qos & 0x03) << 1);
  if (publish.dup && publish.qos > 0) flags |= 0x08;
  if (publish.retain) flags |= 0x01;
  return encoder.Packet(PacketType::Publish, flags);
}

std::string EncodePuback(std::uint16_t packetId) {
  Encoder encoder;
  encoder.Word(packetId);
  return encoder.Packet(PacketType::Puback, 0);
}

std::string EncodeSubscribe(std::uint16_t packetId, std::string_view topicFilter, std::uint8_t qos) {
  Encoder encoder;
  encoder.Word(packetId);
  encoder.Text(topicFilter);
  encoder.Byte(qos);
  return encoder.Packet(PacketType::Subscribe, 0x02);  // the flags 3.1.1 fixes for SUBSCRIBE
}

// With no body the packet is two bytes, the type and a zero length.
std::string EncodePingreq() { return Encoder().Packet(PacketType::Pingreq, 0); }

std::string EncodeDisconnect() { return Encoder().Packet(PacketType::Disconnect, 0); }

PacketReader::PacketReader(std::size_t keepLimit) : keepLimit_(keepLimit) {}

void PacketReader::Append(std::string_view bytes) {
  if (malformed_) return;
  // The rest of a cut packet comes first in the new bytes. With 1,800 still to skip and 2,000
  // arriving, the last 200 are kept as the start of the next packet.
  if (skipRemaining_ > 0) {
    const std::size_t skipped = std::min(skipRemaining_, bytes.size());
    skipRemaining_ -= skipped;
    bytes.remove_prefix(skipped);
  }
  buffer_.append(bytes);
}

PacketReader::Result PacketReader::Next(RawPacket& packet) {
  // Once malformed, the stream has no packet boundary to go on from, so this holds until Reset.
  if (malformed_) return Result::Malformed;
  if (skipRemaining_ > 0 || buffer_.empty()) return Result::NeedMore;
  const auto first = static_cast<std::uint8_t>(buffer_[0]);
  const std::uint8_t type = first >> 4;
  // 3.1.1 reserves the types 0 and 15.
  if (type == 0 || type == 15) return malformed_ = true, Result::Malformed;

  std::size_t length = 0;
  std::size_t headerSize = 1;
  for (int shift = 0;; shift += 7) {
    // Nothing has been taken from the buffer yet, so the next call reads the header again from its
    // first byte.
    if (headerSize >= buffer_.size()) return Result::NeedMore;
    const auto digit = static_cast<std::uint8_t>(buffer_[headerSize++]);
    length |= static_cast<std::size_t>(digit & 0x7F) << shift;
    if ((digit & 0x80) == 0) break;
    // This was the fourth length byte and it still announces another, but the format ends at four.
    if (headerSize == 5) return malformed_ = true, Result::Malformed;
  }
  if (length > kMaxRemainingLength) return malformed_ = true, Result::Malformed;

  // With a limit of 1,000, a body of 3,000 and 1,200 bytes of it here, 1,000 are handed on, 200
  // are dropped now and 1,800 are left to skip.
  const std::size_t kept = std::min(length, keepLimit_);
  // Waits only for the part that is kept, so a cut packet is handed on before all of it has come.
  if (buffer_.size() - headerSize < kept) return Result::NeedMore;
  packet.type = static_cast<PacketType>(type);
  packet.flags = first & 0x0F;
  packet.body.assign(buffer_, headerSize, kept);
  packet.cut = kept < length;
  // The rest of a cut packet is dropped as it arrives, never held.
  const std::size_t available = buffer_.size() - headerSize;
  const std::size_t consumed = std::min(available, length);
  // If anything is left to skip, the erase below empties the buffer, so Append can drop bytes
  // without looking at what is stored.
  skipRemaining_ = length - consumed;
  buffer_.erase(0, headerSize + consumed);
  return Result::Packet;
}

// Needed between connections: half a packet from the old one would otherwise be joined to the
// first bytes of the new one.
void PacketReader::Reset() {
  buffer_.clear();
  skipRemaining_ = 0;
  malformed_ = false;
}

std::optional<Connack> DecodeConnack(const RawPacket& packet) {
  if (packet.type != PacketType::Connack || packet.flags != 0 || packet.body.size() != 2) return std::nullopt;
  const auto acknowledge = static_cast<std::uint8_t>(packet.body[0]);
  // Only the lowest bit, session present, may be set in this byte.
  if ((acknowledge & 0xFE) != 0) return std::nullopt;
  return Connack{(acknowledge & 1) != 0, static_cast<std::uint8_t>(packet.body[1])};
}

std::optional<PublishPacket> DecodePublish(const RawPacket& packet) {
  if (packet.type != PacketType::Publish) return std::nullopt;
  PublishPacket publish;
  // Bit 3 is dup, bits 1 and 2 the QoS and bit 0 retain: flags of 0x0B mean a repeated, retained
  // QoS 1 message.
  publish.qos = (packet.flags >> 1) & 0x03;
  publish.dup = (packet.flags & 0x08) != 0;
  publish.retain = (packet.flags & 0x01) != 0;
  // QoS 3 does not exist, and a QoS 0 message is never sent again, so it cannot be a duplicate.
  if (publish.qos == 3 || (publish.qos == 0 && publish.dup)) return std::nullopt;
  Decoder decoder(packet.body);
  const auto topic = decoder.Text();
  // Wildcards belong in subscriptions, not in the topic of a message. A body cut inside its topic
  // fails here too, since the length then runs past the end.
  if (!topic || topic->empty() || HasWildcard(*topic) || !IsValidUtf8(*topic)) return std::nullopt;
  publish.topic.assign(*topic);
  if (publish.qos > 0) {
    const auto id = decoder.Word();
    if (!id || *id == 0) return std::nullopt;
    publish.packetId = *id;
  }
  publish.payload.assign(decoder.Rest());
  publish.payloadCut = packet.cut;
  return publish;
}

std::optional<std::uint16_t> DecodePuback(const RawPacket& packet) {
  if (packet.type != PacketType::Puback || packet.flags != 0 || packet.body.size() != 2) return std::nullopt;
  return Decoder(packet.body).Word();
}

std::optional<Suback> DecodeSuback(const RawPacket& packet) {
  // A cut packet is refused because some of its return codes would be missing.
  if (packet.type != PacketType::Suback || packet.flags != 0 || packet.cut) return std::nullopt;
  Decoder decoder(packet.body);
  Suback suback;
  const auto id = decoder.Word();
  // At least one return code has to follow the id.
  if (!id || decoder.AtEnd()) return std::nullopt;
  suback.packetId = *id;
  for (const char code : decoder.Rest()) {
    const auto value = static_cast<std::uint8_t>(code);
    // 0 to 2 are the QoS granted and 0x80 is a refusal; any other code makes the whole packet
    // invalid.
    if (value > 2 && value != 0x80) return std::nullopt;
    suback.returnCodes.push_back(value);
  }
  return suback;
}

bool IsPingresp(const RawPacket& packet) {
  return packet.type == PacketType::Pingresp && packet.flags == 0 && packet.body.empty();
}

}  // namespace qv590::mqtt
