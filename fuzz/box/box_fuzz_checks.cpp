/*
 * Checks shared by the box fuzz targets. Input bytes are cut into lines for a callback; a message
 * is encoded, parsed again and compared with the original. A check that fails ends the process, so
 * the fuzzer keeps the input.
 */
#include "fuzz/box/box_fuzz_checks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "virtual_box/protocol/limits_and_port.h"

namespace qv590::testing {
namespace {

constexpr std::size_t kMostLinesRun = 64;

template <typename Message, typename Parse>
void RequireLineReadsBack(const Message& message, const std::string& line, std::string_view readFrom, Parse parse) {
  // A source line within the limit must give an encoding within it; a longer one bounds the
  // encoding only by its own length.
  if (readFrom.size() <= box::kMaxLineLength) {
    Require(line.size() <= box::kMaxLineLength, "an encoded message fits one protocol line");
  } else {
    Require(line.size() <= readFrom.size(), "an encoded message grows no longer than its over-long line");
  }
  Require(line.find('\n') == std::string::npos, "an encoded message holds no line end");
  const auto again = parse(line);
  // Has to precede the comparison, since dereferencing an empty optional is undefined.
  Require(again.has_value(), "an encoded message is read back");
  Require(*again == message, "an encoded message reads back as itself");
}

}  // namespace

void Require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  // Unlike assert, this still stops the run when NDEBUG is defined.
  std::abort();
}

void RequireTravelsIntact(const box::BoxMessage& message, std::string_view readFrom) {
  RequireLineReadsBack(message, box::Encode(message), readFrom, box::ParseBoxMessage);
}

void RequireTravelsIntact(const box::ClientMessage& message, std::string_view readFrom) {
  RequireLineReadsBack(message, box::Encode(message), readFrom,
                       [](std::string_view line) { return box::ParseClientMessage(line).message; });
}

void RequireAllTravelIntact(const std::vector<box::BoxMessage>& messages) {
  for (const box::BoxMessage& message : messages) RequireTravelsIntact(message);
}

void ForEachLine(const std::uint8_t* data, std::size_t size, const std::function<void(std::string_view)>& onLine) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::size_t run = 0; !bytes.empty() && run < kMostLinesRun; ++run) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    onLine(line);
    // The 1 skips the line end: "a\n\nb" gives "a", "" and "b", while a final line end adds no
    // empty line.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
}

}  // namespace qv590::testing
