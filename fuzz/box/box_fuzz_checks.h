#pragma once
// Checks shared by the box's fuzz targets. A failed check aborts, so libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "virtual_box/protocol/box_messages.h"
#include "virtual_box/protocol/client_messages.h"

namespace qv590::testing {

void Require(bool holds, std::string_view what);

// A message must travel as one protocol line and read back as itself at the other end. One read from a line
// (readFrom) need fit only as that line did: one within the limit must stay within it, while one read from a
// longer line, which the box refuses before reading it, must grow no longer than that line.
void RequireTravelsIntact(const box::BoxMessage& message, std::string_view readFrom = {});
void RequireTravelsIntact(const box::ClientMessage& message, std::string_view readFrom = {});
void RequireAllTravelIntact(const std::vector<box::BoxMessage>& messages);

// Hands the input's first lines to onLine as a line reader would: split at '\n', a '\r' before it dropped.
// A bounded number, so that one long input does not slow the search down.
void ForEachLine(const std::uint8_t* data, std::size_t size, const std::function<void(std::string_view)>& onLine);

}  // namespace qv590::testing
