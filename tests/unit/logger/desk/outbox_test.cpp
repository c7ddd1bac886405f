#include "logger/desk/outbox.h"

#include <gtest/gtest.h>

#include "logger/desk/call_message.h"
#include "tests/support/logger/posix_logger_platform.h"
#include "tests/support/logger/posix_outbox_file.h"

namespace qv590::logger {
namespace {

using testing::PosixOutboxFile;
using testing::ReadFile;
using testing::WidePath;

std::string Call(int counter) {
  return CallMessageJson({CallId("A", "20261215100000", 1, counter), "A", 1, "555", "20261215100000", "", ""});
}

class OutboxTest : public ::testing::Test {
 protected:
  std::filesystem::path Path() const { return folder.path() / "mqtt-outbox"; }
  Outbox Open() { return Outbox(file, WidePath(Path())); }

  qv590::testing::TemporaryFolder folder;
  PosixOutboxFile file;
};

TEST_F(OutboxTest, EachCallIsOnDiskAtOnceAndLeavesWhenDelivered) {
  Outbox outbox = Open();
  EXPECT_TRUE(outbox.Load().empty());
  const auto first = outbox.Add(Call(0));
  EXPECT_EQ(ReadFile(Path()), Call(0) + "\n");
  const auto second = outbox.Add(Call(1));
  const auto third = outbox.Add(Call(2));
  EXPECT_EQ(file.appends, 3);
  EXPECT_EQ(ReadFile(Path()), Call(0) + "\n" + Call(1) + "\n" + Call(2) + "\n");

  outbox.Remove(second);
  EXPECT_EQ(outbox.Size(), 2u);
  EXPECT_EQ(ReadFile(Path()), Call(0) + "\n" + Call(1) + "\n" + Call(2) + "\n") << "delivered calls leave in batches";
  outbox.Compact();
  EXPECT_EQ(ReadFile(Path()), Call(0) + "\n" + Call(2) + "\n") << "a clean end leaves only the undelivered";
  outbox.Remove(first);
  outbox.Remove(first);  // twice changes nothing
  EXPECT_EQ(outbox.Size(), 1u);
  outbox.Remove(third);
  EXPECT_FALSE(std::filesystem::exists(Path())) << "an empty outbox leaves no file";
  EXPECT_EQ(file.replaces, 1);
}

TEST_F(OutboxTest, ACallWhoseAppendWasRefusedIsWrittenWithTheNextCallOrAtTheEnd) {
  const struct {
    const char* what;
    std::size_t cutAt;  // the refused append wrote this many bytes
    bool nextCall;      // another call follows; else the program ends with the broker away
  } cases[] = {
      {"refused whole, then a call", 0, true},
      {"refused whole, then the end", 0, false},
      {"cut after 10 bytes, then a call", 10, true},
      {"cut after 10 bytes, then the end", 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Path());
    {
      Outbox outbox = Open();
      outbox.Add(Call(0));
      file.cutNextAppendAt = c.cutAt;
      outbox.Add(Call(1));
      if (c.nextCall) {
        outbox.Add(Call(2));
        EXPECT_EQ(ReadFile(Path()), Call(0) + "\n" + Call(1) + "\n" + Call(2) + "\n") << "at the next chance";
      }
      outbox.Compact();  // a clean end, nothing delivered
    }
    const std::string expected = Call(0) + "\n" + Call(1) + "\n" + (c.nextCall ? Call(2) + "\n" : "");
    EXPECT_EQ(ReadFile(Path()), expected);
    Outbox next = Open();
    EXPECT_EQ(next.Load().size(), c.nextCall ? 3u : 2u) << "the next start finds every call";
  }
}

TEST_F(OutboxTest, ANewRunFindsTheCallsInOrderAndDropsACutLastLine) {
  {
    Outbox earlier = Open();
    earlier.Add(Call(0));
    earlier.Add(Call(1));
  }
  // A crash in the middle of a write, and a line that is not a call.
  {
    std::string content = ReadFile(Path()) + "garbage\n" + Call(2).substr(0, 20);
    qv590::testing::WriteWholeFile(Path(), content);
  }
  Outbox later = Open();
  const auto entries = later.Load();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].payload, Call(0));
  EXPECT_EQ(entries[1].payload, Call(1));
  EXPECT_EQ(ReadFile(Path()), Call(0) + "\n" + Call(1) + "\n") << "rewritten whole, so a new call starts a new line";
  later.Add(Call(3));
  later.Remove(entries[0].token);
  later.Compact();
  EXPECT_EQ(ReadFile(Path()), Call(1) + "\n" + Call(3) + "\n");
}

TEST_F(OutboxTest, CallsRemovedFromTheMiddleLeaveTheOthersInOrder) {
  {
    Outbox earlier = Open();
    std::vector<std::uint64_t> tokens;
    for (int i = 0; i < 5; ++i) tokens.push_back(earlier.Add(Call(i)));
    earlier.Remove(tokens[1]);
    earlier.Remove(tokens[3]);
    earlier.Add(Call(5));
    EXPECT_EQ(earlier.Size(), 4u);
    earlier.Compact();
  }
  Outbox later = Open();
  const auto entries = later.Load();
  ASSERT_EQ(entries.size(), 4u);
  const int expected[] = {0, 2, 4, 5};
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].payload, Call(expected[i])) << i;
  later.Remove(entries[2].token);
  later.Remove(entries[0].token);
  later.Compact();
  EXPECT_EQ(ReadFile(Path()), Call(2) + "\n" + Call(5) + "\n");
}

