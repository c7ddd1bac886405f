/*
 * Maps line state codes to display text; the views point at string literals, so they stay valid
 * for the whole run.
 */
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
    // LS_RING (7) has no case, so it lands here like 0 or 12.
    default: return {};
  }
}

}  // namespace qv590
