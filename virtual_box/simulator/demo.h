#pragma once
// The built-in demo: calls on all four lines, played in a loop while the box serves.
#include <string_view>

namespace qv590::box {

std::string_view DemoScenario();

}  // namespace qv590::box
