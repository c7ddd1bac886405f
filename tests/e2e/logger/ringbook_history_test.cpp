// Ringbook's call history with the virtual box: calls rung, answered, talked, missed and without caller ID, as the
// window "Call history" shows them and as /export writes them; the window opened by a second start with /history,
// its place kept; and Ringbook without ringbook.ini, which keeps no history at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/browser_log.h"
#include "tests/support/windows/control_access.h"
#include "tests/support/windows/list_view_reader.h"
#include "tests/support/windows/ringbook_process.h"
#include "tests/support/windows/wait.h"
#include "tests/support/windows/window_search.h"

namespace qv590::e2e {
namespace {

using namespace qv590::testing;  // the shared test helpers
namespace fs = std::filesystem;

constexpr char kUrlBase[] = "http://crm.test/lookup";
constexpr char kBom[] = "\xEF\xBB\xBF";
// Ends the line itself, so an export without rows is exactly kBom and this header.
constexpr char kExportHeader[] = "Date,Time,Desk,Line,Number,Name,Outcome,Talk seconds,Done by\r\n";
constexpr int kSearchField = 1101, kMissedBox = 1102, kStatusLine = 1104, kDoneButton = 1105;
// The window's columns from left to right, used as indexes into Row and the list; kColumns is
// their count. The window has Line before Desk, while the exported file has Desk before Line.
enum Column { kDateTime, kLine, kDesk, kNumber, kName, kOutcome, kTalk, kDoneBy, kColumns };

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  GetComputerNameW(name, &length);
  return Narrow(std::wstring(name, length));
}

// Field 1002 (MM-DD-YYYY hh:mm:ss) as the history writes a call's time: "YYYY-MM-DD hh:mm:ss".
std::string HistoryTime(const std::wstring& field) {
  // Turns "03-05-2024 14:07:09" into "2024-03-05 14:07:09"; the last part, from position 10,
  // brings its blank along. A field of any other length gives a text that matches no row and shows
  // the field in the failure.
  const std::string text = Narrow(field);
  if (text.size() != 19) return "bad time " + text;
  return text.substr(6, 4) + "-" + text.substr(0, 2) + "-" + text.substr(3, 2) + text.substr(10);
}

struct Window {
  DWORD processId;
  const wchar_t* caption;
  HWND found;
};

// Both owner and caption must match, so a window of the same name in another process is passed
// over. FALSE ends the search at the first match; found, not the result of EnumWindows, tells
// whether there was one.
BOOL CALLBACK FindCaptioned(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Window*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || WindowText(window) != search->caption) return TRUE;
  search->found = window;
  return FALSE;
}

class RingbookHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.Running()) << "the virtual box did not start";
    WriteBytes(folder_.path() / "url.usb", kUrlBase);
  }

  // An empty ini still creates ringbook.ini, which is enough to turn the history on; nullptr
  // writes nothing and leaves a file from an earlier Start in place.
  void Start(const char* ini = "", const std::wstring& arguments = L"") {
    if (ini != nullptr) WriteBytes(folder_.path() / "ringbook.ini", ini);
    ASSERT_TRUE(ringbook_.Start(arguments)) << "Ringbook's dialog did not appear";
    ASSERT_TRUE(box_.WaitForJournalLine("Ringbook.exe QV590_InitDevice"));
  }

  void Command(const std::string& command) {
    const auto reply = box_.Command(command);
    ASSERT_TRUE(reply.ok) << command << ": " << reply.message;
  }

  // What a user's second start with the arguments does; its exit code.
  DWORD Run(const std::wstring& arguments) {
    ProgramProcess second((folder_.path() / L"Ringbook.exe").wstring(), arguments, folder_.path().wstring());
    const std::optional<DWORD> code = second.WaitForExit(std::chrono::seconds(20));
    // 9999 stands for a start that gave no exit code in time; the tests expect 0 or 2, so it fails
    // each comparison.
    return code.value_or(9999);
  }

  // The window "Call history" of the running Ringbook, once it is visible.
  HWND HistoryWindow() {
    HWND found = nullptr;
    WaitUntil([&] {
      Window search{ringbook_.ProcessId(), L"Call history", nullptr};
      EnumWindows(&FindCaptioned, reinterpret_cast<LPARAM>(&search));
      found = search.found;
      return found != nullptr && IsWindowVisible(found);
    });
    return found;
  }
  // The second start only passes the request on and ends with 0; the window is then looked for in
  // the process of the first. EXPECT, since gtest's ASSERT cannot be used in a function that
  // returns a value.
  HWND OpenHistory() {
    EXPECT_EQ(Run(L"/history"), 0u);
    return HistoryWindow();
  }
  static HWND List(HWND window) { return FindWindowExW(window, nullptr, L"SysListView32", nullptr); }

  static std::vector<std::string> Row(HWND list, int row) {
    std::vector<std::string> cells;
    for (int column = 0; column < kColumns; ++column) cells.push_back(Narrow(ListViewCell(list, row, column)));
    return cells;
  }
  static ::testing::AssertionResult WaitForCell(HWND list, int row, int column, const std::string& text) {
    // The row count is checked first so that no cell is read from a row that is not there yet. On
    // failure the whole list goes into the message.
    if (WaitUntil([&] { return ListViewRowCount(list) > row && Narrow(ListViewCell(list, row, column)) == text; }))
      return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << ListViewRowCount(list) << " rows;";
    for (int shown = 0; shown < ListViewRowCount(list); ++shown)
      for (const std::string& cell : Row(list, shown)) failure << " [" << cell << "]";
    return failure;
  }

  // Removes the file of an earlier export first, so that what is read back comes from this run or
  // is not there at all. The switches are appended as they are and must bring their own leading
  // blank.
  std::optional<std::string> Export(const std::wstring& switches, DWORD expectedCode = 0) {
    const fs::path file = folder_.path() / "export.csv";
    fs::remove(file);
    EXPECT_EQ(Run(L"/export \"" + file.wstring() + L"\"" + switches), expectedCode);
    return ReadBytes(file);
  }

  // A call shown in field 1003: its caller ID has been handled.
  void WaitForLoggedCall() {
    // Any log file name will do, so this serves the first call after a start only; a later call
    // would find the earlier name still there.
    ASSERT_TRUE(WaitUntil([&] { return ringbook_.FieldText(testing::kLogFileField).ends_with(L"SS.txt"); }));
  }

  BoxProcess box_;
  TemporaryFolder folder_;
  BrowserLog browser_;
  RingbookProcess ringbook_{folder_.path()};
  const std::string desk_ = ComputerName();
};

TEST_F(RingbookHistory, ACallRungAnsweredTalked75sAndHungUp) {
  Start();
  Command("call 2 +442079460018");
  WaitForLoggedCall();
  const std::string time = HistoryTime(ringbook_.FieldText(testing::kCallDateTimeField));
  Command("answer 2");
  Command("talk 2 70");
  // Talk time is a running total: the second report replaces the first, so the row must read 75 s
  // = 1:15, not the sum of 145 s.
  Command("talk 2 75");
  Command("hangup 2");

  const HWND window = OpenHistory();
  ASSERT_NE(window, nullptr) << "no window \"Call history\"";
  const HWND list = List(window);
  ASSERT_TRUE(WaitForCell(list, 0, kTalk, "1:15")) << Narrow(ListViewCell(list, 0, kTalk));
  const char* captions[] = {"Date/time", "Line", "Desk", "Number", "Name", "Outcome", "Talk", "Done by"};
  ASSERT_EQ(ListViewColumnCount(list), kColumns);
  for (int column = 0; column < kColumns; ++column)
    EXPECT_EQ(Narrow(ListViewColumn(list, column).caption), captions[column]);
  EXPECT_EQ(ListViewRowCount(list), 1);
  EXPECT_EQ(Row(list, 0), (std::vector<std::string>{time, "2", desk_, "+442079460018", "", "answered", "1:15", ""}));
  EXPECT_EQ(WindowText(Control(window, kStatusLine)), L"1 call");
  // A window of its own, on the taskbar (Wine answers no WM_GETICON from another process: the icon is not seen).
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD, 0);

  // The export gives the talk time in seconds, where the window shows 1:15, and writes a number
  // that begins with a plus in quotes behind an apostrophe; the window shows it bare.
  EXPECT_EQ(Export(L""), std::string(kBom) + kExportHeader + time.substr(0, 10) + "," + time.substr(11) + "," + desk_ +
                             ",2,\"'+442079460018\",,answered,75,\r\n");
  // The month file: one row per thing that happened, each with the call's id.
  const std::string month = time.substr(0, 7);
  const std::optional<std::string> rows = ReadBytes(folder_.path() / "History" / (month + ".csv"));
  ASSERT_TRUE(rows);
  const std::vector<std::string> lines = Lines(*rows);
  // The header and three events: call, answered, ended. The two talk reports add no rows; the talk
  // time stands in the last.
  ASSERT_EQ(lines.size(), 4u) << *rows;
  EXPECT_EQ(lines[0], std::string(kBom) + "Date,Time,Event,Id,Desk,Line,Number,Name,Talk seconds,By,Page");
  // Drops dashes, blank and colons, so "2024-03-05 14:07:09" becomes 20240305140709, the form that
  // both the call's id and its address carry.
  const std::string calldate = std::regex_replace(time, std::regex("[- :]"), "");
  const std::string id = desk_ + "-" + calldate + "-2-0";
  EXPECT_EQ(lines[1], "\"" + time.substr(0, 10) + "\",\"" + time.substr(11) + "\",\"call\",\"" + id + "\",\"" + desk_ +
                          "\",\"2\",\"'+442079460018\",\"\",\"\",\"\",\"" + kUrlBase +
                          "?tel=%2B442079460018&line=2&calldate=" + calldate + "\"");
  EXPECT_NE(lines[2].find("\"answered\",\"" + id + "\""), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("\"ended\",\"" + id + "\""), std::string::npos) << lines[3];
  EXPECT_NE(lines[3].find(",\"75\","), std::string::npos) << lines[3];
}

