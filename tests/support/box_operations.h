#pragma once
// The library's operations that act on the box, each called once on a DeviceApi: the binding to QV590Device.dll
// in the end-to-end tests, our library's session in the unit tests. While the box is away each answers 0; once
// it is there each answers 1, reaches the box's journal and leaves its values in the box's status.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_api.h"

namespace qv590::testing {

struct BoxOperation {
  // The box's journal line for the call once the box is there, after the program's name; it starts with the
  // exported name, so a call of another operation or with other values shows there.
  std::string_view journalled;
  int (*call)(DeviceApi& device);
};

// Every line operation acts on this line index.
inline constexpr int kOperatedLine = 1;
extern const std::array<BoxOperation, 9> kOperationsThatNeedTheBox;

// What the box's status shows once each of them acted: the operated line's status line, and the box's own (every
// value differs from what a box starts with).
inline constexpr std::string_view kOperatedLineStatus = "Line2 idle rings=0 led=7 busy params=10 20 30 40 50 60";
inline constexpr std::string_view kOperatedBoxStatus = "box plugged collateral=off dialout=5 ringoff=9";

// The journal lines of one round of them, in call order, each after `program` and a space.
std::vector<std::string> JournalOfOneRound(std::string_view program);
// The round that starts at the last occurrence of the round's first line in `journal` (at most a round's
// length of lines; empty when the first line never occurs).
std::vector<std::string> LastRoundIn(const std::vector<std::string>& journal, std::string_view program);

}  // namespace qv590::testing
