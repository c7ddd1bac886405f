/*
 * Turns library events into new texts in the line table or the parameter fields. OnDeviceMsg
 * checks the line and picks a handler by event code; many handlers take the event only as a signal
 * and fetch the details from the device into a local buffer. Table texts are not drawn here: the
 * table holds them until its owner reads it through Table(). Parameter values bypass the table and
 * go straight to the view. Rings, hook-off states and caller ID all end in ClearCallProgress, so
 * digits and duration of an earlier call do not linger.
 */
#include "console/line_monitor.h"

#include <array>
#include <cstring>

#include "base/decimal_text.h"
#include "device/library_text.h"

namespace qv590::console {

namespace {

enum class Digits { kAny, kTwo };

// The prefix and a decimal number, sign in front; with Digits::kTwo at least two digits, zero-padded (05, 125,
// -05). Kept off the heap and off printf: ring and talk-time events are the most frequent ones.
class NumberText {
 public:
  NumberText(std::string_view prefix, int value, Digits digits = Digits::kAny) {
    // Cutting the prefix to 8 characters guarantees that the longest number still fits behind it.
    // "Ring:" uses 5.
    prefix = prefix.substr(0, kPrefixLimit);
    std::memcpy(text_.data(), prefix.data(), prefix.size());
    // The width counts the sign, so -5 needs 3 to become -05; 0 asks for no padding.
    const int width = digits == Digits::kTwo ? (value < 0 ? 3 : 2) : 0;
    // WriteDecimal returns the end of what it wrote: "Ring:" with 5 gives a length of 5 + 2 = 7.
    length_ = static_cast<std::size_t>(WriteDecimal(text_.data() + prefix.size(), value, width) - text_.data());
  }
  // Points into this object. On a temporary it is valid only until the full expression ends, so
  // use it within the same call.
  std::string_view View() const { return {text_.data(), length_}; }

