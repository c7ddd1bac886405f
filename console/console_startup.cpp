#include "console/console_startup.h"

#include <string>

#include "base/line_name.h"
#include "console/line_status_table.h"

namespace qv590::console {

bool StartConsole(void* window, DeviceApi& device, ConsoleView& view, ConsoleCommands& commands) {
  for (int line = 0; line < kLineCount; ++line) view.AddLineChoice(LineName(line));
  view.SelectLineChoice(0);
  view.ShowLineTable();

  view.SelectLedChoice(kLedOffMode);
  commands.MarkLedModeSelected(kLedOffMode);
  commands.SelectLine(0);

  if (device.InitDevice(window) == 0) {
    view.ShowMessage("canot init device");
    return false;
  }
  device.GetDevice();

  view.SetFieldText(EditField::OutgoingTalkingWait, std::to_string(kOutgoingTalkingWaitSeconds));
  view.SetFieldText(EditField::MissedCallWait, std::to_string(kMissedCallWaitSeconds));
  device.SetDialOutStartTalkingTime(kOutgoingTalkingWaitSeconds);
  device.SetRingOffTime(kMissedCallWaitSeconds);

  // Both are on already; setting them sends nothing to the library.
  view.SetSwitch(Switch::DialNumber, true);
  view.SetSwitch(Switch::CollateralDigits, true);

  // The LED choice shown as selected goes to the box once the library is ready, so the box agrees with the screen.
  device.SetLED(commands.CurrentLine(), kLedOffMode);
  return true;
}

}  // namespace qv590::console
