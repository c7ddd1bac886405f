/*
 * Pins the MQTT codec to exact bytes: encoders are compared with packets built by hand, and
 * decoders are given what a reader cut from a byte stream. A PacketReader takes chunks through
 * Append and hands out one RawPacket per Next until it answers NeedMore or Malformed. The Decode
 * functions then turn a RawPacket into a value, or into nothing if it breaks a rule of its type.
 * Framing and content are thus checked apart: a packet can be cut correctly and still be refused
 * by its decoder.
 */
#include "mqtt/packet.h"

#include <gtest/gtest.h>

#include <string>

namespace qv590::mqtt {
namespace {

// Takes ints and casts each one, because a braced list of char would reject values such as 0xEC as
// narrowing where char is signed.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

TEST(MqttPacket, ConnectCarriesWillCredentialsKeptSessionAndKeepAlive) {
  ConnectOptions options;
  options.clientId = "ringbook-A";
  options.keepAliveSeconds = 30;
  options.will = Will{"q/desk/A/status", "offline", 1, true};
  options.username = "u";
  options.password = "pw";

  // The length 55 is 10 for protocol name, level, flags and keep-alive, then each string with its
  // two length bytes: 12 + 17 + 9 + 3 + 4. The flags are 0x80 + 0x40 + 0x20 + 0x08 + 0x04 = 0xEC,
  // the last being the will flag; 0x02, clean session, stays clear so that the broker keeps the
  // session.
  const std::string expected = Bytes({0x10, 55, 0, 4}) + "MQTT" +
                               Bytes({4, 0xEC, 0, 30}) +  // level 4; user, password, will retain, QoS 1
                               Bytes({0, 10}) + "ringbook-A" + Bytes({0, 15}) + "q/desk/A/status" + Bytes({0, 7}) +
                               "offline" + Bytes({0, 1}) + "u" + Bytes({0, 2}) + "pw";
  EXPECT_EQ(EncodeConnect(options), expected);
}

TEST(MqttPacket, ConnectWithoutUserSendsNoPasswordAndCleanSessionSetsItsFlag) {
  ConnectOptions options;
  options.clientId = "c";
  options.cleanSession = true;
  options.keepAliveSeconds = 0;
  options.password = "secret";  // without a user name the protocol allows no password
  const std::string packet = EncodeConnect(options);
  // Length 13 is the same 10 bytes plus 2 + 1 for the client id; of the flags only clean session,
  // 0x02, is set.
  EXPECT_EQ(packet, Bytes({0x10, 13, 0, 4}) + "MQTT" + Bytes({4, 0x02, 0, 0, 0, 1}) + "c");
  EXPECT_EQ(packet.find("secret"), std::string::npos);
}

TEST(MqttPacket, PublishSubscribeAndSmallPackets) {
  PublishPacket publish{"a/b", "hi", 1, true, true, 0x0102, false};
  // 0x3B is PUBLISH 0x30 with DUP 0x08, QoS 1 as 0x02 and retain 0x01. The length 9 is 2 + 3 for
  // the topic, 2 for the packet id and 2 for the payload, which has no length of its own.
  EXPECT_EQ(EncodePublish(publish), Bytes({0x3B, 9, 0, 3}) + "a/b" + Bytes({1, 2}) + "hi");
  publish.qos = 0;  // no packet id, and DUP is never set on QoS 0
  EXPECT_EQ(EncodePublish(publish), Bytes({0x31, 7, 0, 3}) + "a/b" + "hi");
  EXPECT_EQ(EncodeSubscribe(7, "q/call", 1), Bytes({0x82, 11, 0, 7, 0, 6}) + "q/call" + Bytes({1}));
  EXPECT_EQ(EncodePuback(0xABCD), Bytes({0x40, 2, 0xAB, 0xCD}));
  EXPECT_EQ(EncodePingreq(), Bytes({0xC0, 0}));
  EXPECT_EQ(EncodeDisconnect(), Bytes({0xE0, 0}));
}

TEST(MqttPacket, RemainingLengthUsesUpToFourBytes) {
  const PublishPacket publish{"t", std::string(200, 'x'), 0, false, false, 0, false};
  // 203 is 1 * 128 + 75: the low seven bits go first with the continuation bit, 0x80 + 75 = 0xCB,
  // and the 1 follows.
  const std::string packet = EncodePublish(publish);  // 3 + 200 = 203 = 0xCB 0x01
  EXPECT_EQ(packet.substr(0, 3), Bytes({0x30, 0xCB, 0x01}));
  EXPECT_EQ(packet.size(), 3u + 203u);
}

TEST(MqttPacketReader, FindsEveryPacketWhateverTheChunksAre) {
  const PublishPacket publish{"q/call", std::string(300, 'p'), 1, false, false, 9, false};
  const std::string stream =
      Bytes({0x20, 2, 1, 0}) + EncodePublish(publish) + Bytes({0xD0, 0}) + Bytes({0x40, 2, 0, 9});
  // A chunk of 1 splits even the PUBLISH's two-byte length, while 1000 delivers the whole stream
  // of 323 bytes at once, so that one Append has to yield four packets.
  for (std::size_t chunk : {1u, 2u, 3u, 7u, 1000u}) {
    SCOPED_TRACE(chunk);
    PacketReader reader;
    std::vector<RawPacket> packets;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
      reader.Append(std::string_view(stream).substr(at, chunk));
      RawPacket packet;
      while (reader.Next(packet) == PacketReader::Result::Packet) packets.push_back(packet);
    }
    ASSERT_EQ(packets.size(), 4u);
    const auto connack = DecodeConnack(packets[0]);
    ASSERT_TRUE(connack);
    EXPECT_TRUE(connack->sessionPresent);
    const auto received = DecodePublish(packets[1]);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->topic, "q/call");
    EXPECT_EQ(received->packetId, 9);
    EXPECT_EQ(received->payload, publish.payload);
    EXPECT_TRUE(IsPingresp(packets[2]));
    EXPECT_EQ(DecodePuback(packets[3]), std::optional<std::uint16_t>(9));
  }
}

