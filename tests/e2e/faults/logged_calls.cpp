/*
 * Sends two fixed calls to the box one after the other, takes a snapshot of the window after each,
 * and checks the snapshots and the launched addresses. The snapshots are compared with kCalls by
 * position, while ExpectLaunched spells out the same numbers itself, so both must change together.
 */
#include "tests/e2e/faults/logged_calls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/faults/responsiveness.h"
#include "tests/support/windows/wait.h"

namespace qv590::e2e {
namespace {

struct PlacedCall {
  const char* command;
  const wchar_t* number;
};

constexpr PlacedCall kCalls[] = {{"call 1 5551001", L"5551001"}, {"call 2 5551002", L"5551002"}};

bool EndsWith(const std::wstring& text, const std::wstring& end) {
  // The length test comes first because the unsigned subtraction would wrap for a shorter text.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<ShownCall> PutTwoCallsThrough(const testing::BoxProcess& box, const testing::RingbookProcess& ringbook) {
  std::vector<ShownCall> shown;
  for (const PlacedCall& call : kCalls) {
    const auto reply = box.Command(call.command);
    EXPECT_TRUE(reply.ok) << call.command << ": " << reply.message;
    // The two numbers differ, so what the first call left in the field cannot end the second wait.
    const bool arrived = testing::WaitUntil([&] { return ringbook.FieldText(testing::kCallerIdField) == call.number; });
    EXPECT_TRUE(arrived) << call.command << " never showed";
    // A call that never showed is recorded too, so the result keeps one entry per call.
    shown.push_back({ringbook.FieldText(testing::kCallerIdField), ringbook.FieldText(testing::kLineIdField),
                     ringbook.FieldText(testing::kLogFileField), AnswersPromptly(ringbook.dialog())});
  }
  return shown;
}

void ExpectLaunched(const std::vector<std::string>& launched, const std::string& base) {
  ASSERT_EQ(launched.size(), 2u) << "addresses handed to the browser";
  for (const std::string& start : {base + "?tel=5551001&line=1&calldate=", base + "?tel=5551002&line=2&calldate="}) {
    // Only the start is compared, since what follows calldate= varies; exactly one match each
    // rules out one call launched twice.
    EXPECT_EQ(std::count_if(launched.begin(), launched.end(),
                            [&start](const std::string& address) { return address.rfind(start, 0) == 0; }),
              1)
        << start;
  }
}

void ExpectShownAndCounted(const std::vector<ShownCall>& calls) {
  // Stops here on a wrong size, as the loop indexes tables of two entries.
  ASSERT_EQ(calls.size(), 2u);
  const wchar_t* const lines[] = {L"1", L"2"};
  const wchar_t* const counters[] = {L"(0)SS.txt", L"(1)SS.txt"};
  for (std::size_t index = 0; index < calls.size(); ++index) {
    EXPECT_EQ(calls[index].callerId, kCalls[index].number);
    EXPECT_EQ(calls[index].lineId, lines[index]);
    EXPECT_TRUE(EndsWith(calls[index].logFile, counters[index]))
        << "call " << index << " is numbered " << std::string(calls[index].logFile.begin(), calls[index].logFile.end());
    EXPECT_TRUE(calls[index].answered) << "call " << index;
  }
}

}  // namespace qv590::e2e
