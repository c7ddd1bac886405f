// Ringbook when the browser is missing, fails or hangs: the call is still shown, logged and counted, and
// the window answers at once, since the program never waits for the browser.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/e2e/faults/browser_setting.h"
#include "tests/e2e/faults/logged_calls.h"
#include "tests/e2e/faults/responsiveness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/browser_log.h"
#include "tests/support/windows/ringbook_process.h"
#include "tests/support/windows/wait.h"

namespace qv590::e2e {
namespace {

using namespace std::chrono_literals;

constexpr char kUrlBase[] = "http://crm.test/lookup";

struct BrokenBrowser {
  const char* name;
  const wchar_t* program;  // in the folder of the stand-in browsers, or absent
  bool notesAddresses;     // it notes each address as the recorder does before it fails; a missing one cannot
};

void PrintTo(const BrokenBrowser& broken, std::ostream* out) { *out << broken.name; }

class BrowserFault : public ::testing::TestWithParam<BrokenBrowser> {};

TEST_P(BrowserFault, CallIsShownLoggedAndCountedAndTheWindowAnswers) {
  const BrokenBrowser& broken = GetParam();
  BrowserSetting setting;
  ASSERT_TRUE(setting.Original().has_value()) << "the test prefix names no browser";
  ASSERT_TRUE(setting.Use(setting.OriginalFolder() + L"/" + broken.program));

  testing::BoxProcess box;
  ASSERT_TRUE(box.Running());
  testing::TemporaryFolder folder;
  testing::BrowserLog browser;
  testing::WriteBytes(folder.path() / "url.usb", kUrlBase);
  testing::RingbookProcess ringbook(folder.path());
  ASSERT_TRUE(ringbook.Start());
  ASSERT_TRUE(box.WaitForJournalLine("Ringbook.exe QV590_InitDevice"));

  const auto calls = PutTwoCallsThrough(box, ringbook);
  ExpectShownAndCounted(calls);
  for (const ShownCall& call : calls) {
    const auto record = testing::ReadBytes(folder.path() / "Log" / call.logFile);
    EXPECT_EQ(record, std::optional<std::string>("Line:0" + std::string(call.lineId.begin(), call.lineId.end()) +
                                                 "|call:" + std::string(call.callerId.begin(), call.callerId.end())));
  }
  // The browser runs after the shell has returned; whatever it does then, the window keeps answering.
  for (int probe = 0; probe < 5; ++probe) {
    EXPECT_TRUE(AnswersPromptly(ringbook.dialog())) << "probe " << probe;
    Sleep(200);
  }
  if (broken.notesAddresses) {
    ExpectLaunched(browser.WaitForLines(2), kUrlBase);
  } else {
    EXPECT_EQ(browser.Lines().size(), 0u) << "the recorder is not the browser now";
  }
  EXPECT_FALSE(ringbook.HasExited());
}

INSTANTIATE_TEST_SUITE_P(Broken, BrowserFault,
                         ::testing::Values(BrokenBrowser{"Missing", L"no-such-browser", false},
                                           BrokenBrowser{"ExitsWithError", L"failing-browser", true},
                                           BrokenBrowser{"SleepsAMinute", L"stalling-browser", true}),
                         [](const ::testing::TestParamInfo<BrokenBrowser>& instance) { return instance.param.name; });

}  // namespace
}  // namespace qv590::e2e
