// The box's connection drops in the middle of a call: both programs keep answering, show the box as gone,
// reconnect by themselves when it is back, and log the next call as usual.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/e2e/console/console_session.h"
#include "tests/e2e/faults/responsiveness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/browser_log.h"
#include "tests/support/windows/control_access.h"
#include "tests/support/windows/list_view_reader.h"
#include "tests/support/windows/message_box_reader.h"
#include "tests/support/windows/program_process.h"
#include "tests/support/windows/ringbook_process.h"
#include "tests/support/windows/window_search.h"

namespace qv590::e2e {
namespace {

using namespace std::chrono_literals;

constexpr char kUrlBase[] = "http://crm.test/lookup";
constexpr int kDeviceStateColumn = 1;
constexpr int kCallerIdColumn = 4;
constexpr int kLastColumn = 8;  // Device ID

bool EndsWith(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class ConnectionDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_->Running());
    testing::WriteBytes(folder_.path() / "url.usb", kUrlBase);
    ASSERT_TRUE(ringbook_.Start());
    console_ = std::make_unique<testing::ProgramProcess>((testing::BinFolder() / L"QV590Demo.exe").wstring());
    ASSERT_TRUE(console_->Started());
    consoleWindow_ = testing::WaitForMainWindow(console_->Id(), kCaption, kLastControl);
    ASSERT_NE(consoleWindow_, nullptr);
    ASSERT_TRUE(box_->WaitForJournalLine("Ringbook.exe QV590_InitDevice"));
    ASSERT_TRUE(testing::WaitUntil([this] { return ConsoleCell(0, kDeviceStateColumn) == L"Enable"; }));
  }

  std::wstring ConsoleCell(int row, int column) const {
    return testing::ListViewCell(testing::Control(consoleWindow_, ListView1), row, column);
  }
  // Every row shows the device state; with disabled, the columns after it are empty.
  bool EveryRowShows(const std::wstring& state) const {
    for (int row = 0; row < 4; ++row) {
      if (ConsoleCell(row, kDeviceStateColumn) != state) return false;
      if (state != L"Disable") continue;
      for (int column = kDeviceStateColumn + 1; column <= kLastColumn; ++column) {
        if (!ConsoleCell(row, column).empty()) return false;
      }
    }
    return true;
  }
  bool BothAnswer() const { return AnswersPromptly(consoleWindow_) && AnswersPromptly(ringbook_.dialog()); }

  std::unique_ptr<testing::BoxProcess> box_ = std::make_unique<testing::BoxProcess>();
  testing::TemporaryFolder folder_;
  testing::BrowserLog browser_;
  testing::RingbookProcess ringbook_{folder_.path()};
  std::unique_ptr<testing::ProgramProcess> console_;
  HWND consoleWindow_ = nullptr;
};

