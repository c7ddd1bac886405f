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

// A record of the given content type with a body of the given length, its bytes telling which record it is.
std::string MakeRecord(unsigned char type, std::size_t body, std::size_t index) {
  std::string record{static_cast<char>(type), 3, 3, static_cast<char>(body >> 8), static_cast<char>(body & 0xFF)};
  for (std::size_t i = 0; i < body; ++i) record += static_cast<char>((index * 31 + i) & 0xFF);
  return record;
}

TEST(TlsRecordBuffer, HoldsAtMostTheRecordsOfTheLongestHandshakeMessageAndRefusesOneByteMore) {
  static_assert(kMaxTlsBuffered == 5 * (5 + 16384 + 2048));
  std::string five;
  for (std::size_t i = 0; i < 5; ++i) five += MakeRecord(22, kMaxTlsRecordBody, i);
  ASSERT_EQ(five.size(), kMaxTlsBuffered);
  const std::string nextHeader = MakeRecord(22, 100, 5).substr(0, 1);
  struct Case {
    const char* what;
    std::vector<std::string> appends;  // in turn, none of it used
    bool lastAccepted;
  };
  const Case cases[] = {
      {"five largest records at once", {five}, true},
      {"five largest records, then a byte of a sixth", {five, nextHeader}, false},
      {"five largest records and a byte of a sixth at once", {five + nextHeader}, false},
      {"all but the last byte, then it", {five.substr(0, five.size() - 1), five.substr(five.size() - 1)}, true},
      {"all but the last byte, then it and one more",
       {five.substr(0, five.size() - 1), five.substr(five.size() - 1) + nextHeader},
       false},
      {"a handshake message that never ends, in records of 300 bytes",
       {[] {
         std::string many;
         for (std::size_t i = 0; many.size() <= kMaxTlsBuffered; ++i) many += MakeRecord(22, 295, i);
         return many;
       }()},
       false},
  };
  for (const Case& c : cases) {
    TlsRecordBuffer buffer;
    for (std::size_t i = 0; i + 1 < c.appends.size(); ++i) ASSERT_TRUE(buffer.Append(c.appends[i])) << c.what;
    EXPECT_EQ(buffer.Append(c.appends.back()), c.lastAccepted) << c.what;
    if (c.lastAccepted) {
      EXPECT_EQ(buffer.Size(), kMaxTlsBuffered) << c.what;
      EXPECT_EQ(std::string(buffer.WholeRecords().data(), buffer.WholeRecords().size()), five) << c.what;
    } else {
      EXPECT_TRUE(buffer.WholeRecords().empty()) << c.what << ": the connection is closed";
      EXPECT_FALSE(buffer.Append(std::string("\x15\x03\x03\x00\x02\x01\x00", 7))) << c.what << ": stays refused";
    }
  }
  // What the engine has used makes room again: the bound is on what is held, not on the stream.
  TlsRecordBuffer used;
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(used.Append(five)) << round;
    used.Consume(five.size());
  }
  ASSERT_TRUE(used.Append(five));
  used.Consume(MakeRecord(22, kMaxTlsRecordBody, 0).size());
  EXPECT_TRUE(used.Append(MakeRecord(23, kMaxTlsRecordBody, 9)));
  EXPECT_FALSE(used.Append(nextHeader));
}

TEST(TlsRecordBuffer, OnceTheHandshakeIsDoneOnlyDataAndAlertsAreTakenAndARenegotiationIsRefused) {
  EXPECT_EQ(RecordAfterHandshake(23), AfterHandshake::Data);  // also what TLS 1.3 sends after its handshake
  EXPECT_EQ(RecordAfterHandshake(21), AfterHandshake::Alert);
  EXPECT_EQ(RecordAfterHandshake(22), AfterHandshake::Refused);  // HelloRequest, a new ClientHello's answer
  EXPECT_EQ(RecordAfterHandshake(20), AfterHandshake::Refused);  // change_cipher_spec of a new handshake
}

// A long stream of records of mixed sizes, cut at random, taken by an engine that sometimes uses one record,
// sometimes all, sometimes none before more bytes come: the buffer compacts itself many times on the way.
struct MixedStream {
  std::string bytes;
  std::vector<std::string> records;
};

