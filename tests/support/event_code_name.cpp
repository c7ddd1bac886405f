/*
 * Turns an event code into the spelling of its constant through one switch, so a failing test can
 * print a name instead of a number.
 */
#include "tests/support/event_code_name.h"

#include "device/device_event.h"

namespace qv590::testing {

std::string_view EventCodeName(int code) {
  switch (code) {
    case EVT_DEVICE_ENABLE: return "EVT_DEVICE_ENABLE";
    case EVT_LINE_STATE: return "EVT_LINE_STATE";
    case EVT_CALLER_ID: return "EVT_CALLER_ID";
    case EVT_DIAL_DIGIT: return "EVT_DIAL_DIGIT";
    case EVT_DEVICE_ENABLE_2: return "EVT_DEVICE_ENABLE_2";
    case EVT_PARAMETERS: return "EVT_PARAMETERS";
    case EVT_DEVICE_ID: return "EVT_DEVICE_ID";
    case EVT_COLLATERAL_DIGIT: return "EVT_COLLATERAL_DIGIT";
    case EVT_MISSED_CALL: return "EVT_MISSED_CALL";
    case EVT_TALK_TIME: return "EVT_TALK_TIME";
    case EVT_USB_ENABLE: return "EVT_USB_ENABLE";
    case EVT_USB_DISABLE: return "EVT_USB_DISABLE";
    // An unknown code gives an empty view, which a caller can test for. The other results view
    // string literals, so they stay valid for the whole run.
    default: return {};
  }
}

}  // namespace qv590::testing
