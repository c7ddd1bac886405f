#include "device/device_event.h"

namespace qv590 {

std::string_view LineStateText(int state) {
  switch (state) {
    case LS_HOOK_ON_PR_POS: return "HOOK ON PR+";
    case LS_HOOK_ON_PR_NEG: return "HOOK ON PR-";
    case LS_HOOK_ON_NOPR: return "HOOK ON NOPR";
    case LS_HOOK_OFF_PR_POS: return "HOOK OFF PR+";
    case LS_HOOK_OFF_PR_NEG: return "HOOK OFF PR-";
    case LS_NO_LINE: return "No Line";
    case LS_RING_OFF: return "Ring Off";
    case LS_NO_HOOK_PR_POS: return "NO HOOK PR+";
    case LS_NO_HOOK_PR_NEG: return "NO HOOK PR-";
    case LS_NO_HOOK_NOPR: return "NO HOOK NOPR";
    default: return {};
  }
}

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
    default: return {};
  }
}

}  // namespace qv590