// What an earlier run (or an older Ringbook) may have left: every whole call is kept, in order, and the next
// call starts on a line of its own.
TEST_F(OutboxTest, EveryWholeCallIsKeptAndTheNextStartsOnItsOwnLine) {
  const std::string cut = Call(9).substr(0, 30);
  struct Case {
    const char* what;
    std::string content;
    std::vector<int> kept;
  };
  const Case cases[] = {
      {"a cut last line", Call(0) + "\n" + cut, {0}},
      {"a whole last line without its line end", Call(0) + "\n" + Call(1), {0, 1}},
      {"a call glued onto a cut line", cut + Call(1) + "\n" + Call(2) + "\n", {1, 2}},
      {"two cut lines glued, then a call", cut + cut + Call(3) + "\n", {3}},
      {"Windows line ends and an empty line", Call(0) + "\r\n\r\n" + Call(1) + "\r\n", {0, 1}},
      {"garbage around calls", "x\n" + Call(0) + "\n{\"id\":1}\n" + Call(1) + "\n", {0, 1}},
      {"nothing whole", cut + "\n" + cut, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qv590::testing::WriteWholeFile(Path(), c.content);
    std::vector<std::string> expected;
    for (const int counter : c.kept) expected.push_back(Call(counter));
    {
      Outbox outbox = Open();
      std::vector<std::string> loaded;
      for (const auto& entry : outbox.Load()) loaded.push_back(entry.payload);
      EXPECT_EQ(loaded, expected);
      outbox.Add(Call(7));
    }
    expected.push_back(Call(7));
    EXPECT_EQ(qv590::testing::Lines(ReadFile(Path())).back(), Call(7)) << ReadFile(Path());
    Outbox again = Open();
    std::vector<std::string> reloaded;
    for (const auto& entry : again.Load()) reloaded.push_back(entry.payload);
    EXPECT_EQ(reloaded, expected);
  }
}

// A write cut short in this run (a full disk): the next call rewrites the file, so nothing is glued or lost.
TEST_F(OutboxTest, ACallAfterACutWriteIsNotGluedToIt) {
  Outbox outbox = Open();
  outbox.Load();
  outbox.Add(Call(0));
  file.cutNextAppendAt = 25;
  outbox.Add(Call(1));
  outbox.Add(Call(2));
  EXPECT_EQ(ReadFile(Path()), Call(0) + "\n" + Call(1) + "\n" + Call(2) + "\n") << "the cut call written again";
  EXPECT_EQ(outbox.Size(), 3u);
  Outbox later = Open();
  const auto entries = later.Load();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].payload, Call(0));
  EXPECT_EQ(entries[1].payload, Call(1));
  EXPECT_EQ(entries[2].payload, Call(2));
}

// Delivering a backlog costs writes in proportion to it, not to its square: delivered calls leave in batches.
TEST_F(OutboxTest, DeliveringABacklogWritesInProportionToIt) {
  constexpr int kCalls = 1000;
  std::vector<std::uint64_t> tokens;
  std::size_t backlog = 0;
  Outbox outbox = Open();
  outbox.Load();
  for (int i = 0; i < kCalls; ++i) {
    tokens.push_back(outbox.Add(Call(i)));
    backlog += Call(i).size() + 1;
  }
  const std::size_t appended = file.bytesWritten;
  EXPECT_EQ(appended, backlog);
  // Acknowledged in windows of ten, out of order within each, as a broker may.
  for (std::size_t i = 0; i < tokens.size(); i += 10)
    for (std::size_t j = std::min(i + 10, tokens.size()); j-- > i;) outbox.Remove(tokens[j]);
  EXPECT_FALSE(std::filesystem::exists(Path()));
  EXPECT_LE(file.bytesWritten - appended, backlog) << "rewrites wrote more than the backlog once over";
  EXPECT_LE(file.replaces, 2 * kCalls / static_cast<int>(kCompactionBatch));
}

// Calls delivered at any point leave, the others stay in order, whatever the batches.
TEST_F(OutboxTest, BatchedRemovalKeepsExactlyTheUndelivered) {
  std::vector<std::uint64_t> tokens;
  {
    Outbox outbox = Open();
    outbox.Load();
    for (int i = 0; i < 300; ++i) tokens.push_back(outbox.Add(Call(i)));
    for (int i = 0; i < 300; ++i)
      if (i % 3 != 0) outbox.Remove(tokens[static_cast<std::size_t>(i)]);
    EXPECT_EQ(outbox.Size(), 100u);
    EXPECT_GT(file.replaces, 0) << "two thirds delivered: rewritten on the way";
  }  // ended without Compact, as a crash: delivered calls may remain, never an undelivered one lost
  Outbox later = Open();
  const auto entries = later.Load();
  std::vector<int> counters;  // of the calls loaded, in file order
  for (const auto& entry : entries) {
    int counter = 0;
    while (counter < 300 && Call(counter) != entry.payload) ++counter;
    counters.push_back(counter);
  }
  EXPECT_TRUE(std::is_sorted(counters.begin(), counters.end()));
  for (int i = 0; i < 300; i += 3) EXPECT_NE(std::find(counters.begin(), counters.end(), i), counters.end()) << i;
  EXPECT_LT(counters.size(), 300u);
}

}  // namespace
}  // namespace qv590::logger
