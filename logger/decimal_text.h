#pragma once
// Whole numbers as decimal text: one digit loop for every text the logger and its MQTT side make, without
// snprintf, which brings the C runtime's whole printf, floating point included, into the program.
#include <string>

namespace qv590::logger {

// printf's "%0*lld": the sign counts towards the width, zeros go between the sign and the digits.
std::string& AppendDecimal(std::string& text, long long value, int width = 0);

}  // namespace qv590::logger
