// The console's start-up: the window's first state, and the library calls in their order; nothing reaches the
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

class ConsoleStartupTest : public ::testing::Test {
 protected:
  FakeDevice device;
  FakeView view;
  ConsoleCommands commands{device, view};
  int window = 0;  // stands for the window's handle

  bool Start() { return StartConsole(&window, device, view, commands); }
};

TEST_F(ConsoleStartupTest, TheLibraryIsOpenedFirstAndHearsOfTheScreensDefaults) {
  ASSERT_TRUE(Start());

  EXPECT_THAT(device.calls, ElementsAre("InitDevice()", "GetDevice()", "SetDialOutStartTalkingTime(3)",
                                        "SetRingOffTime(7)", "SetLED(0, 1)"));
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

  EXPECT_THAT(device.calls, ElementsAre("InitDevice()"));
  EXPECT_THAT(view.messages, ElementsAre("canot init device"));
  EXPECT_TRUE(view.switches.empty()) << "no step after the failed opening runs";
  EXPECT_EQ(view.FieldText(EditField::OutgoingTalkingWait), "");
}

}  // namespace
}  // namespace qv590::console
