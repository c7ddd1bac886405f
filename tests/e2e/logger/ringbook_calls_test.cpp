// Ringbook with the virtual box: the library session, calls logged, shown and launched, the USB state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/browser_log.h"
#include "tests/support/windows/ringbook_process.h"
#include "tests/support/windows/tray_text.h"
#include "tests/support/windows/wait.h"
#include "win32/text.h"

namespace qv590::e2e {
namespace {

using namespace qv590::testing;  // the shared test helpers

constexpr char kUrlBase[] = "http://crm.test/lookup";

// Cuts each wide character to its low byte, so the result is exact only up to U+00FF; that covers
// the dates and file names compared here, and is enough for failure messages.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string HexHandle(HWND window) {
  char text[32] = {};
  std::snprintf(text, sizeof(text), "0x%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  return text;
}

// The call's time as the dialog shows it. The tests take it from there, not from their own clock,
// so that the log file's name and the address's calldate are held to the same second as the field.
struct CallTime {
  int month, day, year, hour, minute, second;
};

// Field 1002 reads MM-DD-YYYY hh:mm:ss.
std::optional<CallTime> ParseCallTime(const std::wstring& field) {
  // swscanf is content with one digit where two are wanted, so "1-2-2024 3:4:5" would yield six
  // numbers; the regular expression then refuses it, since each part must have its full width and
  // nothing may follow.
  CallTime time{};
  if (std::swscanf(field.c_str(), L"%2d-%2d-%4d %2d:%2d:%2d", &time.month, &time.day, &time.year, &time.hour,
                   &time.minute, &time.second) != 6 ||
      !std::regex_match(Narrow(field), std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)")))
    return std::nullopt;
  return time;
}

std::string LogFileName(int lineNumber, const CallTime& time, int counter) {
  char name[128] = {};
  std::snprintf(name, sizeof(name), "call-%02d-%02d-%02d-%04d%02d(%d)SS.txt", lineNumber, time.month, time.day,
                time.year, time.hour + time.minute + time.second, counter);
  return name;
}

// Year first, then month and day, unlike the dialog's field, and without separators: 03-05-2024
// 14:07:09 becomes 20240305140709.
std::string CallDate(const CallTime& time) {
  char text[32] = {};
  std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d", time.year, time.month, time.day, time.hour, time.minute,
                time.second);
  return text;
}

class RingbookCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.Running()) << "the virtual box did not start";
    ASSERT_FALSE(browser_.path().empty()) << "no Windows path for the browser recorder's file";
    WriteBytes(folder_.path() / "url.usb", kUrlBase);
    ASSERT_TRUE(ringbook_.Start()) << "Ringbook's dialog did not appear";
    // The library has reached the box once its first call is in the journal.
    ASSERT_TRUE(box_.WaitForJournalLine("Ringbook.exe QV590_InitDevice"));
  }

  // The reply comes from the box and says nothing of what Ringbook has done with the event, so the
  // tests wait for the dialog afterwards.
  void Command(const std::string& command) {
    const auto reply = box_.Command(command);
    ASSERT_TRUE(reply.ok) << command << ": " << reply.message;
  }

  std::filesystem::path LogFolder() const { return folder_.path() / "Log"; }

  // Members are built in this order and destroyed in reverse: ringbook_ needs folder_'s path, so
  // it stays last, and its destructor runs while the folder, the browser log and the box still
  // exist.
  testing::BoxProcess box_;
  TemporaryFolder folder_;
  BrowserLog browser_;
  RingbookProcess ringbook_{folder_.path()};
};

TEST_F(RingbookCalls, OpensTheLibraryWithItsDialogAndReleasesItAtTheEnd) {
  EXPECT_TRUE(box_.WaitForJournalLine("Ringbook.exe QV590_InitDevice " + HexHandle(ringbook_.dialog())));

  ASSERT_TRUE(ringbook_.EndSession());

  // Waits for the release before reading the journal, or the list below could be taken too early
  // and lack its last line.
  ASSERT_TRUE(box_.WaitForJournalLine("Ringbook.exe QV590_FreeDevice"));
  std::vector<std::string> ringbookCalls;
  for (const std::string& line : box_.Journal())
    if (line.starts_with("Ringbook.exe ")) ringbookCalls.push_back(line);
  EXPECT_EQ(std::count(ringbookCalls.begin(), ringbookCalls.end(), "Ringbook.exe QV590_FreeDevice"), 1);
  EXPECT_EQ(ringbookCalls.back(), "Ringbook.exe QV590_FreeDevice") << "no library call follows the release";
}

