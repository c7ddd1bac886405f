#include "logger/desk/line_states.h"

#include "device/device_event.h"

namespace qv590::logger {

std::span<const std::string_view> HubLineStates() {
  static constexpr std::string_view kStates[] = {kLineIdle, kLineRinging, kLineOffHook, kLineNoLine, kLineDisabled};
  return kStates;
}

std::optional<std::string_view> HubLineState(int code, std::int32_t data) {
  switch (code) {
    case EVT_USB_ENABLE: return kLineIdle;  // the box is back: nothing happens on the line until it says so
    case EVT_USB_DISABLE: return kLineDisabled;
    case EVT_LINE_STATE: break;
    default: return std::nullopt;
  }
  switch (data) {
    case LS_RING: return kLineRinging;
    case LS_RING_OFF:  // ringing stopped unanswered
    case LS_HOOK_ON_PR_POS:
    case LS_HOOK_ON_PR_NEG:
    case LS_HOOK_ON_NOPR: return kLineIdle;
    case LS_HOOK_OFF_PR_POS:
    case LS_HOOK_OFF_PR_NEG: return kLineOffHook;
    case LS_NO_LINE: return kLineNoLine;
    // No telephone on the unit's hook sense: the line itself is there and nothing is happening on it, so a hub
    // sees it free; a fault of the line is LS_NO_LINE.
    case LS_NO_HOOK_PR_POS:
    case LS_NO_HOOK_PR_NEG:
    case LS_NO_HOOK_NOPR: return kLineIdle;
    default: return std::nullopt;
  }
}

}  // namespace qv590::logger