TEST_F(RingbookHistory, ACallWithoutCallerIdIsUnknown) {
  Start();
  Command("ring 3");
  // Rings again without a caller ID in between: still one call, as the single row in the export
  // shows.
  Command("ring 3");
  Command("answer 3");
  Command("talk 3 4");
  Command("hangup 3");
  const HWND window = OpenHistory();
  ASSERT_NE(window, nullptr);
  const HWND list = List(window);
  ASSERT_TRUE(WaitForCell(list, 0, kTalk, "0:04"));
  const std::vector<std::string> row = Row(list, 0);
  EXPECT_TRUE(std::regex_match(row[kDateTime], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << row[kDateTime];
  EXPECT_EQ(std::vector<std::string>(row.begin() + 1, row.end()),
            (std::vector<std::string>{"3", desk_, "Unknown", "", "answered", "0:04", ""}));
  EXPECT_EQ(ringbook_.FieldText(testing::kLogFileField), L"") << "no caller ID, no log file";
  EXPECT_EQ(Export(L""), std::string(kBom) + kExportHeader + row[kDateTime].substr(0, 10) + "," +
                             row[kDateTime].substr(11) + "," + desk_ + ",3,,,answered,4,\r\n");
}

TEST_F(RingbookHistory, AMissedCallMarkedDone) {
  Start();
  Command("call 1 5551234");
  WaitForLoggedCall();
  const std::string time = HistoryTime(ringbook_.FieldText(testing::kCallDateTimeField));
  Command("missed 1");
  const HWND window = OpenHistory();
  ASSERT_NE(window, nullptr);
  const HWND list = List(window);
  ASSERT_TRUE(WaitForCell(list, 0, kOutcome, "missed"));
  // Stops right after the comma that opens Done by, so the same text serves twice: with a line end
  // for the call not yet done, with desk_ appended for the done one.
  const std::string row = time.substr(0, 10) + "," + time.substr(11) + "," + desk_ + ",1,5551234,,missed,,";
  EXPECT_EQ(Export(L" /missed"), std::string(kBom) + kExportHeader + row + "\r\n");

  // A call while the window is open shows at once, at the top.
  Command("call 4 777");
  ASSERT_TRUE(WaitForCell(list, 0, kNumber, "777"));
  EXPECT_EQ(ListViewRowCount(list), 2);
  EXPECT_EQ(WindowText(Control(window, kStatusLine)), L"2 calls");
  TypeText(Control(window, kSearchField), L"555");
  ASSERT_TRUE(ringbook_.Sync());
  EXPECT_EQ(ListViewRowCount(list), 1);
  EXPECT_EQ(Narrow(ListViewCell(list, 0, kNumber)), "5551234");
  SetWindowTextTo(Control(window, kSearchField), L"");
  Click(Control(window, kMissedBox));
  ASSERT_TRUE(ringbook_.Sync());
  ASSERT_EQ(ListViewRowCount(list), 1) << "the missed call, not done";
  ASSERT_TRUE(SelectListViewRow(list, 0));
  Click(Control(window, kDoneButton));
  ASSERT_TRUE(ringbook_.Sync());
  EXPECT_EQ(ListViewRowCount(list), 0) << "done: no longer missed and not done";
  EXPECT_EQ(WindowText(Control(window, kStatusLine)), L"0 calls");
  Click(Control(window, kMissedBox));
  ASSERT_TRUE(ringbook_.Sync());
  ASSERT_EQ(ListViewRowCount(list), 2);
  EXPECT_EQ(Narrow(ListViewCell(list, 1, kDoneBy)), desk_);
  EXPECT_EQ(Export(L" /missed"), std::string(kBom) + kExportHeader);
  // The call's own date as the start: the day given to /from is included. Row 1, after the header,
  // is the older call, so the file runs from old to new while the window has the newest on top.
  const std::optional<std::string> all = Export(L" /from " + std::wstring(time.begin(), time.begin() + 10));
  ASSERT_TRUE(all);
  EXPECT_EQ(Lines(*all).at(1), row + desk_);
}

TEST_F(RingbookHistory, TheWindowKeepsItsPlaceAndOpensOnAScreenThereIs) {
  // The months entry is there to show later that saving the window's place leaves other settings
  // alone.
  Start("[history]\r\nmonths=3\r\n", L"/history");
  HWND window = HistoryWindow();
  ASSERT_NE(window, nullptr) << "/history at start shows the window";
  ASSERT_TRUE(SetWindowPos(window, nullptr, 60, 70, 640, 380, SWP_NOZORDER | SWP_NOACTIVATE));
  SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }));
  // Read while Ringbook still runs, so the place must have been saved when the window closed, not
  // when the program ends. The numbers are left, top, width and height.
  const std::string ini = ReadBytes(folder_.path() / "ringbook.ini").value_or("");
  EXPECT_NE(ini.find("window=60,70,640,380"), std::string::npos) << ini;
  EXPECT_NE(ini.find("months=3"), std::string::npos) << ini;
  ringbook_.Kill();

  // Not the fixture's Start, which would write an empty ringbook.ini over the place just saved.
  ASSERT_TRUE(ringbook_.Start(L"/history"));
  window = HistoryWindow();
  ASSERT_NE(window, nullptr);
  RECT place{};
  GetWindowRect(window, &place);
  EXPECT_EQ(place.left, 60);
  EXPECT_EQ(place.top, 70);
  EXPECT_EQ(place.right - place.left, 640);
  EXPECT_EQ(place.bottom - place.top, 380);
  ringbook_.Kill();

  // The screen it was on is gone.
  WriteBytes(folder_.path() / "ringbook.ini", "[history]\r\nwindow=-30000,-30000,640,380\r\n");
  ASSERT_TRUE(ringbook_.Start(L"/history"));
  window = HistoryWindow();
  ASSERT_NE(window, nullptr);
  // MONITOR_DEFAULTTONULL yields null for a window that touches no screen; the nearest-monitor
  // flag would always yield one and prove nothing.
  EXPECT_NE(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), nullptr);
}