MixedStream Mixed(std::mt19937& random, std::size_t atLeast) {
  MixedStream stream;
  const std::size_t sizes[] = {0, 1, 40, 1000, 16384, kMaxTlsRecordBody - 1, kMaxTlsRecordBody};
  while (stream.bytes.size() < atLeast) {
    const std::size_t pick = std::uniform_int_distribution<std::size_t>(0, 9)(random);
    const std::size_t body =
        pick < std::size(sizes) ? sizes[pick] : std::uniform_int_distribution<std::size_t>(2, 600)(random);
    const auto type = static_cast<unsigned char>(std::uniform_int_distribution<int>(20, 23)(random));
    stream.records.push_back(MakeRecord(type, body, stream.records.size()));
    stream.bytes += stream.records.back();
  }
  return stream;
}

TEST(TlsRecordBuffer, AfterCompactingItselfItHandsOnWholeRecordsAndStillRefusesWhatIsNotTls) {
  std::mt19937 random(59);
  for (int round = 0; round < 60; ++round) {
    const MixedStream stream = Mixed(random, 300000);  // far more than the 32 KB after which it compacts
    TlsRecordBuffer buffer;
    std::vector<std::string> handed;
    // The engine: one record at a time, or all of them in one go.
    const auto take = [&](bool oneAtATime) {
      for (std::span<char> whole = buffer.WholeRecords(); !whole.empty(); whole = buffer.WholeRecords()) {
        std::size_t used = 0;
        for (std::size_t offset = 0; offset < whole.size();) {
          ASSERT_GE(whole.size() - offset, kTlsHeaderSize) << "a cut record handed on";
          const std::size_t record = kTlsHeaderSize + (static_cast<unsigned char>(whole[offset + 3]) << 8 |
                                                       static_cast<unsigned char>(whole[offset + 4]));
          ASSERT_LE(offset + record, whole.size()) << "a cut record handed on";
          handed.emplace_back(whole.data() + offset, record);
          offset += record;
          used = offset;
          if (oneAtATime) break;
        }
        buffer.Consume(used);
      }
    };
    for (std::size_t at = 0; at < stream.bytes.size();) {
      const std::size_t chunk =
          std::min(stream.bytes.size() - at, std::uniform_int_distribution<std::size_t>(1, 20000)(random));
      ASSERT_TRUE(buffer.Append(std::string_view(stream.bytes).substr(at, chunk))) << "round " << round << " at " << at;
      at += chunk;
      // Sometimes the engine uses nothing before more bytes come (while there is room for them).
      const int mode = std::uniform_int_distribution<int>(0, 2)(random);
      if (mode == 2 && buffer.Size() < kMaxTlsBuffered - 40000) continue;
      take(mode == 0);
    }
    take(false);
    ASSERT_TRUE(buffer.Empty());
    ASSERT_EQ(handed, stream.records) << "round " << round;
    EXPECT_FALSE(buffer.Append(std::string("\x17\x03\x03\x00\x01x\x20", 7))) << "round " << round;
  }
}

TEST(TlsRecordBuffer, ABadHeaderAfterCompactionIsRefusedWhereverItComes) {
  std::mt19937 random(61);
  for (int round = 0; round < 200; ++round) {
    const MixedStream stream = Mixed(random, 40000);
    // Everything but the last record, used record by record: the front moves past 16 KB and the buffer compacts.
    TlsRecordBuffer buffer;
    const std::size_t last = stream.bytes.size() - stream.records.back().size();
    ASSERT_TRUE(buffer.Append(std::string_view(stream.bytes).substr(0, last)));
    std::size_t lastUsed = 0;
    for (std::span<char> whole = buffer.WholeRecords(); !whole.empty(); whole = buffer.WholeRecords()) {
      lastUsed = kTlsHeaderSize + (static_cast<unsigned char>(whole[3]) << 8 | static_cast<unsigned char>(whole[4]));
      // The last record stays: bytes come before the engine has used it.
      if (lastUsed == whole.size() && std::uniform_int_distribution<int>(0, 1)(random) == 0) break;
      buffer.Consume(lastUsed);
    }
    // Then the last record in two pieces, the second followed by the first byte of a plain MQTT CONNACK.
    const std::string& record = stream.records.back();
    const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, record.size())(random);
    ASSERT_TRUE(buffer.Append(std::string_view(record).substr(0, cut))) << "round " << round;
    EXPECT_FALSE(buffer.Append(std::string(record.substr(cut)) + "\x20")) << "round " << round << " cut " << cut;
    EXPECT_TRUE(buffer.WholeRecords().empty());
  }
}

}  // namespace
}  // namespace qv590::tls
