#pragma once
// The library's one window message and its decoding. Portable: no <windows.h>.
#include <cstdint>
#include <string_view>

namespace qv590 {

// The library's event message, WM_USER + 180, posted to the window QV590_InitDevice was given.
inline constexpr unsigned WM_DEVICE_EVENT = 1204;

enum EventCode : int {
  EVT_DEVICE_ENABLE = 7,
  EVT_LINE_STATE = 8,
  EVT_CALLER_ID = 9,
  EVT_DIAL_DIGIT = 10,
  EVT_DEVICE_ENABLE_2 = 11,
  EVT_PARAMETERS = 12,
  EVT_DEVICE_ID = 13,
  EVT_COLLATERAL_DIGIT = 14,
  EVT_MISSED_CALL = 0xAA,
  EVT_TALK_TIME = 0xBB,
  EVT_USB_ENABLE = 0xEE,
  EVT_USB_DISABLE = 0xFF,
};

// The data of EVT_LINE_STATE.
enum LineState : int {
  LS_HOOK_ON_PR_POS = 1,
  LS_HOOK_ON_PR_NEG = 2,
  LS_HOOK_ON_NOPR = 3,
  LS_HOOK_OFF_PR_POS = 4,
  LS_HOOK_OFF_PR_NEG = 5,
  LS_NO_LINE = 6,
  LS_RING = 7,
  LS_RING_OFF = 8,
  LS_NO_HOOK_PR_POS = 9,
  LS_NO_HOOK_PR_NEG = 10,
  LS_NO_HOOK_NOPR = 11,
};

struct DeviceEvent {
  int line;           // 0-based line index, bits 16-31 of wParam
  int code;           // bits 0-15 of wParam
  std::int32_t data;  // lParam; meaning depends on the code
};

// Only the low 32 bits of each parameter carry the event, whatever the width of WPARAM and LPARAM.
constexpr DeviceEvent DecodeDeviceEvent(std::uint64_t wParam, std::int64_t lParam) {
  const auto word = static_cast<std::uint32_t>(wParam);
  return DeviceEvent{static_cast<int>(word >> 16), static_cast<int>(word & 0xFFFFu),
                     static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam))};
}

constexpr std::uint32_t EncodeDeviceEventWParam(int line, int code) {
  return (static_cast<std::uint32_t>(line) << 16) | (static_cast<std::uint32_t>(code) & 0xFFFFu);
}

// The "Line State" text of a line state; empty for LS_RING (its text carries the ring count)
// and for values outside the table.
std::string_view LineStateText(int state);

}  // namespace qv590
