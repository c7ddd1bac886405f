#pragma once
// The names of the library's event codes, for test messages.
#include <string_view>

namespace qv590::testing {

// The name of an event code ("EVT_CALLER_ID"), or empty for a code outside the table.
std::string_view EventCodeName(int code);

}  // namespace qv590::testing
