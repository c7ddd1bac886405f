#include "box_fuzz_checks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace box_fuzz {

void Require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

void RequireTravelsIntact(const qv590box::BoxMessage& message) {
  const std::string line = qv590box::Encode(message);
  Require(line.size() <= qv590box::kMaxLineLength, "an encoded message fits one protocol line");
  Require(line.find('\n') == std::string::npos, "an encoded message holds no line end");
  const auto again = qv590box::ParseBoxMessage(line);
  Require(again.has_value(), "an encoded message is read back");
  Require(*again == message, "an encoded message reads back as itself");
}

void RequireAllTravelIntact(const std::vector<qv590box::BoxMessage>& messages) {
  for (const qv590box::BoxMessage& message : messages) RequireTravelsIntact(message);
}

std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace box_fuzz