TEST(MqttPacketReader, ALongPacketKeepsItsStartAndTheStreamStaysInStep) {
  // The limit of 16 applies to the body kept, not to the packet's length: 2 + 1 bytes of topic and
  // 2 of packet id leave room for 11 of the 5000 payload bytes. The rest must still be counted
  // off, or the PINGRESP behind it would be looked for inside the payload.
  PacketReader reader(16);
  const PublishPacket big{"t", std::string(5000, 'x'), 1, false, false, 3, false};
  const std::string stream = EncodePublish(big) + Bytes({0xD0, 0});
  RawPacket packet;
  for (std::size_t at = 0; at < stream.size(); at += 100) reader.Append(std::string_view(stream).substr(at, 100));
  ASSERT_EQ(reader.Next(packet), PacketReader::Result::Packet);
  EXPECT_TRUE(packet.cut);
  EXPECT_EQ(packet.body.size(), 16u);
  const auto publish = DecodePublish(packet);
  ASSERT_TRUE(publish);
  EXPECT_EQ(publish->packetId, 3);  // so the cut message can still be acknowledged
  EXPECT_TRUE(publish->payloadCut);
  ASSERT_EQ(reader.Next(packet), PacketReader::Result::Packet);
  EXPECT_TRUE(IsPingresp(packet));
  EXPECT_EQ(reader.Next(packet), PacketReader::Result::NeedMore);
}

// Types 0 and 15 are reserved, and a fourth length byte may not carry the continuation bit. After
// such a header the next packet's start is unknown, so good bytes appended later must not revive
// the reader; only Reset does.
TEST(MqttPacketReader, BadHeadersAreMalformedUntilReset) {
  for (const std::string& bad : {Bytes({0x00, 0}), Bytes({0xF0, 0}), Bytes({0x30, 0x80, 0x80, 0x80, 0x80, 0x01})}) {
    PacketReader reader;
    reader.Append(bad);
    RawPacket packet;
    EXPECT_EQ(reader.Next(packet), PacketReader::Result::Malformed);
    reader.Append(Bytes({0xD0, 0}));
    EXPECT_EQ(reader.Next(packet), PacketReader::Result::Malformed);
    reader.Reset();
    reader.Append(Bytes({0xD0, 0}));
    EXPECT_EQ(reader.Next(packet), PacketReader::Result::Packet);
  }
}

TEST(MqttPacketDecode, RejectsWhatThe311RulesForbid) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"CONNACK with flags", Bytes({0x21, 2, 0, 0})},
      {"CONNACK too long", Bytes({0x20, 3, 0, 0, 0})},
      {"CONNACK reserved bits", Bytes({0x20, 2, 2, 0})},
      {"PUBLISH QoS 3", Bytes({0x36, 5, 0, 1}) + "t" + Bytes({0, 1})},
      {"PUBLISH QoS 0 with DUP", Bytes({0x38, 3, 0, 1}) + "t"},
      {"PUBLISH wildcard topic", Bytes({0x30, 3, 0, 1}) + "#"},
      {"PUBLISH empty topic", Bytes({0x30, 2, 0, 0})},
      {"PUBLISH topic longer than body", Bytes({0x30, 3, 0, 9}) + "t"},
      {"PUBLISH packet id 0", Bytes({0x32, 5, 0, 1}) + "t" + Bytes({0, 0})},
      {"PUBLISH topic not UTF-8", Bytes({0x30, 3, 0, 1, 0xFF})},
      {"PUBACK short", Bytes({0x40, 1, 0})},
      {"SUBACK bad code", Bytes({0x90, 3, 0, 1, 3})},
      {"SUBACK no codes", Bytes({0x90, 2, 0, 1})},
      {"PINGRESP with body", Bytes({0xD0, 1, 0})},
  };
  for (const Case& c : cases) {
    PacketReader reader;
    reader.Append(c.bytes);
    RawPacket packet;
    // The framing of these cases is sound, so the reader has to pass them on. Each packet then
    // goes through all the decoders, which also shows that none accepts a packet of another type.
    ASSERT_EQ(reader.Next(packet), PacketReader::Result::Packet) << c.what;
    EXPECT_FALSE(DecodeConnack(packet) || DecodePublish(packet) || DecodePuback(packet) || DecodeSuback(packet) ||
                 IsPingresp(packet))
        << c.what;
  }
}

}  // namespace
}  // namespace qv590::mqtt
