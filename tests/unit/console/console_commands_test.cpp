// The user's commands: the library calls each makes, in order, for the selected line, and what it does to the
// fields and messages.
#include "console/console_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/unit/console/fake_device.h"
#include "tests/unit/console/fake_view.h"

namespace qv590::console {
namespace {

using ::testing::ElementsAre;
using testing::FakeDevice;
using testing::FakeView;
using ::testing::IsEmpty;

// The order is that of the values in a SetParameter call, from ringOn to noLineTime. The tests
// pair texts with fields by index, so a change of order here would put their numbers in the wrong
// places.
const EditField kParameterFields[] = {EditField::RingOn,  EditField::RingOff,          EditField::HookOn,
                                      EditField::HookOff, EditField::CallerIdOverTime, EditField::NoLineTime};

// The device and the view are declared before the commands because members are built in that order
// and the commands are given both. Each test gets a fresh set, so its record of calls starts
// empty.
class ConsoleCommandsTest : public ::testing::Test {
 protected:
  FakeDevice device;
  FakeView view;
  ConsoleCommands commands{device, view};

  // Takes at most six texts, one for each entry of kParameterFields; more would index past its
  // end.
  void FillParameterFields(const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) view.fields[kParameterFields[i]] = texts[i];
  }
};

TEST_F(ConsoleCommandsTest, SelectorPicksTheLineAndSendsNothing) {
  EXPECT_EQ(commands.CurrentLine(), 0);
  struct Step {
    int selectedItem;
    int lineAfter;
  };
  // Item -1 (nothing selected) and item 4 (one past the fourth line) leave the line as it was:
  // after 3, item 4 still gives 3.
  const Step steps[] = {{2, 2}, {-1, 2}, {3, 3}, {4, 3}, {0, 0}, {1, 1}, {-1, 1}};
  for (const Step& step : steps) {
    commands.SelectLine(step.selectedItem);
    EXPECT_EQ(commands.CurrentLine(), step.lineAfter) << "after item " << step.selectedItem;
  }
  EXPECT_THAT(device.calls, IsEmpty());
}

// The name becomes part of the generated test's name, so it must be unique and hold only letters,
// digits and underscores. The calls are the full record expected, as the fake device writes it.
struct LineCommandCase {
  std::string name;
  std::function<void(ConsoleCommands&)> command;
  std::vector<std::string> calls;
};

class LineCommands : public ConsoleCommandsTest, public ::testing::WithParamInterface<LineCommandCase> {};

// Line3 is list item 2 and line index 2.
TEST_P(LineCommands, AddressTheSelectedLine) {
  // Selecting a line makes no library call, so the record compared below holds the command's own
  // calls alone.
  commands.SelectLine(2);
  GetParam().command(commands);
  EXPECT_EQ(device.calls, GetParam().calls);
  EXPECT_THAT(view.errors, IsEmpty());
  EXPECT_THAT(view.messages, IsEmpty());
}

const LineCommandCase kLineCommandCases[] = {
    {"LineBusy", [](ConsoleCommands& c) { c.SetLineBusy(); }, {"SetBusy(2, 0)"}},
    {"LineFree", [](ConsoleCommands& c) { c.SetLineFree(); }, {"SetBusy(2, 1)"}},
    {"Read", [](ConsoleCommands& c) { c.ReadParameters(); }, {"ReadParameter(2)"}},
    {"LedChoice", [](ConsoleCommands& c) { c.ChooseLedMode(8); }, {"SetLED(2, 8)"}},
    {"ShowNumberOn", [](ConsoleCommands& c) { c.ShowCollateralDigits(true); }, {"ShowCollateralPhoneDialed(1)"}},
    {"ShowNumberOff", [](ConsoleCommands& c) { c.ShowCollateralDigits(false); }, {"ShowCollateralPhoneDialed(0)"}},
};

INSTANTIATE_TEST_SUITE_P(Line3, LineCommands, ::testing::ValuesIn(kLineCommandCases),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST_F(ConsoleCommandsTest, ReadEmptiesTheSixParameterFieldsAtOnce) {
  FillParameterFields({"1", "2", "3", "4", "5", "6"});
  view.fields[EditField::OutgoingTalkingWait] = "3";
  view.fields[EditField::MissedCallWait] = "7";

  // The fake answers ReadParameter without delivering any values, so the emptied fields can still
  // be seen afterwards. The two wait fields belong to the timers and must keep their texts.
  commands.ReadParameters();

  for (const EditField field : kParameterFields) EXPECT_EQ(view.FieldText(field), "");
  EXPECT_EQ(view.FieldText(EditField::OutgoingTalkingWait), "3");
  EXPECT_EQ(view.FieldText(EditField::MissedCallWait), "7");
}

TEST_F(ConsoleCommandsTest, LedModeIsSentOnlyWhenItsChoiceBecomesSelected) {
  commands.MarkLedModeSelected(1);  // start-up: "LED Off" selected, nothing sent
  commands.ChooseLedMode(1);        // already selected
  commands.ChooseLedMode(3);
  commands.ChooseLedMode(3);
  commands.SelectLine(1);  // the choice stays selected on the new line
  commands.ChooseLedMode(3);
  commands.ChooseLedMode(10);
  commands.ChooseLedMode(3);
  EXPECT_THAT(device.calls, ElementsAre("SetLED(0, 3)", "SetLED(1, 10)", "SetLED(1, 3)"));
  EXPECT_EQ(commands.SelectedLedMode(), 3);
}

TEST_F(ConsoleCommandsTest, SetSendsTheSixValuesInMemberOrder) {
  commands.SelectLine(3);
  // A leading space, a sign and the hex prefixes '$' and "0x" are accepted: "$40" is sent as 64.
  // The last two texts are the largest and smallest 32-bit values.
  FillParameterFields({"10", " 20", "-30", "$40", "0x7FFFFFFF", "-2147483648"});

  commands.WriteParameters();

  EXPECT_THAT(device.calls, ElementsAre("SetParameter(3, {10, 20, -30, 64, 2147483647, -2147483648})"));
  EXPECT_THAT(view.errors, IsEmpty());
  EXPECT_THAT(view.messages, IsEmpty());
}

TEST_F(ConsoleCommandsTest, RefusedSetShowsItsMessageOnce) {
  // A result of 0 is the library's refusal. It is reported through the view's messages, while its
  // errors are for texts that do not convert.
  device.setParameterResult = 0;
  FillParameterFields({"1", "2", "3", "4", "5", "6"});

  commands.WriteParameters();

  EXPECT_THAT(device.calls, ElementsAre("SetParameter(0, {1, 2, 3, 4, 5, 6})"));
  EXPECT_THAT(view.messages, ElementsAre("Set parameters failed!"));
  EXPECT_THAT(view.errors, IsEmpty());
}

struct BadParameterCase {
  std::vector<std::string> texts;
  std::string error;
};

class BadParameters : public ConsoleCommandsTest, public ::testing::WithParamInterface<BadParameterCase> {};

// All six texts must convert before anything is sent, so a bad sixth field holds back the call
// just as a bad first one does. The fields keep what was typed.
TEST_P(BadParameters, SendNothingShowTheFirstBadTextAndKeepTheFields) {
  FillParameterFields(GetParam().texts);

  commands.WriteParameters();

  EXPECT_THAT(device.calls, IsEmpty());
  EXPECT_THAT(view.errors, ElementsAre(GetParam().error));
  EXPECT_THAT(view.messages, IsEmpty());
  for (std::size_t i = 0; i < GetParam().texts.size(); ++i) {
    EXPECT_EQ(view.FieldText(kParameterFields[i]), GetParam().texts[i]);
  }
}

// "6 " is refused for its trailing space, although a leading one is accepted. 2147483648 is one
// above the 32-bit maximum. The last row has two bad texts, and only '1.5', the earlier in field
// order, is reported.
INSTANTIATE_TEST_SUITE_P(
    Table, BadParameters,
    ::testing::Values(BadParameterCase{{"1", "2", "", "4", "5", "6"}, "'' is not a valid integer value."},
                      BadParameterCase{{"x", "2", "3", "4", "5", "6"}, "'x' is not a valid integer value."},
                      BadParameterCase{{"1", "2", "3", "4", "5", "6 "}, "'6 ' is not a valid integer value."},
                      BadParameterCase{{"1", "2", "3", "4", "2147483648", "6"},
                                       "'2147483648' is not a valid integer value."},
                      BadParameterCase{{"1", "1.5", "3", "x", "5", "6"}, "'1.5' is not a valid integer value."}));

// "１２" (full-width digits): a best-fit narrowing would hand the library "12"; no exact 8-bit form exists.
constexpr char kFullWidthTwelve[] = "\xEF\xBC\x91\xEF\xBC\x92";

TEST_F(ConsoleCommandsTest, ATextTheCodePageCannotHoldIsAConversionErrorNamingItAsTyped) {
  FillParameterFields({"1", kFullWidthTwelve, "3", "4", "5", "6"});
  view.unmappable = {EditField::RingOff};

  commands.WriteParameters();

  EXPECT_THAT(device.calls, IsEmpty());
  // The message must quote the full-width digits themselves, so it cannot be made from a narrowed
  // copy of the text.
  EXPECT_THAT(view.errors, ElementsAre(std::string("'") + kFullWidthTwelve + "' is not a valid integer value."));
  EXPECT_THAT(view.messages, IsEmpty());
}

TEST_F(ConsoleCommandsTest, ATimerTheCodePageCannotHoldStopsTheTimersThere) {
  view.fields[EditField::OutgoingTalkingWait] = "5";
  view.fields[EditField::MissedCallWait] = kFullWidthTwelve;
  view.unmappable = {EditField::MissedCallWait};

  commands.SetTimers();

  // Unlike the six parameters, the timers are converted and sent one at a time: 5 has already gone
  // out when the second text fails.
  EXPECT_THAT(device.calls, ElementsAre("SetDialOutStartTalkingTime(5)"));
  EXPECT_THAT(view.errors, ElementsAre(std::string("'") + kFullWidthTwelve + "' is not a valid integer value."));
}

struct TimerCase {
  std::string name;
  std::string outgoing, missed;
  std::vector<std::string> calls;
  std::vector<std::string> errors;
};

class Timers : public ConsoleCommandsTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(Timers, SendEachTimerThatConverts) {
  commands.SelectLine(2);  // the timers are box-wide: the line does not matter
  view.fields[EditField::OutgoingTalkingWait] = GetParam().outgoing;
  view.fields[EditField::MissedCallWait] = GetParam().missed;

  commands.SetTimers();

  EXPECT_EQ(device.calls, GetParam().calls);
  EXPECT_EQ(view.errors, GetParam().errors);
  EXPECT_THAT(view.messages, IsEmpty());
}

// A bad first timer ends the command: "FirstBad" sends nothing although "7" is valid, and
// "BothBad" reports 'a' alone. Whatever converts is passed on as it is, so -1 is sent and "$FFFF"
// goes out as 65535.
INSTANTIATE_TEST_SUITE_P(
    Table, Timers,
    ::testing::Values(
        TimerCase{"Defaults", "3", "7", {"SetDialOutStartTalkingTime(3)", "SetRingOffTime(7)"}, {}},
        TimerCase{"SecondBad", "5", "x", {"SetDialOutStartTalkingTime(5)"}, {"'x' is not a valid integer value."}},
        TimerCase{"FirstBad", "", "7", {}, {"'' is not a valid integer value."}},
        TimerCase{"BothBad", "a", "b", {}, {"'a' is not a valid integer value."}},
        TimerCase{"NoRangeCheck", "-1", "$FFFF", {"SetDialOutStartTalkingTime(-1)", "SetRingOffTime(65535)"}, {}}),
    [](const auto& testInfo) { return testInfo.param.name; });

}  // namespace
}  // namespace qv590::console
