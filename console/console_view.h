#pragma once
// What the console's logic reads from and writes to its window. The window implements it; tests fake it.
#include <optional>
#include <string>
#include <string_view>

namespace qv590::console {

// The parameter and timer text boxes, named by what they hold.
enum class EditField {
  RingOn,
  RingOff,
  HookOn,
  HookOff,
  CallerIdOverTime,
  NoLineTime,
  OutgoingTalkingWait,
  MissedCallWait,
};

// The two on/off switches, both captioned "Show Collateral Phone Dialed Number".
enum class Switch {
  DialNumber,        // shows the dialled digits; sends nothing
  CollateralDigits,  // the box's reporting of collateral dialling
};

class ConsoleView {
 public:
  virtual ~ConsoleView() = default;
  // 8-bit text, system code page; nullopt when a character typed has no exact form there.
  virtual std::optional<std::string> FieldText(EditField field) const = 0;
  virtual void SetFieldText(EditField field, std::string_view text) = 0;
  virtual bool ShowPhoneNumberChecked() const = 0;  // Switch::DialNumber
  // The conversion error naming the field's text exactly as typed. Modal: stop icon, OK, caption "QV590Demo".
  virtual void ShowInvalidIntegerMessage(EditField field) = 0;
  virtual void ShowMessage(std::string_view text) = 0;  // modal: plain, OK

  // Start-up: the controls given their first state. Like a user's change they tell no command.
  virtual void AddLineChoice(std::string_view name) = 0;  // the line selector's next list item
  virtual void SelectLineChoice(int item) = 0;
  virtual void ShowLineTable() = 0;  // the list's four rows, with the table's texts
  virtual void SelectLedChoice(int mode) = 0;
  virtual void SetSwitch(Switch which, bool on) = 0;
};

}  // namespace qv590::console
