/*
 * Lists the box operations as pairs of a journal text and a call, and derives from that one table
 * the journal lines a full round leaves. JournalOfOneRound puts a program's name before the texts,
 * and LastRoundIn uses the first of those lines to find where the latest round begins in a longer
 * journal.
 */
#include "tests/support/box_operations.h"

#include <algorithm>
#include <iterator>

namespace qv590::testing {
namespace {

// Values the box accepts, all different from its defaults.
DeviceParameters Parameters() { return {10, 20, 30, 40, 50, 60}; }

}  // namespace

// LastRoundIn takes the first entry's text as the mark of a new round, so that text must stay
// different from the others. The lambdas capture nothing, which lets them convert to the plain
// function pointer in BoxOperation.
const std::array<BoxOperation, 9> kOperationsThatNeedTheBox = {{
    {"QV590_SetParameter 1 10 20 30 40 50 60 -> 1",
     [](DeviceApi& device) {
       DeviceParameters values = Parameters();
       return device.SetParameter(kOperatedLine, &values);
     }},
    {"QV590_ReadParameter 1", [](DeviceApi& device) { return device.ReadParameter(kOperatedLine); }},
    {"QV590_GetParameter 1",
     [](DeviceApi& device) {
       DeviceParameters read{};
       return device.GetParameter(kOperatedLine, &read);
     }},
    {"QV590_SetLED 1 7", [](DeviceApi& device) { return device.SetLED(kOperatedLine, 7); }},
    {"QV590_SetBusy 1 0", [](DeviceApi& device) { return device.SetBusy(kOperatedLine, 0); }},
    {"QV590_ShowCollateralPhoneDialed 0", [](DeviceApi& device) { return device.ShowCollateralPhoneDialed(0); }},
    {"QV590_SetDialOutStartTalkingTime 5", [](DeviceApi& device) { return device.SetDialOutStartTalkingTime(5); }},
    {"QV590_SetRingOffTime 9", [](DeviceApi& device) { return device.SetRingOffTime(9); }},
    {"QV590_GetDevice", [](DeviceApi& device) { return device.GetDevice(); }},
}};

std::vector<std::string> JournalOfOneRound(std::string_view program) {
  std::vector<std::string> lines;
  for (const BoxOperation& operation : kOperationsThatNeedTheBox)
    lines.push_back(std::string(program) + " " + std::string(operation.journalled));
  return lines;
}

std::vector<std::string> LastRoundIn(const std::vector<std::string>& journal, std::string_view program) {
  const std::string first = JournalOfOneRound(program).front();
  const auto last = std::find(journal.rbegin(), journal.rend(), first);
  if (last == journal.rend()) return {};
  // The base of a reverse iterator lies one past the element it denotes, hence the step back. With
  // the match at index 4 of 10 lines, base is 5, start is 4, and min(6, 9) copies the 6 lines that
  // are left.
  const auto start = std::prev(last.base());
  const auto count = std::min<std::ptrdiff_t>(journal.end() - start, std::ssize(kOperationsThatNeedTheBox));
  return {start, start + count};
}

}  // namespace qv590::testing