TEST_F(RingbookCalls, LogsShowsAndLaunchesEachCallWithItsCounter) {
  struct Call {
    int line;  // as users count them
    const char* number;
    const char* numberInAddress;
  };
  const Call calls[] = {
      {1, "5551234", "5551234"},
      {4, "+15550001", "%2B15550001"},  // a "+" must reach the page as a plus, not as a blank
      {1, "5551234", "5551234"},
      // Bytes beyond ASCII are widened through the system code page for the window and encoded in the
      // address, like the characters that would otherwise cut the address apart.
      {3, "\xE9#1&2=3", "%E9%231%262%3D3"},
  };

  for (int counter = 0; counter < 4; ++counter) {
    const Call& call = calls[counter];
    SCOPED_TRACE(::testing::Message() << "call " << counter << " on line " << call.line);
    Command("call " + std::to_string(call.line) + " " + call.number);

    // The counter differs from call to call, while number and line may repeat, so this is the
    // field that proves the new call has arrived. The other fields are then read without a wait,
    // which holds Ringbook to having them filled in by the time the log file's name shows.
    const std::wstring counterPart = L"(" + std::to_wstring(counter) + L")SS.txt";
    ASSERT_TRUE(WaitUntil([&] { return ringbook_.FieldText(kLogFileField).ends_with(counterPart); }))
        << "log file field: " << Narrow(ringbook_.FieldText(kLogFileField));
    EXPECT_EQ(ringbook_.FieldText(kCallerIdField), qv590::win32::WidenAnsi(call.number));
    EXPECT_EQ(ringbook_.FieldText(kLineIdField), std::to_wstring(call.line));
    const auto time = ParseCallTime(ringbook_.FieldText(kCallDateTimeField));
    ASSERT_TRUE(time) << Narrow(ringbook_.FieldText(kCallDateTimeField));

    const std::string name = LogFileName(call.line, *time, counter);
    EXPECT_EQ(Narrow(ringbook_.FieldText(kLogFileField)), name);
    char record[160] = {};
    std::snprintf(record, sizeof(record), "Line:%02d|call:%s", call.line, call.number);
    EXPECT_EQ(ReadBytes(LogFolder() / name), std::string(record));

    // The wait ends at counter + 1 addresses or more, and the exact size then catches a call
    // opened twice, here or, if the second one comes late, in the next round.
    const auto addresses = browser_.WaitForLines(static_cast<std::size_t>(counter) + 1);
    ASSERT_EQ(addresses.size(), static_cast<std::size_t>(counter) + 1);
    EXPECT_EQ(addresses.back(), std::string(kUrlBase) + "?tel=" + call.numberInAddress +
                                    "&line=" + std::to_string(call.line) + "&calldate=" + CallDate(*time));
    Command("missed " + std::to_string(call.line));  // nobody answers; the line is free for the next call
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(LogFolder()), {}), 4);
}

// Every line rings at once: each call is logged with its own counter, in the order the calls came, the fields
// end on the last, and each address is opened once (each by a browser process of its own, so they may reach
// the browser log in any order).
TEST_F(RingbookCalls, CallsOnEveryLineAtOnceAreEachLoggedAndOpenedInOrder) {
  for (int line = 1; line <= 4; ++line) Command("call " + std::to_string(line) + " 555000" + std::to_string(line));
  // Counters start at 0, so "(3)" is the fourth call. Its name in the field means the last call
  // was handled, and the two fields below can be read as final.
  ASSERT_TRUE(WaitUntil([&] { return ringbook_.FieldText(kLogFileField).ends_with(L"(3)SS.txt"); }))
      << "log file field: " << Narrow(ringbook_.FieldText(kLogFileField));
  EXPECT_EQ(ringbook_.FieldText(kCallerIdField), L"5550004");
  EXPECT_EQ(ringbook_.FieldText(kLineIdField), L"4");

  auto addresses = browser_.WaitForLines(4);
  ASSERT_EQ(addresses.size(), 4u);
  std::sort(addresses.begin(), addresses.end());  // by number, which is by line here
  for (int counter = 0; counter < 4; ++counter) {
    const std::string line = std::to_string(counter + 1);
    EXPECT_TRUE(addresses[static_cast<std::size_t>(counter)].starts_with(std::string(kUrlBase) + "?tel=555000" + line +
                                                                         "&line=" + line + "&calldate="))
        << addresses[static_cast<std::size_t>(counter)];
    // The name also holds a time that the test does not know for the earlier calls, so each file
    // is found by its end and then checked by its start: counter 2 must be "call-03-...(2)SS.txt"
    // with "Line:03|call:5550003".
    const std::string tail = "(" + std::to_string(counter) + ")SS.txt";
    std::vector<std::filesystem::path> logged;
    for (const auto& entry : std::filesystem::directory_iterator(LogFolder())) {
      if (entry.path().filename().string().ends_with(tail)) logged.push_back(entry.path());
    }
    ASSERT_EQ(logged.size(), 1u) << "one log file counted " << counter;
    EXPECT_TRUE(logged[0].filename().string().starts_with("call-0" + line + "-")) << logged[0];
    EXPECT_EQ(ReadBytes(logged[0]), "Line:0" + line + "|call:555000" + line);
  }
}

