// Events applied to the line table: the library calls each event makes (and does not make) and the cells it
// writes and leaves.
#include "console/line_monitor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/event_code_name.h"
#include "tests/unit/console/fake_device.h"
#include "tests/unit/console/fake_view.h"

namespace qv590::console {
namespace {

using ::testing::ElementsAre;
using testing::EventCodeName;
using testing::FakeDevice;
using testing::FakeView;
using ::testing::IsEmpty;

// Every cell but "Line ID" holds a text of its own before the event, so any write shows.
std::string OldText(int row, int column) { return "r" + std::to_string(row) + "c" + std::to_string(column); }

// What the fake library and window answer during one case. By default no caller ID is held, the
// line never rang and the phone number switch is on. Each text is different, so one that lands in
// the wrong column is noticed.
struct Answers {
  std::string callerId = "5551234";
  int callerIdResult = 0;
  int ringIndex = 0;
  std::string dialDigits = "123#";
  std::string collateralDigits = "987*";
  std::string cpuVersion = "V2.01";
  std::string cpuId = "ID-0042";
  bool showPhoneNumber = true;
};

// One event with its full expected effect. The effect is given as a difference from the filled
// table, so an empty map means that no cell may change, and an empty call list means that the
// library must not be called.
struct EventCase {
  std::string name;
  DeviceEvent event;
  Answers answers;
  std::vector<std::string> calls;      // library calls, in order
  std::map<int, std::string> written;  // column -> text on the event's row; every other cell keeps its text
};

// Members are built in the order declared, so the device and view exist before the monitor that is
// given them, and they are destroyed after it. Keep the monitor last.
class LineMonitorEvents : public ::testing::TestWithParam<EventCase> {
 protected:
  FakeDevice device;
  FakeView view;
  LineMonitor monitor{device, view};

