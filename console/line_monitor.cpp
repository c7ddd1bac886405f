#include "console/line_monitor.h"

#include <array>
#include <cstdio>
#include <string>

#include "device/library_text.h"

namespace qv590 {

namespace {

constexpr std::size_t kFormattedTextLimit = 32;

// "%.2d": at least two digits, zero-padded, sign in front (05, 125, -05); cut to the stored limit.
std::string TwoDigitText(std::string_view prefix, int value) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%.2d", value);
  std::string text(prefix);
  text.append(digits, static_cast<std::size_t>(length));
  if (text.size() > kFormattedTextLimit) text.resize(kFormattedTextLimit);
  return text;
}

bool IsHookOff(int state) { return state == LS_HOOK_OFF_PR_POS || state == LS_HOOK_OFF_PR_NEG || state == LS_NO_LINE; }

}  // namespace

LineMonitor::LineMonitor(DeviceApi& device, ConsoleView& view) : device_(device), view_(view) {}

void LineMonitor::OnDeviceMsg(const DeviceEvent& event) {
  const int line = event.line;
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
    case EVT_MISSED_CALL: return table_.SetCell(line, kColumnLineState, "Missed Call");
    case EVT_TALK_TIME: return OnTalkTime(line, event.data);
    case EVT_USB_ENABLE: return table_.SetCell(line, kColumnDeviceState, "Enable");
    case EVT_USB_DISABLE: return OnUsbDisable(line);
    default: return;
  }
}

void LineMonitor::OnDeviceEnable(int line) {
  table_.SetCell(line, kColumnDeviceState, "Enable");
  char version[kShortTextBufferSize] = {};
  device_.GetCPUVersion(line, version);
  table_.SetCell(line, kColumnCpuVersion, ReadLibraryText(version));
}

void LineMonitor::OnLineState(int line, int state) {
  if (state == LS_RING) return OnRing(line);
  const std::string_view text = LineStateText(state);
  if (text.empty()) return;  // not a line state
  table_.SetCell(line, kColumnLineState, text);
  if (IsHookOff(state)) OnHookOff(line);
}

// Keeps the last caller's number after a call announced by caller ID or by rings; blanks it otherwise.
void LineMonitor::OnHookOff(int line) {
  char number[kLongTextBufferSize] = {};
  if (device_.GetCallerID(line, number, nullptr, nullptr) < 1 && device_.GetRingIndex(line) < 1) {
    table_.SetCell(line, kColumnCallerId, "");
  }
  ClearCallProgress(line);
}

void LineMonitor::OnRing(int line) {
  table_.SetCell(line, kColumnLineState, TwoDigitText("Ring:", device_.GetRingIndex(line)));
  ClearCallProgress(line);
}

void LineMonitor::OnCallerId(int line) {
  char number[kLongTextBufferSize] = {};
  char second[kLongTextBufferSize] = {};
  char third[kLongTextBufferSize] = {};
  device_.GetCallerID(line, number, second, third);
  table_.SetCell(line, kColumnCallerId, ReadLibraryText(number));
  ClearCallProgress(line);
}

void LineMonitor::OnDialDigit(int line) {
  if (!view_.ShowPhoneNumberChecked()) return;
  char digits[kLongTextBufferSize] = {};
  device_.GetDialDigit(line, digits);
  table_.SetCell(line, kColumnDialNumber, ReadLibraryText(digits));
}

void LineMonitor::OnParameters(int line) {
  DeviceParameters parameters{};
  device_.GetParameter(line, &parameters);
  view_.SetFieldText(EditField::RingOn, std::to_string(parameters.ringOn));
  view_.SetFieldText(EditField::RingOff, std::to_string(parameters.ringOff));
  view_.SetFieldText(EditField::HookOn, std::to_string(parameters.hookOn));
  view_.SetFieldText(EditField::HookOff, std::to_string(parameters.hookOff));
  view_.SetFieldText(EditField::CallerIdOverTime, std::to_string(parameters.callerIdOverTime));
  view_.SetFieldText(EditField::NoLineTime, std::to_string(parameters.noLineTime));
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
  table_.SetCell(line, kColumnTalkDuration, TwoDigitText("", seconds));
}

void LineMonitor::OnUsbDisable(int line) {
  table_.SetCell(line, kColumnDeviceState, "Disable");
  for (int column = kColumnCpuVersion; column < LineStatusTable::kColumns; ++column) {
    table_.SetCell(line, column, "");
  }
}

void LineMonitor::ClearCallProgress(int line) {
  table_.SetCell(line, kColumnDialNumber, "");
  table_.SetCell(line, kColumnCollateralDialed, "");
  table_.SetCell(line, kColumnTalkDuration, "");
}

}  // namespace qv590
