// Ringbook with the virtual box where text and paths are at their limits: a program path too long to be
// known, characters the system code page cannot hold, a double-byte code page, the shell call's parameters
// and an end of the dialog's loop from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/logger/shell_call_log.h"
#include "tests/support/file_bytes.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/browser_log.h"
#include "tests/support/windows/ringbook_process.h"
#include "tests/support/windows/wait.h"

namespace qv590::e2e {
namespace {

using namespace qv590::testing;  // the shared test helpers

namespace fs = std::filesystem;

constexpr char kUrlBase[] = "http://crm.test/lookup";

// Every folder from `from` up to and including `root` that holds a Log folder or a url.usb.
std::vector<fs::path> FoldersWithLoggerFiles(const fs::path& from, const fs::path& root) {
  std::vector<fs::path> found;
  for (fs::path folder = from;; folder = folder.parent_path()) {
    if (fs::exists(folder / L"Log") || fs::exists(folder / L"url.usb")) found.push_back(folder);
    if (folder == root || folder == folder.parent_path()) break;
  }
  return found;
}

class RingbookLimits : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(box_.Running()) << "the virtual box did not start"; }

  void Start(const fs::path& folder, bool fromLinux = false) {
    ringbook_ = std::make_unique<RingbookProcess>(folder);
    ASSERT_TRUE(fromLinux ? ringbook_->StartFromLinux() : ringbook_->Start()) << "Ringbook's dialog did not appear";
    // The journal names a program by its file name, which the library cannot know either when the path is long.
    ASSERT_TRUE(WaitUntil([&] {
      const auto journal = box_.Journal();
      return std::any_of(journal.begin(), journal.end(),
                         [](const std::string& line) { return line.find(" QV590_InitDevice ") != std::string::npos; });
    }));
  }
  void Command(const std::string& command) {
    const auto reply = box_.Command(command);
    ASSERT_TRUE(reply.ok) << command << ": " << reply.message;
  }
  std::vector<std::string> RingbookCalls() {
    std::vector<std::string> calls;
    for (const std::string& line : box_.Journal())
      if (line.starts_with("Ringbook.exe ")) calls.push_back(line);
    return calls;
  }

  testing::BoxProcess box_;
  TemporaryFolder folder_;
  BrowserLog browser_;
  std::unique_ptr<RingbookProcess> ringbook_;
};

// The program's path is longer than its 260-character buffer: cut short, it would name an ancestor folder.
TEST_F(RingbookLimits, AProgramPathTooLongToKnowWritesNothingButShowsCountsAndOpensTheCall) {
  const fs::path deep = folder_.path() / std::wstring(120, L'a') / std::wstring(120, L'b');
  ASSERT_GE((deep / L"Ringbook.exe").wstring().size(), 270u);
  fs::create_directories(deep);
  WriteBytes(folder_.path() / "url.usb", kUrlBase);  // an ancestor's setting must not be read either
  Start(deep, true);
  EXPECT_EQ(ringbook_->FieldText(kOpenUrlField), L"") << "no setting read";

  ASSERT_TRUE(ringbook_->Type(kOpenUrlField, L"http://typed.test/"));
  Command("call 2 5550123");
  ASSERT_TRUE(WaitUntil([&] { return ringbook_->FieldText(kCallerIdField) == L"5550123"; }));
  EXPECT_EQ(ringbook_->FieldText(kLineIdField), L"2");
  EXPECT_TRUE(ringbook_->FieldText(kLogFileField).ends_with(L"(0)SS.txt"));
  const auto addresses = browser_.WaitForLines(1);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_TRUE(addresses[0].starts_with("http://typed.test/?tel=5550123&line=2&calldate=")) << addresses[0];

  Command("missed 2");
  Command("call 2 5550124");
  ASSERT_TRUE(WaitUntil([&] { return ringbook_->FieldText(kLogFileField).ends_with(L"(1)SS.txt"); }))
      << "the call is counted";
  // Its address too, so that it cannot reach the browser log after the next test began.
  const auto both = browser_.WaitForLines(2);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_TRUE(both[1].starts_with("http://typed.test/?tel=5550124&line=2&calldate=")) << both[1];
  EXPECT_EQ(FoldersWithLoggerFiles(deep, folder_.path()), std::vector<fs::path>{folder_.path()})
      << "only the ancestor's own url.usb, untouched";
  EXPECT_EQ(ReadBytes(folder_.path() / "url.usb"), std::optional<std::string>(kUrlBase));
}

