#include "logger/tls/tls_records.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/file_bytes.h"

namespace qv590::tls {
namespace {

// What a TLS 1.2 server sent in one session: its handshake flight, a first application record, a 2 KB one
// and its close_notify alert. Recorded once from a real server; the body lengths are read off the recording.
const std::vector<std::size_t> kRecordedBodies = {65, 791, 300, 4, 186, 1, 40, 28, 2072, 26};

std::string Recorded() { return testing::ReadWholeFile(QV590_TLS_SERVER_STREAM); }

// The records as their boundaries say, each whole.
std::vector<std::string> Records(const std::string& stream) {
  std::vector<std::string> records;
  std::size_t at = 0;
  for (const std::size_t body : kRecordedBodies) {
    records.push_back(stream.substr(at, kTlsHeaderSize + body));
    at += kTlsHeaderSize + body;
  }
  EXPECT_EQ(at, stream.size()) << "the recording is exactly these records";
  return records;
}

// Feeds the stream in chunks ending at the given cut points; after each chunk an engine takes the whole records
// one at a time (like Schannel, which leaves the rest as "extra"). Returns the records it was handed.
std::vector<std::string> FeedCut(const std::string& stream, const std::vector<std::size_t>& cuts) {
  TlsRecordBuffer buffer;
  std::vector<std::string> handed;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const std::size_t to = i < cuts.size() ? cuts[i] : stream.size();
    EXPECT_TRUE(buffer.Append(std::string_view(stream).substr(from, to - from)));
    from = to;
    for (std::span<char> whole = buffer.WholeRecords(); !whole.empty(); whole = buffer.WholeRecords()) {
      const std::size_t first =
          kTlsHeaderSize + (static_cast<unsigned char>(whole[3]) << 8 | static_cast<unsigned char>(whole[4]));
      EXPECT_LE(first, whole.size());
      handed.emplace_back(whole.data(), std::min(first, whole.size()));
      buffer.Consume(first);
    }
  }
  EXPECT_TRUE(buffer.Empty());
  return handed;
}

TEST(TlsRecordBuffer, EveryCutOfARecordedSessionHandsOnTheSameWholeRecords) {
  const std::string stream = Recorded();
  const std::vector<std::string> records = Records(stream);
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) ASSERT_EQ(FeedCut(stream, {cut}), records) << "cut at " << cut;
  std::vector<std::size_t> everyByte;
  for (std::size_t cut = 1; cut < stream.size(); ++cut) everyByte.push_back(cut);
  EXPECT_EQ(FeedCut(stream, everyByte), records) << "one byte at a time";
  std::mt19937 random(23);
  for (int round = 0; round < 500; ++round) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0;;) {
      at += std::uniform_int_distribution<std::size_t>(1, 700)(random);
      if (at >= stream.size()) break;
      cuts.push_back(at);
    }
    ASSERT_EQ(FeedCut(stream, cuts), records) << "round " << round;
  }
}

TEST(TlsRecordBuffer, SeveralWholeRecordsComeAsOneRunAndACutOneWaits) {
  const std::string stream = Recorded();
  const std::vector<std::string> records = Records(stream);
  TlsRecordBuffer buffer;
  const std::size_t threeAndAHalf = records[0].size() + records[1].size() + records[2].size() + 2;
  ASSERT_TRUE(buffer.Append(stream.substr(0, threeAndAHalf)));
  EXPECT_EQ(buffer.WholeRecords().size(), threeAndAHalf - 2);
  buffer.Consume(records[0].size());  // the engine used one and left the rest as extra
  const std::span<char> rest = buffer.WholeRecords();
  EXPECT_EQ(std::string(rest.data(), rest.size()), records[1] + records[2]);
  buffer.Consume(rest.size());
  EXPECT_TRUE(buffer.WholeRecords().empty()) << "two bytes of a header are not a record";
  EXPECT_EQ(buffer.Size(), 2u);
}

TEST(TlsRecordBuffer, BytesThatCannotBeTlsAreRefused) {
  const std::string maxBody(kMaxTlsRecordBody, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  };
  const Case cases[] = {
      {"an MQTT CONNACK from a plain listener", std::string("\x20\x02\x00\x00", 4), false},
      {"an HTTP reply", "HTTP/1.1 400 Bad Request\r\n", false},
      {"content type 24 (heartbeat)", std::string("\x18\x03\x03\x00\x01x", 6), false},
      {"content type 19", std::string("\x13\x03\x03\x00\x01x", 6), false},
      {"version 2.0", std::string("\x16\x02\x00\x00\x01x", 6), false},
      {"a body one byte over the limit", std::string("\x17\x03\x03\x48\x01", 5), false},
      {"a body at the limit", std::string("\x17\x03\x03\x48\x00", 5) + maxBody, true},
      {"an alert", std::string("\x15\x03\x03\x00\x02\x01\x00", 7), true},
      {"a first header still cut", std::string("\x16\x03", 2), true},
  };
  for (const Case& c : cases) {
    TlsRecordBuffer buffer;
    EXPECT_EQ(buffer.Append(c.bytes), c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_TRUE(buffer.WholeRecords().empty()) << c.what;
      EXPECT_FALSE(buffer.Append(std::string("\x15\x03\x03\x00\x02\x01\x00", 7))) << c.what << ": stays refused";
    }
  }
  // A bad header behind a good record is found too, even before the good record is used.
  TlsRecordBuffer behind;
  EXPECT_FALSE(behind.Append(std::string("\x15\x03\x03\x00\x02\x01\x00", 7) + "\x20\x02\x00\x00"));
}

}  // namespace
}  // namespace qv590::tls
