#include "console/console_commands.h"

#include <array>

#include "console/integer_conversion.h"

namespace qv590::console {

namespace {

constexpr int kBusy = 0;
constexpr int kFree = 1;

// The six parameter fields in the order of DeviceParameters' members.
constexpr std::array<EditField, 6> kParameterFields = {EditField::RingOn,           EditField::RingOff,
                                                       EditField::HookOn,           EditField::HookOff,
                                                       EditField::CallerIdOverTime, EditField::NoLineTime};

}  // namespace

ConsoleCommands::ConsoleCommands(DeviceApi& device, ConsoleView& view) : device_(device), view_(view) {}

void ConsoleCommands::SelectLine(int listItem) {
  if (listItem >= 0 && listItem < kLineCount) currentLine_ = listItem;
}

void ConsoleCommands::ChooseLedMode(int mode) {
  if (mode == selectedLedMode_) return;
  selectedLedMode_ = mode;
  device_.SetLED(currentLine_, mode);
}

void ConsoleCommands::MarkLedModeSelected(int mode) { selectedLedMode_ = mode; }

void ConsoleCommands::SetLineBusy() { device_.SetBusy(currentLine_, kBusy); }

void ConsoleCommands::SetLineFree() { device_.SetBusy(currentLine_, kFree); }

void ConsoleCommands::ReadParameters() {
  device_.ReadParameter(currentLine_);
  for (const EditField field : kParameterFields) view_.SetFieldText(field, "");
}

void ConsoleCommands::WriteParameters() {
  std::array<std::int32_t, kParameterFields.size()> values{};
  for (std::size_t i = 0; i < kParameterFields.size(); ++i) {
    const auto value = FieldValue(kParameterFields[i]);
    if (!value) return;
    values[i] = *value;
  }
  DeviceParameters parameters{values[0], values[1], values[2], values[3], values[4], values[5]};
  if (device_.SetParameter(currentLine_, &parameters) == 0) view_.ShowMessage("Set parameters failed!");
}

void ConsoleCommands::SetTimers() {
  // Each timer goes out as soon as its own text converts; a bad second text does not recall the first.
  const auto outgoing = FieldValue(EditField::OutgoingTalkingWait);
  if (!outgoing) return;
  device_.SetDialOutStartTalkingTime(*outgoing);

  const auto missed = FieldValue(EditField::MissedCallWait);
  if (!missed) return;
  device_.SetRingOffTime(*missed);
}

std::optional<std::int32_t> ConsoleCommands::FieldValue(EditField field) {
  // A character the code page cannot hold is no digit, whatever look-alike it might be narrowed to.
  const std::optional<std::string> text = view_.FieldText(field);
  const auto value = text ? StrToInt(*text) : std::nullopt;
  if (!value) view_.ShowInvalidIntegerMessage(field);
  return value;
}

void ConsoleCommands::ShowCollateralDigits(bool on) { device_.ShowCollateralPhoneDialed(on ? 1 : 0); }

}  // namespace qv590::console