// Saved as the default character, never as a look-alike: best fit would turn the full-width one into a plain "1"
// and "\u0101" into "a", and the address would differ from what was typed.
TEST_F(RingbookLimits, AUrlCharacterTheCodePageCannotHoldIsSavedAsTheDefaultCharacter) {
  ASSERT_EQ(GetACP(), 1252u) << "a test of the ordinary run, under code page 1252";
  Start(folder_.path());
  ASSERT_TRUE(ringbook_->SetFieldText(kOpenUrlField, L"http://crm.test/\uFF11/\u0101"));
  EXPECT_EQ(ReadBytes(folder_.path() / "url.usb"), std::optional<std::string>("http://crm.test/?/?"));

  Command("call 1 555");
  const auto addresses = browser_.WaitForLines(1);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_TRUE(addresses[0].starts_with("http://crm.test/?/??tel=555&line=1&")) << addresses[0];
}

// Run by the test RingbookE2E.DoubleByteCodePage under code page 932 only; the ordinary run leaves it out.
TEST_F(RingbookLimits, DoubleByteCodePageTheSettingIsCutBetweenCharacters) {
  ASSERT_EQ(GetACP(), 932u) << "run by RingbookE2E.DoubleByteCodePage, under code page 932";
  Start(folder_.path());
  struct Case {
    std::wstring field;
    std::string saved;
  };
  const std::string x253(253, 'x');
  const Case cases[] = {
      {std::wstring(253, L'x') + L"\u3042", x253},  // the character's two bytes would be 254 and 255
      {std::wstring(252, L'x') + L"\u3042z", std::string(252, 'x') + "\x82\xa0"},
      {L"http://crm.test/\u3042", "http://crm.test/\x82\xa0"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ringbook_->SetFieldText(kOpenUrlField, c.field));
    EXPECT_EQ(ReadBytes(folder_.path() / "url.usb"), std::optional<std::string>(c.saved));
  }
}

// The shell gets the address twice: as the file to open and as its parameter text.
TEST_F(RingbookLimits, TheShellCallPassesTheAddressAgainAsItsParameters) {
  ShellCallLog shell;
  ASSERT_TRUE(shell.registered());
  const std::string base = std::string(ShellCallLog::kScheme) + "://crm.test/lookup";
  WriteBytes(folder_.path() / "url.usb", base);
  Start(folder_.path());

  Command("call 3 5550042");
  ASSERT_TRUE(WaitUntil([&] { return ringbook_->FieldText(kCallerIdField) == L"5550042"; }));
  const auto arguments = shell.WaitForArguments(2);
  ASSERT_EQ(arguments.size(), 2u);
  EXPECT_TRUE(arguments[0].starts_with(base + "?tel=5550042&line=3&calldate=")) << arguments[0];
  EXPECT_EQ(arguments[1], arguments[0]) << "the parameters are the address itself";
}

// The dialog's message loop ended from outside (a quit message): the dialog is destroyed the ordinary way.
TEST_F(RingbookLimits, AQuitMessageEndsTheProgramWithTheLibraryFreedOnce) {
  Start(folder_.path());
  ASSERT_TRUE(PostThreadMessageW(ringbook_->ThreadId(), WM_QUIT, 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return ringbook_->HasExited(); }));
  ASSERT_TRUE(box_.WaitUntilProgramLeft("Ringbook.exe")) << "every call it made is journalled";
  const auto calls = RingbookCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Ringbook.exe QV590_FreeDevice"), 1);
  EXPECT_EQ(calls.back(), "Ringbook.exe QV590_FreeDevice");
}

}  // namespace
}  // namespace qv590::e2e
