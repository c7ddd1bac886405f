#pragma once
// Percent-encoding of bytes that come from outside (the telephone network) before they go into an address.
#include <string>
#include <string_view>

namespace qv590::logger {

// A-Z a-z 0-9 - . _ ~ stay; every other byte becomes %XX with upper-case hex digits.
std::string PercentEncode(std::string_view bytes);

}  // namespace qv590::logger