TEST_F(ConnectionDrop, MidCallTheProgramsShowTheBoxGoneAndReconnectWhenItIsBack) {
  ASSERT_TRUE(box_->Command("call 1 5551234").ok);
  ASSERT_TRUE(box_->Command("answer 1").ok);
  ASSERT_TRUE(testing::WaitUntil([this] { return ringbook_.FieldText(testing::kCallerIdField) == L"5551234"; }));
  ASSERT_TRUE(testing::WaitUntil([this] { return ConsoleCell(0, kCallerIdColumn) == L"5551234"; }));

  ASSERT_TRUE(box_->Command("disconnect").ok);  // the connection drops with the call still on the line
  // A box that leaves takes all four lines with it: every row is disabled and its columns 2-8 cleared.
  EXPECT_TRUE(testing::WaitUntil([this] { return EveryRowShows(L"Disable"); }));
  EXPECT_TRUE(testing::WaitUntil([this] { return ringbook_.FieldText(testing::kLineIdField) == L"USB Disable"; }));
  EXPECT_FALSE(ringbook_.FieldEnabled(testing::kOpenUrlField));
  // While the library keeps trying to reconnect, both windows answer every time they are asked.
  for (int probe = 0; probe < 10; ++probe) {
    EXPECT_TRUE(BothAnswer()) << "probe " << probe;
    Sleep(200);
  }
  EXPECT_TRUE(console_->IsRunning());
  EXPECT_FALSE(ringbook_.HasExited());

  ASSERT_TRUE(box_->Command("connect").ok);  // plugged in again
  EXPECT_TRUE(testing::WaitUntil([this] { return EveryRowShows(L"Enable"); }));
  EXPECT_TRUE(testing::WaitUntil([this] { return ringbook_.FieldText(testing::kLineIdField) == L"USB Enable"; }));
  EXPECT_TRUE(ringbook_.FieldEnabled(testing::kOpenUrlField));
  ASSERT_TRUE(box_->Command("call 2 5559876").ok);
  ASSERT_TRUE(testing::WaitUntil([this] { return ringbook_.FieldText(testing::kCallerIdField) == L"5559876"; }));
  EXPECT_EQ(ringbook_.FieldText(testing::kLineIdField), L"2");
  const std::wstring logFile = ringbook_.FieldText(testing::kLogFileField);
  EXPECT_TRUE(EndsWith(logFile, L"(1)SS.txt")) << "the second call of this run";
  EXPECT_EQ(testing::ReadBytes(folder_.path() / "Log" / logFile), std::optional<std::string>("Line:02|call:5559876"));
  const auto launched = browser_.WaitForLines(2);
  EXPECT_EQ(launched.size(), 2u);
  EXPECT_TRUE(std::any_of(launched.begin(), launched.end(), [](const std::string& address) {
    return address.rfind(std::string(kUrlBase) + "?tel=5559876&line=2&calldate=", 0) == 0;
  }));
  EXPECT_TRUE(testing::WaitUntil([this] { return ConsoleCell(1, kCallerIdColumn) == L"5559876"; }));
  EXPECT_TRUE(BothAnswer());
}

// "&Set" while the box is away is a failure the user sees; once the box is back the same click is accepted and
// the box holds the values.
TEST_F(ConnectionDrop, SetParametersFailsWhileTheBoxIsAwayAndIsAcceptedOnceItIsBack) {
  using namespace console;
  const int fields[] = {IDC_EDIT1, IDC_EDIT2, IDC_EDIT3, IDC_EDIT4, IDC_EDIT5, Edit1};
  const wchar_t* values[] = {L"10", L"20", L"30", L"40", L"50", L"60"};
  for (int i = 0; i < 6; ++i) testing::SetWindowTextTo(testing::Control(consoleWindow_, fields[i]), values[i]);
  const HWND setButton = testing::Control(consoleWindow_, btnSet);

  ASSERT_TRUE(box_->Command("disconnect").ok);
  ASSERT_TRUE(testing::WaitUntil([this] { return EveryRowShows(L"Disable"); }));
  testing::PostClick(setButton);
  const auto failed = testing::WaitForMessageBox(console_->Id());
  ASSERT_TRUE(failed.has_value()) << "no message while the box is away";
  EXPECT_EQ(failed->text, L"Set parameters failed!");
  EXPECT_TRUE(testing::DismissMessageBox(failed->window));

  ASSERT_TRUE(box_->Command("connect").ok);
  ASSERT_TRUE(testing::WaitUntil([this] { return EveryRowShows(L"Enable"); }));
  testing::PostClick(setButton);
  EXPECT_TRUE(box_->WaitForJournalLine("QV590Demo.exe QV590_SetParameter 0 10 20 30 40 50 60 -> 1"));
  const auto message = testing::WaitForMessageBox(console_->Id(), 1s);
  EXPECT_FALSE(message.has_value()) << "the accepted Set showed a message box";
  if (message) testing::DismissMessageBox(message->window);
  const testing::BoxReply status = box_->Command("status");
  ASSERT_EQ(status.lines.size(), 5u);
  EXPECT_NE(status.lines[0].find("params=10 20 30 40 50 60"), std::string::npos) << status.lines[0];
}

}  // namespace
}  // namespace qv590::e2e
