// What the library keeps of each line for the program's reads, and the copy into the program's buffer.
#include "virtual_box/library/line_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "virtual_box/protocol/parameters.h"

namespace qv590::box {
namespace {

TEST(LibraryText, CopiesAtMostSizeMinusOneBytesAndAlwaysTerminates) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(CopyText("1234567890", buffer, sizeof buffer), 7u);
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_EQ(CopyText("12", buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "12");
  EXPECT_EQ(CopyText("", buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(CopyText("abc", nullptr, 8), 0u);
  buffer[0] = 'x';
  EXPECT_EQ(CopyText("abc", buffer, 0), 0u);
  EXPECT_EQ(buffer[0], 'x');
}

TEST(LineStore, KeepsEachFieldPerLineIndex) {
  LineStore store;
  store.Apply(TextMessage{3, Field::CallerId, "+1555"});
  store.Apply(RingMessage{3, 2});
  store.Apply(ParametersMessage{3, {11, 12, 13, 14, 15, 16}});
  store.Apply(TextMessage{7, Field::Digits, "123"});
  store.Apply(TextMessage{2, Field::Version, std::string(40, 'v')});  // longer than its buffer: cut to 31 bytes
  store.Apply(EventMessage{3, 9, 0});                                 // not a value: changes nothing
  EXPECT_EQ(store.Text(3, Field::CallerId), "+1555");
  EXPECT_EQ(store.RingIndex(3), 2);
  EXPECT_EQ(FormatParameters(store.Parameters(3)), "11 12 13 14 15 16");
  EXPECT_EQ(store.Text(7, Field::Digits), "123");
  EXPECT_EQ(store.Text(0, Field::CallerId), "");
  EXPECT_EQ(store.RingIndex(2), 0);
  EXPECT_EQ(store.Text(2, Field::Version), std::string(31, 'v'));
  char buffer[4];
  EXPECT_EQ(store.CopyText(3, Field::CallerId, buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "+15");
}

TEST(LineStore, AValueIsUnreadFromItsEventUntilTheProgramReadsIt) {
  LineStore store;
  EXPECT_FALSE(store.Unread(1, Field::CallerId));
  store.MarkAnnounced(1, Field::CallerId);
  EXPECT_TRUE(store.Unread(1, Field::CallerId));
  EXPECT_FALSE(store.Unread(1, Field::Digits)) << "one field's event leaves the others alone";
  EXPECT_FALSE(store.Unread(2, Field::CallerId)) << "one line's event leaves the others alone";
  store.MarkRead(1, Field::CallerId);
  EXPECT_FALSE(store.Unread(1, Field::CallerId));
}

// Two events may announce one value: it stays unread until the program has read it for each; a read without an
// event, or one more than the events, changes nothing; a disabled line (255) forgets every announcement.
TEST(LineStore, AValueTwoEventsAnnouncedIsUnreadUntilReadTwice) {
  LineStore store;
  store.MarkAnnounced(0, Field::CallerId);
  store.MarkAnnounced(0, Field::CallerId);
  store.MarkRead(0, Field::CallerId);
  EXPECT_TRUE(store.Unread(0, Field::CallerId)) << "read once, for the first event";
  store.MarkRead(0, Field::CallerId);
  EXPECT_FALSE(store.Unread(0, Field::CallerId));
  store.MarkRead(0, Field::CallerId);
  store.MarkAnnounced(0, Field::CallerId);
  EXPECT_TRUE(store.Unread(0, Field::CallerId)) << "a read beyond the events is not kept for later";
  store.MarkAnnounced(0, Field::CallerId);
  store.MarkAnnounced(0, Field::Digits);
  store.MarkAllRead(0);
  EXPECT_FALSE(store.Unread(0, Field::CallerId));
  EXPECT_FALSE(store.Unread(0, Field::Digits));
}

TEST(LineStore, EventsAnnounceTheTextTheProgramReads) {
  EXPECT_EQ(AnnouncedField(7), Field::Version);
  EXPECT_EQ(AnnouncedField(11), Field::Version);
  EXPECT_EQ(AnnouncedField(9), Field::CallerId);
  EXPECT_EQ(AnnouncedField(10), Field::Digits);
  EXPECT_EQ(AnnouncedField(13), Field::Id);
  EXPECT_EQ(AnnouncedField(14), Field::Collateral);
  for (const int code : {8, 12, 170, 187, 238, 255, 100}) EXPECT_FALSE(AnnouncedField(code)) << code;
}

}  // namespace
}  // namespace qv590::box
