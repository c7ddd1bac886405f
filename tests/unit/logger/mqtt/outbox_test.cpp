/*
 * Runs a file-backed queue of call messages against a real temporary folder. The file has to
 * mirror the queue after each step: one JSON payload per line, in the order the calls were added.
 * Add returns a token, and Remove takes that token rather than a position, so calls can leave in
 * any order. A restart is played by building a second Outbox over the same path and calling Load,
 * whose entries carry the tokens to remove them by.
 */
#include "logger/mqtt/outbox.h"

#include <gtest/gtest.h>

#include "logger/mqtt/call_message.h"
#include "tests/unit/logger/mqtt/posix_outbox_file.h"
#include "tests/unit/logger/posix_logger_platform.h"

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
  // One append per Add: a new call is written behind the others, without replacing the file.
  EXPECT_EQ(file.appends, 3);
  EXPECT_EQ(ReadFile(Path()), Call(0) + "\n" + Call(1) + "\n" + Call(2) + "\n");

  outbox.Remove(second);
  EXPECT_EQ(ReadFile(Path()), Call(0) + "\n" + Call(2) + "\n");
  outbox.Remove(first);
  outbox.Remove(first);  // twice changes nothing
  outbox.Remove(third);
  EXPECT_FALSE(std::filesystem::exists(Path())) << "an empty outbox leaves no file";
}

TEST_F(OutboxTest, ANewRunFindsTheCallsInOrderAndDropsACutLastLine) {
  {
    Outbox earlier = Open();
    earlier.Add(Call(0));
    earlier.Add(Call(1));
  }
  // A crash in the middle of a write, and a line that is not a call.
  {
    // Two whole calls, a complete line that is no call, then 20 characters of a third call with no
    // line end.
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
  EXPECT_EQ(ReadFile(Path()), Call(1) + "\n" + Call(3) + "\n");
}

TEST_F(OutboxTest, CallsRemovedFromTheMiddleLeaveTheOthersInOrder) {
  {
    Outbox earlier = Open();
    std::vector<std::uint64_t> tokens;
    for (int i = 0; i < 5; ++i) tokens.push_back(earlier.Add(Call(i)));
    // Of calls 0 to 4, 1 and 3 leave and 5 joins at the end, which leaves 0, 2, 4, 5.
    earlier.Remove(tokens[1]);
    earlier.Remove(tokens[3]);
    earlier.Add(Call(5));
    EXPECT_EQ(earlier.Size(), 4u);
  }
  Outbox later = Open();
  const auto entries = later.Load();
  ASSERT_EQ(entries.size(), 4u);
  const int expected[] = {0, 2, 4, 5};
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].payload, Call(expected[i])) << i;
  // Index 2 holds call 4 and index 0 holds call 0, so 2 and 5 stay.
  later.Remove(entries[2].token);
  later.Remove(entries[0].token);
  EXPECT_EQ(ReadFile(Path()), Call(2) + "\n" + Call(5) + "\n");
}

}  // namespace
}  // namespace qv590::logger