// The tray icon's right-click menu, chosen from with the keyboard as a user may.
HWND TrayMenu(DWORD processId) {
  // #32768 is the system's window class for popup menus. menu is cleared on each try so that only
  // one found in the last look is returned.
  HWND menu = nullptr;
  WaitUntil(
      [&] {
        menu = nullptr;
        for (HWND window : ProcessWindows(processId, L"#32768")) menu = window;
        return menu != nullptr;
      },
      std::chrono::seconds(5));
  return menu;
}

void ChooseMenuItem(HWND menu, int downs) {
  // A popup menu opens with nothing selected, so the first Down lands on the first item: 1 chooses
  // the first, 2 the second. The keys are posted to the menu's window, as its own loop takes them
  // from the queue.
  for (int i = 0; i < downs; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
}

TEST_F(RingbookHistory, TheTrayMenuOpensTheHistoryOrTheDialog) {
  Start();
  ShowWindow(ringbook_.dialog(), SW_HIDE);
  PostMessageW(ringbook_.dialog(), kTrayNotifyMessage, 0, WM_RBUTTONUP);
  HWND menu = TrayMenu(ringbook_.ProcessId());
  ASSERT_NE(menu, nullptr) << "no menu on a right-click";
  ChooseMenuItem(menu, 1);  // "Call history"
  EXPECT_NE(HistoryWindow(), nullptr);
  EXPECT_FALSE(ringbook_.Visible()) << "the dialog stays hidden";

  PostMessageW(ringbook_.dialog(), kTrayNotifyMessage, 0, WM_RBUTTONUP);
  menu = TrayMenu(ringbook_.ProcessId());
  ASSERT_NE(menu, nullptr);
  ChooseMenuItem(menu, 2);  // "Show Ringbook"
  EXPECT_TRUE(WaitUntil([&] { return ringbook_.Visible(); }));
}

TEST_F(RingbookHistory, WithoutRingbookIniARightClickShowsNoMenu) {
  Start(nullptr);
  PostMessageW(ringbook_.dialog(), kTrayNotifyMessage, 0, WM_RBUTTONUP);
  // The absence of a menu cannot be waited for, so the check leans on Sync to have the posted
  // click handled first.
  ASSERT_TRUE(ringbook_.Sync());
  EXPECT_TRUE(ProcessWindows(ringbook_.ProcessId(), L"#32768").empty());
}

TEST_F(RingbookHistory, OffWithoutRingbookIniOrWithKeepZero) {
  const fs::path file = folder_.path() / "export.csv";
  // The order matters: Start(nullptr) deletes nothing, so the case without the file must come
  // before the one that writes it.
  for (const char* ini : {static_cast<const char*>(nullptr), "[history]\r\nkeep=0\r\n"}) {
    SCOPED_TRACE(ini == nullptr ? "no ringbook.ini" : ini);
    Start(ini);
    Command("call 1 5551234");
    WaitForLoggedCall();
    Command("missed 1");
    EXPECT_EQ(Export(L"", 2), std::nullopt);
    EXPECT_FALSE(fs::exists(folder_.path() / "History"));
    // /history is then a second start as ever: the dialog comes back.
    ShowWindow(ringbook_.dialog(), SW_HIDE);
    EXPECT_EQ(Run(L"/history"), 0u);
    EXPECT_TRUE(WaitUntil([&] { return ringbook_.Visible(); }));
    EXPECT_FALSE(ringbook_.OtherWindowVisible());
    ringbook_.Kill();
  }
}

TEST_F(RingbookHistory, ABadExportWritesNothing) {
  Start();
  Command("call 1 5551234");
  WaitForLoggedCall();
  const fs::path file = folder_.path() / "export.csv";
  // No file name, a month 13, /to without a date, an unknown switch, and a range that ends before
  // it starts.
  for (const wchar_t* arguments :
       {L"/export", L"/export \"%s\" /from 2026-13-01", L"/export \"%s\" /to", L"/export \"%s\" /since 2026-01-01",
        L"/export \"%s\" /from 2026-12-02 /to 2026-12-01"}) {
    std::wstring command = arguments;
    if (const std::size_t at = command.find(L"%s"); at != std::wstring::npos) command.replace(at, 2, file.wstring());
    EXPECT_EQ(Run(command), 2u) << Narrow(command);
    EXPECT_FALSE(fs::exists(file)) << Narrow(command);
  }
  // A file that cannot be written: a folder of that name, a folder that is not there.
  fs::create_directory(file);
  EXPECT_EQ(Run(L"/export \"" + file.wstring() + L"\""), 2u);
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_EQ(Run(L"/export \"" + (folder_.path() / "nowhere" / "x.csv").wstring() + L"\""), 2u);
  EXPECT_FALSE(fs::exists(folder_.path() / "nowhere"));
  // None of it reached the running Ringbook: its dialog and its call stand as they were.
  EXPECT_FALSE(ringbook_.HasExited());
  EXPECT_EQ(ringbook_.FieldText(testing::kCallerIdField), L"5551234");
}

}  // namespace
}  // namespace qv590::e2e