 private:
  static constexpr std::size_t kPrefixLimit = 8;
  std::array<char, kPrefixLimit + kMaxDecimalLength> text_;  // prefix, sign, digits; first length_ used
  std::size_t length_ = 0;
};

// LS_NO_LINE is handled like the hook-off states, so it too clears the call's cells.
bool IsHookOff(int state) { return state == LS_HOOK_OFF_PR_POS || state == LS_HOOK_OFF_PR_NEG || state == LS_NO_LINE; }

}  // namespace

LineMonitor::LineMonitor(DeviceApi& device, ConsoleView& view) : device_(device), view_(view) {}

void LineMonitor::OnDeviceMsg(const DeviceEvent& event) {
  const int line = event.line;
  // The line indexes the table's rows, so anything outside them is dropped before a handler sees
  // it.
  if (line < 0 || line >= LineStatusTable::kRows) return;
  switch (event.code) {
    case EVT_DEVICE_ENABLE:
    case EVT_DEVICE_ENABLE_2: return OnDeviceEnable(line);
    case EVT_LINE_STATE: return OnLineState(line, event.data);
    case EVT_CALLER_ID: return OnCallerId(line);
    case EVT_DIAL_DIGIT: return OnDialDigit(line);
    case EVT_PARAMETERS: return OnParameters(line);
    case EVT_DEVICE_ID: return OnDeviceId(line);
    case EVT_COLLATERAL_DIGIT: return OnCollateralDigit(line);
    // Changes the state cell alone; the caller's number stays readable.
    case EVT_MISSED_CALL: return table_.SetCell(line, kColumnLineState, "Missed Call");
    case EVT_TALK_TIME: return OnTalkTime(line, event.data);
    case EVT_USB_ENABLE: return table_.SetCell(line, kColumnDeviceState, "Enable");
    case EVT_USB_DISABLE: return OnUsbDisable(line);
    default: return;
  }
}

void LineMonitor::OnDeviceEnable(int line) {
  table_.SetCell(line, kColumnDeviceState, "Enable");
  // Zero-filled, so the cell becomes empty if the call writes nothing.
  char version[kShortTextBufferSize] = {};
  device_.GetCPUVersion(line, version);
  table_.SetCell(line, kColumnCpuVersion, ReadLibraryText(version));
}

void LineMonitor::OnLineState(int line, int state) {
  // Taken first because the ring text carries a count, which the fixed state texts cannot.
  if (state == LS_RING) return OnRing(line);
  const std::string_view text = LineStateText(state);
  if (text.empty()) return;  // not a line state
  table_.SetCell(line, kColumnLineState, text);
  if (IsHookOff(state)) OnHookOff(line);
}

// Keeps the last caller's number after a call announced by caller ID or by rings; blanks it otherwise.
void LineMonitor::OnHookOff(int line) {
  char number[kLongTextBufferSize] = {};
  // Only the returned counts matter here, not the number. The cell is blanked when both are below
  // 1: caller ID 0 with ring index 2 keeps it.
  if (device_.GetCallerID(line, number, nullptr, nullptr) < 1 && device_.GetRingIndex(line) < 1) {
    table_.SetCell(line, kColumnCallerId, "");
  }
  ClearCallProgress(line);
}

void LineMonitor::OnRing(int line) {
  // A ring index of 2 shows as "Ring:02".
  table_.SetCell(line, kColumnLineState, NumberText("Ring:", device_.GetRingIndex(line), Digits::kTwo).View());
  ClearCallProgress(line);
}

void LineMonitor::OnCallerId(int line) {
  char number[kLongTextBufferSize] = {};
  char second[kLongTextBufferSize] = {};
  char third[kLongTextBufferSize] = {};
  device_.GetCallerID(line, number, second, third);
  // Only the first of the three texts is shown.
  table_.SetCell(line, kColumnCallerId, ReadLibraryText(number));
  ClearCallProgress(line);
}

void LineMonitor::OnDialDigit(int line) {
  // With the switch off the digits are not even fetched, and the cell keeps its text.
  if (!view_.ShowPhoneNumberChecked()) return;
  char digits[kLongTextBufferSize] = {};
  device_.GetDialDigit(line, digits);
  table_.SetCell(line, kColumnDialNumber, ReadLibraryText(digits));
}

void LineMonitor::OnParameters(int line) {
  // Starts at zero, so the fields show 0 for whatever the call leaves unset. This fills the boxes
  // that ConsoleCommands::ReadParameters blanked.
  DeviceParameters parameters{};
  device_.GetParameter(line, &parameters);
  view_.SetFieldText(EditField::RingOn, NumberText("", parameters.ringOn).View());
  view_.SetFieldText(EditField::RingOff, NumberText("", parameters.ringOff).View());
  view_.SetFieldText(EditField::HookOn, NumberText("", parameters.hookOn).View());
  view_.SetFieldText(EditField::HookOff, NumberText("", parameters.hookOff).View());
  view_.SetFieldText(EditField::CallerIdOverTime, NumberText("", parameters.callerIdOverTime).View());
  view_.SetFieldText(EditField::NoLineTime, NumberText("", parameters.noLineTime).View());
}

void LineMonitor::OnDeviceId(int line) {
  char id[kShortTextBufferSize] = {};
  device_.GetCPUID(line, id);
  table_.SetCell(line, kColumnDeviceId, ReadLibraryText(id));
}

void LineMonitor::OnCollateralDigit(int line) {
  char digits[kLongTextBufferSize] = {};
  device_.GetCollateralDialDigit(line, digits);
  table_.SetCell(line, kColumnCollateralDialed, ReadLibraryText(digits));
}

void LineMonitor::OnTalkTime(int line, int seconds) {
  // Plain seconds, not split into minutes: 5 shows as 05 and 125 as 125.
  table_.SetCell(line, kColumnTalkDuration, NumberText("", seconds, Digits::kTwo).View());
}

void LineMonitor::OnUsbDisable(int line) {
  table_.SetCell(line, kColumnDeviceState, "Disable");
  // Relies on the column order: the line's name and device state come before kColumnCpuVersion and
  // survive; everything from there on is blanked.
  for (int column = kColumnCpuVersion; column < LineStatusTable::kColumns; ++column) {
    table_.SetCell(line, column, "");
  }
}

// Leaves the caller ID cell alone, since OnCallerId has just filled it and OnHookOff decides about
// it separately.
void LineMonitor::ClearCallProgress(int line) {
  table_.SetCell(line, kColumnDialNumber, "");
  table_.SetCell(line, kColumnCollateralDialed, "");
  table_.SetCell(line, kColumnTalkDuration, "");
}

}  // namespace qv590::console
