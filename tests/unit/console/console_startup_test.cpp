// The console's start-up: the window's first state and the library calls, in one order; nothing reaches the
// library before it is opened, and nothing after it refuses to open.
#include "console/console_startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/unit/console/fake_device.h"
#include "tests/unit/console/fake_view.h"

namespace qv590::console {
namespace {

using ::testing::ElementsAre;
using testing::FakeDevice;
using testing::FakeView;

// The window's and the library's steps in one journal: the view writes into the device's list of calls.
class ConsoleStartupTest : public ::testing::Test {
 protected:
  FakeDevice device;
  FakeView view{device.calls};
  ConsoleCommands commands{device, view};
  int window = 0;  // stands for the window's handle

  bool Start() { return StartConsole(&window, device, view, commands); }
};

const std::vector<std::string> kBeforeTheLibrary = {
    "AddLineChoice(Line1)", "AddLineChoice(Line2)", "AddLineChoice(Line3)", "AddLineChoice(Line4)",
    "SelectLineChoice(0)",  "ShowLineTable()",      "SelectLedChoice(1)",
};

std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

TEST_F(ConsoleStartupTest, StepsRunInTheirOrderAndTheLibraryHearsOfTheScreensDefaults) {
  ASSERT_TRUE(Start());

  EXPECT_EQ(device.calls, Then(kBeforeTheLibrary,
                               {"InitDevice()", "GetDevice()", "SetFieldText(OutgoingTalkingWait, 3)",
                                "SetFieldText(MissedCallWait, 7)", "SetDialOutStartTalkingTime(3)", "SetRingOffTime(7)",
                                "SetSwitch(DialNumber, on)", "SetSwitch(CollateralDigits, on)", "SetLED(0, 1)"}));
  EXPECT_EQ(device.initWindow, &window) << "the library reports to this window";
  EXPECT_TRUE(view.messages.empty());
}

TEST_F(ConsoleStartupTest, LeavesTheWindowAndTheCommandsInTheirFirstState) {
  ASSERT_TRUE(Start());

  EXPECT_THAT(view.lineChoices, ElementsAre("Line1", "Line2", "Line3", "Line4"));
  EXPECT_EQ(view.selectedLineChoice, 0);
  EXPECT_TRUE(view.tableShown);
  EXPECT_EQ(view.ledChoice, kLedOffMode);
  EXPECT_EQ(view.FieldText(EditField::OutgoingTalkingWait), "3");
  EXPECT_EQ(view.FieldText(EditField::MissedCallWait), "7");
  EXPECT_EQ(view.switches, (std::map<Switch, bool>{{Switch::DialNumber, true}, {Switch::CollateralDigits, true}}));
  EXPECT_EQ(commands.CurrentLine(), 0);
  EXPECT_EQ(commands.SelectedLedMode(), kLedOffMode);

  // "LED Off" counts as chosen: choosing it again sends nothing, another choice goes to line 0.
  device.calls.clear();
  commands.ChooseLedMode(kLedOffMode);
  commands.ChooseLedMode(4);
  EXPECT_THAT(device.calls, ElementsAre("SetLED(0, 4)"));
}

TEST_F(ConsoleStartupTest, ALibraryThatCannotOpenIsToldNothingMoreAndTheUserIsTold) {
  device.initDeviceResult = 0;

  EXPECT_FALSE(Start());

  EXPECT_EQ(device.calls, Then(kBeforeTheLibrary, {"InitDevice()", "ShowMessage(canot init device)"}));
  EXPECT_THAT(view.messages, ElementsAre("canot init device"));
  EXPECT_TRUE(view.switches.empty()) << "no step after the failed opening runs";
  EXPECT_EQ(view.FieldText(EditField::OutgoingTalkingWait), "");
}

}  // namespace
}  // namespace qv590::console