TEST_F(RingbookCalls, KeepsTheLastCallWhileHiddenAndLogsCallsThatArriveMeanwhile) {
  Command("call 2 5550002");
  ASSERT_TRUE(WaitUntil([&] { return ringbook_.FieldText(kCallerIdField) == L"5550002"; }));
  Command("missed 2");
  const std::wstring shownTime = ringbook_.FieldText(kCallDateTimeField);

  // What the title bar's close button sends. The dialog is expected to hide and keep its window,
  // as the later messages go to the same handle.
  PostMessageW(ringbook_.dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(ringbook_.Sync());
  ASSERT_TRUE(WaitUntil([&] { return !ringbook_.Visible(); }));
  // Stands in for the shell's tray callback, which carries the mouse message in lParam: a
  // double-click on the icon brings the dialog back.
  PostMessageW(ringbook_.dialog(), kTrayNotifyMessage, 0, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(ringbook_.Sync());
  EXPECT_TRUE(ringbook_.Visible());
  EXPECT_EQ(ringbook_.FieldText(kCallerIdField), L"5550002");
  EXPECT_EQ(ringbook_.FieldText(kLineIdField), L"2");
  EXPECT_EQ(ringbook_.FieldText(kCallDateTimeField), shownTime);
  EXPECT_EQ(ringbook_.FieldText(kOpenUrlField), std::wstring(kUrlBase, kUrlBase + sizeof(kUrlBase) - 1));

  // Hidden, it still logs and launches.
  PostMessageW(ringbook_.dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
  Command("call 3 5550003");
  EXPECT_TRUE(WaitUntil([&] { return ringbook_.FieldText(kLogFileField).ends_with(L"(1)SS.txt"); }));
  EXPECT_FALSE(ringbook_.Visible());
  EXPECT_EQ(browser_.WaitForLines(2).size(), 2u);
}

// Whether the notification area shows exactly this tip, and not the other.
bool TipShown(const std::wstring& shown, const std::wstring& notShown) {
  // The texts are read once so that both checks see the same moment. Asking for the other tip's
  // absence as well makes the test wait until the old state is gone, not merely until the new one
  // appears.
  const std::vector<std::wstring> texts = TooltipTexts();
  return std::find(texts.begin(), texts.end(), shown) != texts.end() &&
         std::find(texts.begin(), texts.end(), notShown) == texts.end();
}

// The first tip is the start of the second, so only a comparison of whole texts, as in TipShown,
// tells them apart.
constexpr wchar_t kTipWithBox[] = L"Ringbook";
constexpr wchar_t kTipWithoutBox[] = L"Ringbook\nNo box";

TEST_F(RingbookCalls, ShowsTheUsbStateAndLocksTheUrlFieldWhileUnplugged) {
  EXPECT_TRUE(WaitUntil([&] { return TipShown(kTipWithBox, kTipWithoutBox); })) << "a box at start";
  Command("unplug");
  // The line field doubles as the USB state here. The lock on the URL field is checked straight
  // after, without a wait, so it has to be in place once this text shows.
  EXPECT_TRUE(WaitUntil([&] { return ringbook_.FieldText(kLineIdField) == L"USB Disable"; }));
  EXPECT_FALSE(ringbook_.FieldEnabled(kOpenUrlField));
  EXPECT_TRUE(WaitUntil([&] { return TipShown(kTipWithoutBox, kTipWithBox); })) << "the box unplugged";

  Command("plug");
  EXPECT_TRUE(WaitUntil([&] { return ringbook_.FieldText(kLineIdField) == L"USB Enable"; }));
  EXPECT_TRUE(ringbook_.FieldEnabled(kOpenUrlField));
  EXPECT_TRUE(WaitUntil([&] { return TipShown(kTipWithBox, kTipWithoutBox); })) << "the box plugged in again";
}

// Ringbook starts at login, often before the box is plugged in: it says "No box" in its tip until the box comes,
// then logs, shows and opens the box's calls without a restart.
TEST(RingbookLateBox, LogsTheCallsOfABoxPluggedInAfterItStartedAndSaysNoBoxUntilThen) {
  // Not the fixture, which starts a box before Ringbook. The port is fixed and exported first
  // because Ringbook looks for the box before there is one, and the box must later come up on that
  // same port.
  const std::uint16_t port = FreeLocalPort();
  ASSERT_NE(port, 0);
  ExportBoxPort(port);
  TemporaryFolder folder;
  BrowserLog browser;
  ASSERT_FALSE(browser.path().empty()) << "no Windows path for the browser recorder's file";
  WriteBytes(folder.path() / "url.usb", kUrlBase);
  RingbookProcess ringbook(folder.path());
  ASSERT_TRUE(ringbook.Start()) << "Ringbook's dialog did not appear";
  EXPECT_TRUE(WaitUntil([&] { return TipShown(kTipWithoutBox, kTipWithBox); })) << "no box yet";
  // Empty, not "USB Disable": a box that has not come yet differs from one unplugged, and only the
  // latter locks the URL field.
  EXPECT_EQ(ringbook.FieldText(kLineIdField), L"");
  EXPECT_TRUE(ringbook.FieldEnabled(kOpenUrlField)) << "without a box the setting can still be changed";

  BoxProcess box(port);
  ASSERT_TRUE(box.Running()) << "the virtual box did not start on port " << port;
  ASSERT_TRUE(WaitUntil([&] { return ringbook.FieldText(kLineIdField) == L"USB Enable"; }))
      << "the box was not announced: " << Narrow(ringbook.FieldText(kLineIdField));
  EXPECT_TRUE(WaitUntil([&] { return TipShown(kTipWithBox, kTipWithoutBox); })) << "the box is there";

  const auto reply = box.Command("call 2 5550123");
  ASSERT_TRUE(reply.ok) << reply.message;
  ASSERT_TRUE(WaitUntil([&] { return ringbook.FieldText(kLogFileField).ends_with(L"(0)SS.txt"); }))
      << "log file field: " << Narrow(ringbook.FieldText(kLogFileField));
  EXPECT_EQ(ringbook.FieldText(kCallerIdField), L"5550123");
  EXPECT_EQ(ringbook.FieldText(kLineIdField), L"2");
  const auto time = ParseCallTime(ringbook.FieldText(kCallDateTimeField));
  ASSERT_TRUE(time) << Narrow(ringbook.FieldText(kCallDateTimeField));
  const std::string name = LogFileName(2, *time, 0);
  EXPECT_EQ(Narrow(ringbook.FieldText(kLogFileField)), name);
  EXPECT_EQ(ReadBytes(folder.path() / "Log" / name), "Line:02|call:5550123");
  const auto addresses = browser.WaitForLines(1);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0], std::string(kUrlBase) + "?tel=5550123&line=2&calldate=" + CallDate(*time));
  EXPECT_TRUE(box.WaitForJournalLine("Ringbook.exe QV590_GetCallerID 1"));
  ASSERT_TRUE(ringbook.EndSession());
  EXPECT_TRUE(box.WaitForJournalLine("Ringbook.exe QV590_FreeDevice"));
}

TEST_F(RingbookCalls, ACallerIdWithoutANumberAndOtherEventsChangeNothing) {
  // Line index 2 holds no number; codes outside the logger's three are ignored.
  for (const char* command : {"event 2 9 0", "event 0 15 0", "event 1 8 12", "event 3 170 0"}) Command(command);
  // Events arrive in order: once this one shows, the ones before it have been handled.
  Command("event 0 238 0");
  // The text belongs to the last command, so it marks the moment from which the empty fields below
  // mean "ignored" and not "not yet handled".
  ASSERT_TRUE(WaitUntil([&] { return ringbook_.FieldText(kLineIdField) == L"USB Enable"; }));
  for (int id : {kCallerIdField, kCallDateTimeField, kLogFileField}) EXPECT_EQ(ringbook_.FieldText(id), L"") << id;
  EXPECT_FALSE(std::filesystem::exists(LogFolder()));

  // The same event code as in the first command above, but now the line has a number, so the event
  // is logged. It gets counter 0, so the ignored events used none up, and line index 0 appears as
  // line=1 in the address.
  Command("callerid 0 777");
  Command("event 0 9 0");

  ASSERT_TRUE(WaitUntil([&] { return ringbook_.FieldText(kCallerIdField) == L"777"; }));
  EXPECT_TRUE(ringbook_.FieldText(kLogFileField).ends_with(L"(0)SS.txt")) << "the first logged call is number 0";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(LogFolder()), {}), 1);
  const auto addresses = browser_.WaitForLines(1);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_NE(addresses[0].find("?tel=777&line=1&"), std::string::npos) << addresses[0];
}

}  // namespace
}  // namespace qv590::e2e
