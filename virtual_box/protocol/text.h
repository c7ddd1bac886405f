#pragma once
// The few text helpers the box's protocol, its command language and its program share. Portable.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv590::box {

// Joins texts by appending. Preferred to chains of string + literal, on which GCC 12 warns falsely at -O3.
std::string Cat(std::initializer_list<std::string_view> parts);

// Whole decimal integer within [min, max]: optional '-', digits only, nothing else.
std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t min, std::int64_t max);
// The words between blanks (spaces and tabs); never an empty one.
std::vector<std::string_view> SplitWords(std::string_view text);

}  // namespace qv590::box
