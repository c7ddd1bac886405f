// QV590Demo under floods of 100,000 talk times: it shows the last one, keeps answering and does not grow.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "device/device_event.h"
#include "tests/e2e/console/console_session.h"
#include "tests/e2e/faults/responsiveness.h"
#include "tests/e2e/faults/working_set.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/control_access.h"
#include "tests/support/windows/list_view_reader.h"
#include "tests/support/windows/program_process.h"
#include "tests/support/windows/window_search.h"

namespace qv590::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kFloodSize = 100000;
constexpr int kTalkTimeColumn = 7;
// A limit for one flood to be handled, not a speed requirement: it only stops a stuck test. The console
// handles about 1,000 talk times a second under Wine here, and less while the machine is busy.
constexpr auto kFloodLimit = 300s;

std::string FloodCommand(int lineIndex, int code) {
  return "flood " + std::to_string(lineIndex) + " " + std::to_string(code) + " " + std::to_string(kFloodSize);
}

class ConsoleFlood : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.Running());
    program_ = std::make_unique<testing::ProgramProcess>((testing::BinFolder() / L"QV590Demo.exe").wstring());
    ASSERT_TRUE(program_->Started());
    window_ = testing::WaitForMainWindow(program_->Id(), kCaption, kLastControl);
    ASSERT_NE(window_, nullptr);
    list_ = testing::Control(window_, ListView1);
    ASSERT_TRUE(testing::WaitUntil([this] { return testing::ListViewCell(list_, 0, 1) == L"Enable"; }));
  }

  std::wstring TalkCell(int row) const { return testing::ListViewCell(list_, row, kTalkTimeColumn); }

  // Sends a flood of talk times on line index 0 and checks the window answers while it is handled; true once
  // the last value shows.
  bool FloodAndWaitForLastValue() {
    const auto reply = box_.Command(FloodCommand(0, qv590::EVT_TALK_TIME));
    EXPECT_TRUE(reply.ok) << reply.message;
    // Polled gently: every look at the cell is itself a message the console must handle.
    int slowAnswers = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + kFloodLimit;
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < end) {
      Sleep(250);
      // While it works through the flood, a busy moment is no fault: only what the system would call hung is.
      if (!AnswersPromptly(window_, kNotResponding)) ++slowAnswers;
      shown = TalkCell(0) == std::to_wstring(kFloodSize - 1);
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "console showed the last of " << kFloodSize << " talk times after " << seconds << " s\n";
    EXPECT_EQ(slowAnswers, 0) << "WM_NULL went unanswered for 5 s during the flood";
    return shown;
  }

  testing::BoxProcess box_;
  std::unique_ptr<testing::ProgramProcess> program_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(ConsoleFlood, ShowsTheLastTalkTimeAndKeepsItsMemoryAndItsAnswers) {
  ASSERT_TRUE(FloodAndWaitForLastValue())
      << "talk time cell shows " << std::string(TalkCell(0).begin(), TalkCell(0).end());
  EXPECT_TRUE(AnswersPromptly(window_));
  const std::size_t afterFirst = WorkingSetBytes(program_->Handle());
  ASSERT_GT(afterFirst, 0u);

  // A marker between the floods, so that the second flood's last value is seen as new.
  ASSERT_TRUE(box_.Command("talk 1 5").ok);
  ASSERT_TRUE(testing::WaitUntil([this] { return TalkCell(0) == L"05"; }));
  ASSERT_TRUE(FloodAndWaitForLastValue());
  EXPECT_TRUE(AnswersPromptly(window_));
  const std::size_t afterSecond = WorkingSetBytes(program_->Handle());

  // The console keeps no event history: a leak of only 40 bytes per event would add 4 MB per flood, while
  // heap and page rounding move the working set by far less than 4 MiB.
  constexpr std::size_t kAllowedGrowth = 4u << 20;
  EXPECT_LE(afterSecond, afterFirst + kAllowedGrowth) << "working set " << afterFirst << " then " << afterSecond;
  std::cout << "console working set after first flood " << afterFirst << " bytes, after second " << afterSecond
            << " bytes\n";
  for (int row : {1, 2, 3}) EXPECT_EQ(TalkCell(row), L"") << "row " << row;
}

}  // namespace
}  // namespace qv590::e2e
