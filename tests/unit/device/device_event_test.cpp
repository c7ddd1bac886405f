/*
 * Checks how a window message's two parameters become a device event, and how states and codes
 * become text. The line is bits 16 to 31 of wParam and the code bits 0 to 15, both unsigned; the
 * data is the low 32 bits of lParam, read as signed. The text lookups answer with empty text for
 * values they do not know.
 */
#include "device/device_event.h"

#include <gtest/gtest.h>

#include "tests/support/event_code_name.h"

namespace qv590 {
namespace {

using testing::EventCodeName;

struct DecodeCase {
  std::uint64_t wParam;
  std::int64_t lParam;
  int line;
  int code;
  std::int32_t data;
};

TEST(DecodeDeviceEvent, SplitsWParamIntoLineAndCode) {
  const DecodeCase cases[] = {
      {0x00030009, 0, 3, 9, 0},              // caller ID on line index 3
      {0x00000008, 7, 0, 8, 7},              // ring on line index 0
      {0x000200BB, 125, 2, 0xBB, 125},       // talk time
      {0xFFFFFFFF, -1, 0xFFFF, 0xFFFF, -1},  // all bits set: line is unsigned
      {0x0004000F, 0x7FFFFFFF, 4, 15, 0x7FFFFFFF},
      {0x1234500000007ull, -0x80000000ll, 0, 7, INT32_MIN},  // only the low 32 bits count
  };
  for (const auto& c : cases) {
    const DeviceEvent event = DecodeDeviceEvent(c.wParam, c.lParam);
    EXPECT_EQ(event.line, c.line) << std::hex << c.wParam;
    EXPECT_EQ(event.code, c.code) << std::hex << c.wParam;
    EXPECT_EQ(event.data, c.data) << std::hex << c.wParam;
  }
}

TEST(DecodeDeviceEvent, EncodingRoundTrips) {
  for (int line : {0, 1, 3, 4, 65535}) {
    for (int code : {7, 9, 0xAA, 0xFF, 65535}) {
      const DeviceEvent event = DecodeDeviceEvent(EncodeDeviceEventWParam(line, code), 42);
      EXPECT_EQ(event.line, line);
      EXPECT_EQ(event.code, code);
      EXPECT_EQ(event.data, 42);
    }
  }
}

static_assert(WM_DEVICE_EVENT == 0x400u + 180u, "WM_USER + 180");

// State 7 gives empty text although its neighbours have names, so an empty result does not prove
// that a state is out of range.
TEST(LineStateText, GivesTheTextOfEveryStateAndNothingOutsideTheTable) {
  const std::pair<int, std::string_view> cases[] = {
      {1, "HOOK ON PR+"},
      {2, "HOOK ON PR-"},
      {3, "HOOK ON NOPR"},
      {4, "HOOK OFF PR+"},
      {5, "HOOK OFF PR-"},
      {6, "No Line"},
      {7, ""},
      {8, "Ring Off"},
      {9, "NO HOOK PR+"},
      {10, "NO HOOK PR-"},
      {11, "NO HOOK NOPR"},
      {0, ""},
      {12, ""},
      {-1, ""},
  };
  for (const auto& [state, text] : cases) EXPECT_EQ(LineStateText(state), text) << state;
}

TEST(EventCodeName, NamesTheTableAndNothingElse) {
  EXPECT_EQ(EventCodeName(9), "EVT_CALLER_ID");
  EXPECT_EQ(EventCodeName(0xEE), "EVT_USB_ENABLE");
  EXPECT_EQ(EventCodeName(0xFF), "EVT_USB_DISABLE");
  // Numbers between and around the known codes must give empty text and not the name of a
  // neighbour.
  for (int code : {0, 6, 15, 100, 169, 171}) EXPECT_EQ(EventCodeName(code), "") << code;
}

}  // namespace
}  // namespace qv590
