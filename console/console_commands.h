#pragma once
// The user's commands to the box, each named for what it does. The window's control events forward to them.
#include <cstdint>
#include <optional>

#include "console/console_view.h"
#include "device/device_api.h"

namespace qv590::console {

inline constexpr int kNoLedMode = 0;   // no LED choice selected yet
inline constexpr int kLedOffMode = 1;  // QV590_SetLED's mode for "LED Off"

class ConsoleCommands {
 public:
  ConsoleCommands(DeviceApi& device, ConsoleView& view);
  ConsoleCommands(const ConsoleCommands&) = delete;
  ConsoleCommands& operator=(const ConsoleCommands&) = delete;

  // The line every per-line command addresses, 0-3.
  int CurrentLine() const { return currentLine_; }
  int SelectedLedMode() const { return selectedLedMode_; }

  // The selector's list item 0-3 becomes the current line; -1 (typed text, no item selected) changes nothing.
  void SelectLine(int listItem);
  void ChooseLedMode(int mode);        // sends QV590_SetLED only if this mode was not selected
  void MarkLedModeSelected(int mode);  // the choice shown selected without sending it (start-up)
  void SetLineBusy();
  void SetLineFree();
  void ReadParameters();  // the answer comes later, as an event
  void WriteParameters();
  void SetTimers();
  void ShowCollateralDigits(bool on);

 private:
  // The field's integer; on failure the conversion error has been shown.
  std::optional<std::int32_t> FieldValue(EditField field);

  DeviceApi& device_;
  ConsoleView& view_;
  int currentLine_ = 0;
  int selectedLedMode_ = kNoLedMode;
};

}  // namespace qv590::console