  // Starts at column 1, leaving the line names as the table set them. The test checks those names
  // separately.
  void FillTable() {
    for (int row = 0; row < LineStatusTable::kRows; ++row) {
      for (int column = 1; column < LineStatusTable::kColumns; ++column) {
        monitor.Table().SetCell(row, column, OldText(row, column));
      }
    }
    // Drops the marks left by the table's initial state and by this filling. Without it, the
    // change set read after the event would hold the whole table and not just the event's writes.
    monitor.Table().TakeChangedCells();
  }
};

// Sets up the answers, fills the table, sends one event, then checks the calls, every cell, the
// change marks and the fields. The answers are copied before the event because the monitor asks
// the library while it handles it.
TEST_P(LineMonitorEvents, MakesTheseCallsAndWritesTheseCells) {
  const EventCase& c = GetParam();
  device.callerId = c.answers.callerId;
  device.callerIdResult = c.answers.callerIdResult;
  device.ringIndex = c.answers.ringIndex;
  device.dialDigits = c.answers.dialDigits;
  device.collateralDigits = c.answers.collateralDigits;
  device.cpuVersion = c.answers.cpuVersion;
  device.cpuId = c.answers.cpuId;
  view.showPhoneNumber = c.answers.showPhoneNumber;
  FillTable();

  monitor.OnDeviceMsg(c.event);

  // Compares the whole list, so an extra call, a missing one or a different order fails.
  EXPECT_EQ(device.calls, c.calls);
  std::uint64_t expectedChanges = 0;
  for (int row = 0; row < LineStatusTable::kRows; ++row) {
    EXPECT_EQ(monitor.Table().Cell(row, kColumnLineId), "Line" + std::to_string(row + 1));
    for (int column = 1; column < LineStatusTable::kColumns; ++column) {
      std::string expected = OldText(row, column);
      // For a line such as 4, 65535 or -1 no row matches, so every cell must still hold its old
      // text. The contains check is needed because at() throws for a column that is not listed.
      if (row == c.event.line && c.written.contains(column)) expected = c.written.at(column);
      EXPECT_EQ(monitor.Table().Cell(row, column), expected) << "row " << row << ", column " << column;
      // The expected marks are worked out from the texts, so a case never lists them. In
      // "MissedCall" only row 2, column 3 differs from its old text, and only that cell's bit is
      // expected.
      if (expected != OldText(row, column)) expectedChanges |= LineStatusTable::CellBit(row, column);
    }
  }
  // Compared as a whole mask, this also catches a cell that was marked although its final text is
  // right, for example one changed and then put back.
  EXPECT_EQ(monitor.Table().TakeChangedCells(), expectedChanges);
  EXPECT_THAT(view.fields, IsEmpty()) << "only the parameter answer touches the fields";
}

DeviceEvent Event(int line, int code, std::int32_t data = 0) { return DeviceEvent{line, code, data}; }
// A line state event carries the state in the data value, the same place where a talk time event
// carries its count.
DeviceEvent LineState(int line, int state) { return Event(line, EVT_LINE_STATE, state); }

// A nonzero result matters only to the hook off and no line cases, where it keeps the number in
// column 4. The caller ID event writes the number whatever the result.
Answers CallerIdHeld() {
  Answers a;
  a.callerIdResult = 1;
  return a;
}
// Leaves the caller ID result at 0, so in the hook off cases the ring count alone decides whether
// column 4 is cleared.
Answers Rang(int rings) {
  Answers a;
  a.ringIndex = rings;
  return a;
}
// With the switch off, a dial digit event must not even ask the library for the digits. The
// collateral digit event ignores the switch, and one case below shows that.
Answers SwitchOff() {
  Answers a;
  a.showPhoneNumber = false;
  return a;
}
// Every text is at least as long as the buffer it goes into, leaving no room for a terminator.
// Each uses its own letter, so a result of the right length from the wrong source still fails.
Answers Unterminated() {
  Answers a;
  a.callerId = std::string(200, 'N');
  a.dialDigits = std::string(kLongTextBufferSize, 'D');
  a.collateralDigits = std::string(kLongTextBufferSize, 'C');
  a.cpuVersion = std::string(kShortTextBufferSize, 'V');
  a.cpuId = std::string(100, 'I');
  return a;
}

// Columns 5, 6 and 7 hold the dialed number, the collateral digits and the talk time, which belong
// to one call and are emptied together. The caller's number in column 4 is left out because it is
// cleared under its own condition. This map must stay above kEventCases, which uses it during its
// own initialization.
const std::map<int, std::string> kCallProgressCleared = {{5, ""}, {6, ""}, {7, ""}};
// Takes the base map by value, so the shared constant is not changed. Map insert keeps an existing
// key, so the second map can add columns but cannot replace a text from the first.
std::map<int, std::string> With(std::map<int, std::string> cells, const std::map<int, std::string>& more) {
  cells.insert(more.begin(), more.end());
  return cells;
}

// Hook off and no line empty column 4 only when no caller ID is held and the ring count is zero or
// less. "HookOffAfterRings" has result 0 and count 2, so the number stays; "HookOffNeverRang" has
// count 0, so column 4 becomes empty. Hook on states write column 3 alone. Ring counts and talk
// times are padded to two digits without counting the sign: 7 gives "07", -5 gives "-05", and 3600
// stays "3600" with no split into minutes. Unknown states and codes change nothing.
const EventCase kEventCases[] = {
    {"DeviceEnable", Event(0, EVT_DEVICE_ENABLE), {}, {"GetCPUVersion(0)"}, {{1, "Enable"}, {2, "V2.01"}}},
    {"DeviceEnable2", Event(3, EVT_DEVICE_ENABLE_2), {}, {"GetCPUVersion(3)"}, {{1, "Enable"}, {2, "V2.01"}}},
    {"HookOnPrPos", LineState(1, LS_HOOK_ON_PR_POS), {}, {}, {{3, "HOOK ON PR+"}}},
    {"HookOnPrNeg", LineState(1, LS_HOOK_ON_PR_NEG), {}, {}, {{3, "HOOK ON PR-"}}},
    {"HookOnNoPr", LineState(2, LS_HOOK_ON_NOPR), {}, {}, {{3, "HOOK ON NOPR"}}},
    {"RingOff", LineState(2, LS_RING_OFF), {}, {}, {{3, "Ring Off"}}},
    {"NoHookPrPos", LineState(3, LS_NO_HOOK_PR_POS), {}, {}, {{3, "NO HOOK PR+"}}},
    {"NoHookPrNeg", LineState(3, LS_NO_HOOK_PR_NEG), {}, {}, {{3, "NO HOOK PR-"}}},
    {"NoHookNoPr", LineState(0, LS_NO_HOOK_NOPR), {}, {}, {{3, "NO HOOK NOPR"}}},
    // Hook off keeps the caller's number when a caller ID is held; the ring count is then not asked.
    {"HookOffPrPosWithCallerId",
     LineState(1, LS_HOOK_OFF_PR_POS),
     CallerIdHeld(),
     {"GetCallerID(1, 1 buffer)"},
     With(kCallProgressCleared, {{3, "HOOK OFF PR+"}})},
    {"HookOffPrNegWithCallerId",
     LineState(2, LS_HOOK_OFF_PR_NEG),
     CallerIdHeld(),
     {"GetCallerID(2, 1 buffer)"},
     With(kCallProgressCleared, {{3, "HOOK OFF PR-"}})},
    {"NoLineWithCallerId",
     LineState(3, LS_NO_LINE),
     CallerIdHeld(),
     {"GetCallerID(3, 1 buffer)"},
     With(kCallProgressCleared, {{3, "No Line"}})},
    {"HookOffAfterRings",
     LineState(0, LS_HOOK_OFF_PR_POS),
     Rang(2),
     {"GetCallerID(0, 1 buffer)", "GetRingIndex(0)"},
     With(kCallProgressCleared, {{3, "HOOK OFF PR+"}})},
    {"HookOffNeverRang",
     LineState(0, LS_HOOK_OFF_PR_NEG),
     Rang(0),
     {"GetCallerID(0, 1 buffer)", "GetRingIndex(0)"},
     With(kCallProgressCleared, {{3, "HOOK OFF PR-"}, {4, ""}})},
    {"NoLineNeverRang",
     LineState(2, LS_NO_LINE),
     Rang(0),
     {"GetCallerID(2, 1 buffer)", "GetRingIndex(2)"},
     With(kCallProgressCleared, {{3, "No Line"}, {4, ""}})},
    {"HookOffNegativeRingCount",
     LineState(1, LS_HOOK_OFF_PR_POS),
     Rang(-1),
     {"GetCallerID(1, 1 buffer)", "GetRingIndex(1)"},
     With(kCallProgressCleared, {{3, "HOOK OFF PR+"}, {4, ""}})},
    // Ringing keeps the caller's number and shows the count with at least two digits.
    {"RingThree", LineState(0, LS_RING), Rang(3), {"GetRingIndex(0)"}, With(kCallProgressCleared, {{3, "Ring:03"}})},
    {"RingTwelve", LineState(1, LS_RING), Rang(12), {"GetRingIndex(1)"}, With(kCallProgressCleared, {{3, "Ring:12"}})},
    {"RingMany", LineState(2, LS_RING), Rang(123), {"GetRingIndex(2)"}, With(kCallProgressCleared, {{3, "Ring:123"}})},
    {"RingZero", LineState(3, LS_RING), Rang(0), {"GetRingIndex(3)"}, With(kCallProgressCleared, {{3, "Ring:00"}})},
    {"RingNegative",
     LineState(3, LS_RING),
     Rang(-7),
     {"GetRingIndex(3)"},
     With(kCallProgressCleared, {{3, "Ring:-07"}})},
    {"RingLargest",
     LineState(3, LS_RING),
     Rang(2147483647),
     {"GetRingIndex(3)"},
     With(kCallProgressCleared, {{3, "Ring:2147483647"}})},
    {"LineStateZero", LineState(1, 0), {}, {}, {}},
    {"LineStateTwelve", LineState(1, 12), {}, {}, {}},
    {"LineStateNegative", LineState(1, -1), {}, {}, {}},
    // Caller ID: the result is not looked at.
    {"CallerId",
     Event(2, EVT_CALLER_ID),
     {},
     {"GetCallerID(2, 3 buffers)"},
     With(kCallProgressCleared, {{4, "5551234"}})},
    {"CallerIdHeld",
     Event(0, EVT_CALLER_ID),
     CallerIdHeld(),
     {"GetCallerID(0, 3 buffers)"},
     With(kCallProgressCleared, {{4, "5551234"}})},
    {"DialDigit", Event(1, EVT_DIAL_DIGIT), {}, {"GetDialDigit(1)"}, {{5, "123#"}}},
    {"DialDigitSwitchOff", Event(1, EVT_DIAL_DIGIT), SwitchOff(), {}, {}},
    {"DeviceId", Event(3, EVT_DEVICE_ID), {}, {"GetCPUID(3)"}, {{8, "ID-0042"}}},
    {"CollateralDigit", Event(0, EVT_COLLATERAL_DIGIT), {}, {"GetCollateralDialDigit(0)"}, {{6, "987*"}}},
    {"CollateralDigitSwitchOff",
     Event(0, EVT_COLLATERAL_DIGIT),
     SwitchOff(),
     {"GetCollateralDialDigit(0)"},
     {{6, "987*"}}},
    {"MissedCall", Event(2, EVT_MISSED_CALL), {}, {}, {{3, "Missed Call"}}},
    {"TalkTimeSeven", Event(1, EVT_TALK_TIME, 7), {}, {}, {{7, "07"}}},
    {"TalkTimeZero", Event(1, EVT_TALK_TIME, 0), {}, {}, {{7, "00"}}},
    {"TalkTimeHour", Event(1, EVT_TALK_TIME, 3600), {}, {}, {{7, "3600"}}},
    {"TalkTimeNegative", Event(1, EVT_TALK_TIME, -5), {}, {}, {{7, "-05"}}},
    {"TalkTimeSmallest", Event(1, EVT_TALK_TIME, -2147483647 - 1), {}, {}, {{7, "-2147483648"}}},
    {"UsbEnable", Event(3, EVT_USB_ENABLE), {}, {}, {{1, "Enable"}}},
    {"UsbDisable",
     Event(2, EVT_USB_DISABLE),
     {},
     {},
     {{1, "Disable"}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}}},
    {"UsbDisableFirstLine",
     Event(0, EVT_USB_DISABLE),
     {},
     {},
     {{1, "Disable"}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}}},
    {"UsbDisableLastLine",
     Event(3, EVT_USB_DISABLE),
     {},
     {},
     {{1, "Disable"}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}}},
    {"UnknownCode15", Event(0, 15), {}, {}, {}},
    {"UnknownCode100", Event(0, 100), {}, {}, {}},
    {"UnknownCodeZero", Event(0, 0), {}, {}, {}},
    {"UnknownCode6", Event(0, 6), {}, {}, {}},
    {"UnknownCode65535", Event(0, 65535), {}, {}, {}},
    // No row for line 4 and above: nothing is asked of the library.
    {"LineFourCallerId", Event(4, EVT_CALLER_ID), {}, {}, {}},
    {"LineFourEnable", Event(4, EVT_DEVICE_ENABLE), {}, {}, {}},
    {"LineFourHookOff", LineState(4, LS_HOOK_OFF_PR_POS), {}, {}, {}},
    {"LineFourRing", LineState(4, LS_RING), Rang(3), {}, {}},
    {"LineLastCollateral", Event(65535, EVT_COLLATERAL_DIGIT), {}, {}, {}},
    {"LineNegativeDisable", Event(-1, EVT_USB_DISABLE), {}, {}, {}},
    // A library that fills the whole buffer without a terminator: the text stops at the buffer's last byte.
    {"UnterminatedCallerId",
     Event(1, EVT_CALLER_ID),
     Unterminated(),
     {"GetCallerID(1, 3 buffers)"},
     With(kCallProgressCleared, {{4, std::string(kLongTextBufferSize - 1, 'N')}})},
    {"UnterminatedDialDigit",
     Event(1, EVT_DIAL_DIGIT),
     Unterminated(),
     {"GetDialDigit(1)"},
     {{5, std::string(kLongTextBufferSize - 1, 'D')}}},
    {"UnterminatedCollateral",
     Event(1, EVT_COLLATERAL_DIGIT),
     Unterminated(),
     {"GetCollateralDialDigit(1)"},
     {{6, std::string(kLongTextBufferSize - 1, 'C')}}},
    {"UnterminatedVersion",
     Event(1, EVT_DEVICE_ENABLE),
     Unterminated(),
     {"GetCPUVersion(1)"},
     {{1, "Enable"}, {2, std::string(kShortTextBufferSize - 1, 'V')}}},
    {"UnterminatedDeviceId",
     Event(1, EVT_DEVICE_ID),
     Unterminated(),
     {"GetCPUID(1)"},
     {{8, std::string(kShortTextBufferSize - 1, 'I')}}},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(AllCodes, LineMonitorEvents, ::testing::ValuesIn(kEventCases),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST(LineMonitor, ParameterAnswerFillsTheSixFieldsAndLeavesTheTable) {
  FakeDevice device;
  FakeView view;
  LineMonitor monitor(device, view);
  // The six values go to the fields in the order of the expected map below. The extremes show that
  // the whole 32-bit range is written as plain decimal, and the final 0 shows that there is no
  // two-digit padding here, unlike in the table.
  device.parameters = {250, 400, -1, 2147483647, -2147483647 - 1, 0};
  // This field is not part of the library's answer, so what the user typed there must survive the
  // event.
  view.fields[EditField::OutgoingTalkingWait] = "3";
  // A new table reports all its cells as changed. Taking that set now lets the last check prove
  // that the event itself marked none.
  monitor.Table().TakeChangedCells();

  monitor.OnDeviceMsg(DeviceEvent{2, EVT_PARAMETERS, 0});

  EXPECT_THAT(device.calls, ElementsAre("GetParameter(2)"));
  const std::map<EditField, std::string> expected = {{EditField::RingOn, "250"},
                                                     {EditField::RingOff, "400"},
                                                     {EditField::HookOn, "-1"},
                                                     {EditField::HookOff, "2147483647"},
                                                     {EditField::CallerIdOverTime, "-2147483648"},
                                                     {EditField::NoLineTime, "0"},
                                                     {EditField::OutgoingTalkingWait, "3"}};
  // Comparing the whole map also fails if MissedCallWait, which has no entry here, were written.
  EXPECT_EQ(view.fields, expected);
  EXPECT_EQ(monitor.Table().TakeChangedCells(), 0u);
}

// Parameters fill edit fields and need no table row, yet the limit on the line still applies: the
// library is not asked and no field is touched.
TEST(LineMonitor, ParameterAnswerForLineFourIsIgnored) {
  FakeDevice device;
  FakeView view;
  LineMonitor monitor(device, view);
  monitor.OnDeviceMsg(DeviceEvent{4, EVT_PARAMETERS, 0});
  EXPECT_THAT(device.calls, IsEmpty());
  EXPECT_THAT(view.fields, IsEmpty());
}

// A buffer left as the library found it reads as empty text: each event gets fresh buffers, not the last
// event's bytes.
TEST(LineMonitor, TextBuffersAreFreshForEachEvent) {
  FakeDevice device;
  FakeView view;
  LineMonitor monitor(device, view);
  // Read in step with the columns array below: entry i there is the cell that event i fills. An
  // event added to one needs its column added to the other.
  const DeviceEvent events[] = {{0, EVT_CALLER_ID, 0},
                                {0, EVT_DIAL_DIGIT, 0},
                                {0, EVT_COLLATERAL_DIGIT, 0},
                                {0, EVT_DEVICE_ENABLE, 0},
                                {0, EVT_DEVICE_ID, 0}};
  const int columns[] = {kColumnCallerId, kColumnDialNumber, kColumnCollateralDialed, kColumnCpuVersion,
                         kColumnDeviceId};
  device.callerId = device.dialDigits = device.collateralDigits = device.cpuVersion = device.cpuId = "stale";
  for (std::size_t i = 0; i < std::size(events); ++i) {
    // The first pass puts "stale" in the cell; in the second the fake leaves the buffer untouched.
    // A buffer reused between events would still hold "stale" and show it again, while a fresh one
    // reads as empty.
    device.writesTexts = true;
    monitor.OnDeviceMsg(events[i]);
    // Proves that the first pass really wrote the cell. The cells start out empty, so without this
    // the next check could pass with nothing ever written.
    ASSERT_EQ(monitor.Table().Cell(0, columns[i]), "stale");
    device.writesTexts = false;
    monitor.OnDeviceMsg(events[i]);
    EXPECT_EQ(monitor.Table().Cell(0, columns[i]), "") << EventCodeName(events[i].code);
  }
}

// Runs one call through a single monitor, so each step starts from the cells the earlier ones
// left. The table is not filled beforehand, and the other lines keep their starting texts.
TEST(LineMonitor, ACallOnOneLineFromRingToHangUp) {
  FakeDevice device;
  FakeView view;
  LineMonitor monitor(device, view);
  const int line = 1;
  auto cell = [&](int column) { return monitor.Table().Cell(line, column); };

  monitor.OnDeviceMsg(DeviceEvent{line, EVT_USB_ENABLE, 0});
  device.ringIndex = 1;
  monitor.OnDeviceMsg(DeviceEvent{line, EVT_LINE_STATE, LS_RING});
  device.callerId = "0123456789";
  // Not needed by the caller ID event that follows, which ignores the result. It matters at hook
  // off, where it keeps the number on screen.
  device.callerIdResult = 1;
  monitor.OnDeviceMsg(DeviceEvent{line, EVT_CALLER_ID, 0});
  // The second ring empties columns 5 to 7 again but must leave the number that arrived between
  // the two rings.
  device.ringIndex = 2;
  monitor.OnDeviceMsg(DeviceEvent{line, EVT_LINE_STATE, LS_RING});
  EXPECT_EQ(cell(kColumnLineState), "Ring:02");
  EXPECT_EQ(cell(kColumnCallerId), "0123456789");

  // Hook off empties the digits and the talk time, so it has to come before the two events that
  // fill them for this call.
  monitor.OnDeviceMsg(DeviceEvent{line, EVT_LINE_STATE, LS_HOOK_OFF_PR_POS});
  device.collateralDigits = "55";
  monitor.OnDeviceMsg(DeviceEvent{line, EVT_COLLATERAL_DIGIT, 0});
  monitor.OnDeviceMsg(DeviceEvent{line, EVT_TALK_TIME, 42});
  EXPECT_EQ(cell(kColumnCollateralDialed), "55");
  EXPECT_EQ(cell(kColumnTalkDuration), "42");

  // A hook on state writes only the line state. The caller and the talk time of 42 therefore stay
  // until a later ring, hook off, no line, caller ID or USB disable event clears or replaces them.
  monitor.OnDeviceMsg(DeviceEvent{line, EVT_LINE_STATE, LS_HOOK_ON_PR_POS});
  EXPECT_EQ(cell(kColumnLineState), "HOOK ON PR+");
  EXPECT_EQ(cell(kColumnCallerId), "0123456789") << "hanging up leaves the last caller on screen";
  EXPECT_EQ(cell(kColumnTalkDuration), "42");
  EXPECT_EQ(cell(kColumnDeviceState), "Enable");
  for (int other : {0, 2, 3}) EXPECT_EQ(monitor.Table().Cell(other, kColumnDeviceState), "Disable");
}

}  // namespace
}  // namespace qv590::console
