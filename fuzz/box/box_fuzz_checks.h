#pragma once
// Checks shared by the box's fuzz targets. A failed check aborts, so libFuzzer keeps the input.
#include <string_view>
#include <vector>

#include "virtual_box/protocol.h"

namespace box_fuzz {

void Require(bool holds, std::string_view what);

// A message the box sends must travel as one protocol line and read back as itself at the library's end.
void RequireTravelsIntact(const qv590box::BoxMessage& message);
void RequireAllTravelIntact(const std::vector<qv590box::BoxMessage>& messages);

// The input's lines, as a line reader would hand them over: split at '\n', a '\r' before it dropped.
std::vector<std::string_view> SplitLines(std::string_view bytes);

}  // namespace box_fuzz
