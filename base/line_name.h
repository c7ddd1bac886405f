#pragma once
// How a line is named to users: "Line1".."Line4" for the line indexes 0-3, in the console's table and line
// selector and in the box's messages.
#include <string>

namespace qv590 {

std::string LineName(int line);

}  // namespace qv590
