#pragma once
// Text made of several parts in one allocation: what a chain of operator+ makes, with a fraction of its code
// (each + is inlined where it is written).
#include <initializer_list>
#include <string>
#include <string_view>

namespace qv590 {

std::string Joined(std::initializer_list<std::string_view> parts);

}  // namespace qv590
