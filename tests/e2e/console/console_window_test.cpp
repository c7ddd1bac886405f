// QV590Demo under Wine with the virtual box, looked at the way a user sees it.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/console_commands.h"
#include "tests/e2e/console/console_session.h"
#include "tests/support/windows/control_access.h"
#include "tests/support/windows/list_view_reader.h"
#include "tests/support/windows/message_box_reader.h"
#include "tests/support/windows/window_search.h"

namespace qv590::e2e {
namespace {

using namespace qv590::testing;  // the shared test helpers

// Calls that only fetch what an event announced; everything else the program sends on its own.
bool IsEventReader(const std::string& call) {
  // Each name ends in a space, so that only the whole function name followed by an argument
  // matches. QV590_GetDevice and QV590_ReadParameter are not in the list and so count as commands.
  static const char* const kReaders[] = {"QV590_GetCallerID ",  "QV590_GetDialDigit ",  "QV590_GetCollateralDialDigit ",
                                         "QV590_GetRingIndex ", "QV590_GetCPUVersion ", "QV590_GetCPUID ",
                                         "QV590_GetParameter "};
  return std::any_of(std::begin(kReaders), std::end(kReaders),
                     [&call](const char* reader) { return call.rfind(reader, 0) == 0; });
}

// Writes a handle in the form the journal uses for QV590_InitDevice: lower-case hex without
// leading zeros, so 0x0001004A becomes "0x1004a". The longest result, "0x" and 16 digits, fits the
// buffer with room to spare.
std::string HandleText(HWND window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  return text;
}

// Gives each test a fresh box and a fresh program. The box is a plain member and so exists before
// SetUp starts the program, which has to inherit the box's port. Members are destroyed in reverse
// order, so program_ goes before box_.
class ConsoleWindowTest : public ::testing::Test {
 protected:
  // A failed ASSERT here ends SetUp and GoogleTest then skips the test body, so the tests can rely
  // on window_ being set and on the start-up calls being in the journal.
  void SetUp() override {
    ASSERT_TRUE(box_.Running());
    program_ = std::make_unique<ProgramProcess>((BinFolder() / L"QV590Demo.exe").wstring());
    ASSERT_TRUE(program_->Started());
    window_ = WaitForMainWindow(program_->Id(), kCaption, kLastControl);
    ASSERT_NE(window_, nullptr);
    // Start-up has ended once its last call reached the box.
    ASSERT_TRUE(WaitUntil([this] { return CommandCalls().size() >= kStartupCalls; }));
  }

  HWND Ctl(int id) const { return Control(window_, id); }
  // Rows and columns count from 0. The columns used below are 1 Device State, 2 CPU Version, 3
  // Line State, 4 Caller ID, 5 Dial Number, 6 Collateral Dialed and 7 Talk Duration.
  std::wstring Cell(int row, int column) const { return ListViewCell(Ctl(ListView1), row, column); }
  std::wstring Text(int id) const { return WindowText(Ctl(id)); }

  // Returns the whole command history since the program started, with the start-up calls in front.
  // The readers are dropped because they follow events, whose timing a test does not control; left
  // in, they would upset the positions and exact lists that CallsOf compares.
  std::vector<std::string> CommandCalls() {
    std::vector<std::string> calls = box_.ConsoleCalls();
    std::erase_if(calls, IsEventReader);
    return calls;
  }

  // Runs action and returns the command calls it made. Every action is followed by "Line Free" as a marker,
  // so an action that sends nothing is seen to send nothing (the marker's call comes right after).
  std::vector<std::string> CallsOf(const std::function<void()>& action) {
    const size_t before = CommandCalls().size();
    action();
    Click(Ctl(BtnLineFree));
    // The marker names line_, so line_ must agree with the selector; change the selector through
    // PickLine only. The last argument tells the two buttons apart: "Line Free" sends 1 and "Line
    // Busy" sends 0.
    const std::string marker = "QV590_SetBusy " + std::to_string(line_) + " 1";
    std::vector<std::string> calls;
    const bool marked = WaitUntil([&] {
      calls = CommandCalls();
      // The size check is needed because an earlier CallsOf leaves the same marker at the end of
      // the history. Without it the wait would end at once on that old marker, and the range
      // returned below would end before it begins.
      return calls.size() > before && calls.back() == marker;
    });
    EXPECT_TRUE(marked) << "\"Line Free\" sends " << marker;
    if (!marked) return {};
    return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end() - 1);
  }

  // The line is an index from 0, as in the library calls: PickLine(2) selects the item "Line3" and
  // the calls then carry 2.
  void PickLine(int line) {
    PickComboItem(Ctl(ComboBox1), line);
    line_ = line;
  }

  // Cells change only after an event has travelled from the box to the program, so they are polled
  // and not read once.
  bool WaitForCell(int row, int column, const std::wstring& text) {
    return WaitUntil([&] { return Cell(row, column) == text; });
  }

  // The five commands listed at the end of the first test below. Readers do not count, so events
  // that come in during start-up cannot end the wait early. Change both places together.
  static constexpr size_t kStartupCalls = 5;
  ConsoleBox box_;
  std::unique_ptr<ProgramProcess> program_;
  HWND window_ = nullptr;
  int line_ = 0;  // the line picked in the selector
};

TEST_F(ConsoleWindowTest, StartsWithTheDefaultsAndOpensTheDevice) {
  HWND list = Ctl(ListView1);
  const std::vector<std::pair<std::wstring, int>> columns = {
      {L"Line ID", 80},    {L"Device State", 80}, {L"CPU Version", 100},       {L"Line State", 110},
      {L"Caller ID", 140}, {L"Dial Number", 140}, {L"Collateral Dialed", 110}, {L"Talk Duration", 90},
      {L"Device ID", 120}};
  ASSERT_EQ(ListViewColumnCount(list), 9);
  for (int column = 0; column < 9; ++column) {
    const ListViewColumnInfo info = ListViewColumn(list, column);
    EXPECT_EQ(info.caption, columns[static_cast<size_t>(column)].first);
    EXPECT_EQ(info.width, columns[static_cast<size_t>(column)].second);
  }
  ASSERT_EQ(ListViewRowCount(list), 4);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(Cell(row, 0), L"Line" + std::to_wstring(row + 1));

  EXPECT_EQ(Text(IDC_EDIT6), L"3");
  EXPECT_EQ(Text(IDC_EDIT7), L"7");
  for (int field : {IDC_EDIT1, IDC_EDIT2, IDC_EDIT3, IDC_EDIT4, IDC_EDIT5, Edit1}) EXPECT_EQ(Text(field), L"");
  EXPECT_TRUE(IsChecked(Ctl(CheckBoxSHOWPHONENUMBER)));
  EXPECT_TRUE(IsChecked(Ctl(CheckBoxSHOWNUMBER)));
  // Exactly the choice whose mode is kLedOffMode may be checked. It belongs with the last start-up
  // call below, "QV590_SetLED 0 1".
  for (const LedChoice& led : kLedChoices) {
    EXPECT_EQ(IsChecked(Ctl(led.control)), led.mode == kLedOffMode) << "LED mode " << led.mode;
  }
  ASSERT_EQ(ComboItemCount(Ctl(ComboBox1)), 4);
  for (int item = 0; item < 4; ++item)
    EXPECT_EQ(ComboItemText(Ctl(ComboBox1), item), L"Line" + std::to_wstring(item + 1));
  EXPECT_EQ(ComboSelection(Ctl(ComboBox1)), 0);

  // The 3 and the 7 are the values the two time fields show above, so the fields and the library
  // start out in agreement. The window's handle goes to QV590_InitDevice. The comparison is exact:
  // an additional command or another order fails.
  const std::vector<std::string> expected = {"QV590_InitDevice " + HandleText(window_), "QV590_GetDevice",
                                             "QV590_SetDialOutStartTalkingTime 3", "QV590_SetRingOffTime 7",
                                             "QV590_SetLED 0 1"};
  EXPECT_EQ(CommandCalls(), expected);
}

TEST_F(ConsoleWindowTest, TheFormLooksAsDesigned) {
  RECT outer{};
  GetWindowRect(window_, &outer);
  EXPECT_EQ(outer.right - outer.left, 823);
  EXPECT_EQ(outer.bottom - outer.top, 546);
  const LONG style = GetWindowLongW(window_, GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_EQ(ClassName(window_), L"TForm1");

  // Between the list's frame and the first row of controls the user sees the window's own background.
  POINT background{300, 140};
  ClientToScreen(window_, &background);
  // The pixel is read from the screen and not from the window's own device context, so it is what
  // is really shown there; this is why the point is first converted to screen coordinates.
  HDC screen = GetDC(nullptr);
  const COLORREF seen = GetPixel(screen, background.x, background.y);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(seen, GetSysColor(COLOR_BTNFACE)) << "button-face background";

  struct Place {
    int id;
    int left, top, width, height;  // in the window's client area; height 0: the control's own
  };
  const Place places[] = {
      {ListView1, 9, 0, 776, 121},      {ComboBox1, 80, 152, 97, 0},       {BtnLineBusy, 192, 152, 97, 25},
      {RadioButton1, 26, 200, 113, 17}, {RadioButton4, 312, 248, 153, 17}, {IDC_EDIT5, 504, 355, 50, 23},
      {btnSet, 641, 392, 145, 25},      {IDC_EDIT7, 184, 472, 65, 23},     {Button3, 632, 464, 137, 25},
  };
  auto expectPlaces = [&](const char* when) {
    for (const Place& place : places) {
      RECT rect{};
      GetWindowRect(Ctl(place.id), &rect);
      // GetWindowRect gives screen coordinates. A RECT is laid out as two POINTs, so a count of 2
      // converts both corners in one call and leaves width and height as they were.
      MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
      EXPECT_EQ(rect.left, place.left) << when << ", control " << place.id;
      EXPECT_EQ(rect.top, place.top) << when << ", control " << place.id;
      EXPECT_EQ(rect.right - rect.left, place.width) << when << ", control " << place.id;
      if (place.height != 0) {
        EXPECT_EQ(rect.bottom - rect.top, place.height) << when << ", control " << place.id;
      }
    }
  };
  expectPlaces("as created");
  // The window grows from 823 x 546 to 1000 x 700 and the same table is checked again: the
  // controls neither move nor stretch with the form.
  ASSERT_TRUE(SetWindowPos(window_, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  expectPlaces("after resizing");
  // The list's frame reaches above the client area; the two buttons below the parameter frame are never seen.
  EXPECT_TRUE(IsWindowVisible(Ctl(ListView1)));
  // IsWindowVisible looks at the visible style of the window and its parents, not at whether
  // something covers it. The buttons still exist, and a later test clicks them.
  EXPECT_FALSE(IsWindowVisible(Ctl(Button1)));
  EXPECT_FALSE(IsWindowVisible(Ctl(Button2)));
  const DWORD listStyle = static_cast<DWORD>(GetWindowLongW(Ctl(ListView1), GWL_STYLE));
  // The view type is a two-bit value inside the style and not a flag of its own, so it is masked
  // out and compared as a whole.
  EXPECT_EQ(listStyle & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
  EXPECT_NE(listStyle & LVS_SHOWSELALWAYS, 0u);
  // This message carries no pointers, so it can be sent straight to a control in another process.
  const auto extended = static_cast<DWORD>(SendMessageW(Ctl(ListView1), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  EXPECT_EQ(extended & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
            static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
}

TEST_F(ConsoleWindowTest, CaptionsPlaceAndFontAreAsDesigned) {
  EXPECT_EQ(WindowText(window_), kCaption);
  RECT outer{};
  GetWindowRect(window_, &outer);
  EXPECT_EQ(outer.left, 227);
  EXPECT_EQ(outer.top, 190);

  const std::pair<int, const wchar_t*> captions[] = {
      {GroupBox3, L""},
      {Label1, L"Current Line"},
      {BtnLineBusy, L"Line Busy"},
      {BtnLineFree, L"Line Free"},
      {CheckBoxSHOWPHONENUMBER, L"Show Collateral Phone Dialed Number"},
      {CheckBoxSHOWNUMBER, L"Show Collateral Phone Dialed Number"},
      {GroupBox2, L"LED Control"},
      {RadioButton1, L"LED Off"},
      {RadioButton2, L"Red LED On"},
      {RadioButton16, L"GREEN LED ON"},
      {RadioButton17, L"Yellow LED On"},
      {RadioButton10, L"Red LED Flash Slowly"},
      {RadioButton4, L"Green LED Flash Slowly"},
      {RadioButton14, L"Yellow LED Flash Slowly"},
      {RadioButton5, L"Red LED Flash Quickly"},
      {RadioButton6, L"Green LED Flash Quickly"},
      {RadioButton8, L"Yellow LED Flash Quickly"},
      {GroupBox1, L"System Parameter Setting(Time Unit: 10ms) (Set Range: 10-255) "},
      {Label2, L"Ring (on / off)"},
      {Label3, L"Hook time(on / off)"},
      {Label4, L"Caller ID Over Regconized Time:"},
      {Label8, L"No Line Regconized Time:"},
      {btnREAD, L"&Read"},
      {btnSet, L"&Set"},
      {Button1, L"Read"},
      {Button2, L"Write"},
      {Label5, L"Outgoing Talking Wait Time:"},
      {Label7, L"(Time Unit: Second)"},
      {BitBtn2, L"&Set"},
      {Label6, L"Missed Call Wait Time:"},
      {Button3, L"&Exit"},
  };
  // The captions are compared as stored, with the ampersand. It marks the accelerator letter,
  // which the accelerator test below depends on: "&Read" answers to Alt+R, while the hidden "Read"
  // does not.
  for (const auto& [id, caption] : captions) EXPECT_EQ(Text(id), caption) << "control " << id;

  // The labels are as wide as their text in the form's font, Arial 12 pixels high: measured here with that
  // font (a font handle does not cross processes; its face and character set are checked in-process).
  HFONT arial = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial");
  HDC dc = GetDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, arial);
  for (const int label : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8}) {
    const std::wstring caption = Text(label);
    RECT measured{};
    // DT_CALCRECT draws nothing and only extends the rectangle to fit the text. As the rectangle
    // starts at 0, 0, its right and bottom are then the text's width and height.
    DrawTextW(dc, caption.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
    RECT shown{};
    GetWindowRect(Ctl(label), &shown);
    EXPECT_EQ(shown.right - shown.left, measured.right) << "label " << label;
    EXPECT_EQ(shown.bottom - shown.top, measured.bottom) << "label " << label;
  }
  // The old font goes back first, because a font must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  DeleteObject(arial);
}

TEST_F(ConsoleWindowTest, DialDigitsWithTheDialNumberSwitchOffLeaveTheCellAndTheLibraryAlone) {
  // The box's line commands count from 1 while rows and library calls count from 0: "digits 2 123"
  // shows in row 1 and is fetched with "QV590_GetDialDigit 1".
  auto dialDigitReads = [this] {
    const auto calls = box_.ConsoleCalls();
    return std::count(calls.begin(), calls.end(), std::string("QV590_GetDialDigit 1"));
  };
  ASSERT_TRUE(box_.Send("answer 2"));
  ASSERT_TRUE(box_.Send("digits 2 123"));
  ASSERT_TRUE(WaitForCell(1, 5, L"123"));
  // The first read has to be in the journal before the count is taken. Arriving later, it would
  // look like a read made while the switch was off.
  ASSERT_TRUE(WaitUntil([&] { return dialDigitReads() >= 1; }));
  const auto readsBefore = dialDigitReads();

  // The switch is on at start-up, so one click turns it off. This is a matter for the program
  // alone, and no command goes to the library.
  EXPECT_EQ(CallsOf([&] { Click(Ctl(CheckBoxSHOWPHONENUMBER)); }), std::vector<std::string>{});
  ASSERT_FALSE(IsChecked(Ctl(CheckBoxSHOWPHONENUMBER)));
  ASSERT_TRUE(box_.Send("digits 2 456"));
  // Events arrive in order: once the collateral digits after them show, the dial digits were handled.
  ASSERT_TRUE(box_.Send("collateral 2 789"));
  ASSERT_TRUE(WaitForCell(1, 6, L"789"));

  EXPECT_EQ(Cell(1, 5), L"123") << "the cell keeps its text";
  EXPECT_EQ(dialDigitReads(), readsBefore) << "the library's dial digits are not asked for";
}

TEST_F(ConsoleWindowTest, ACallFromRingToHangUpReachesTheCells) {
  ASSERT_TRUE(box_.Send("call 2 5551234"));
  EXPECT_TRUE(WaitForCell(1, 4, L"5551234"));
  // "Ring:" has 5 characters, so a length of at least 7 asks for two more after it. What they are
  // is left open.
  EXPECT_TRUE(WaitUntil([&] { return Cell(1, 3).rfind(L"Ring:", 0) == 0 && Cell(1, 3).size() >= 7; }))
      << "line state " << std::string(Cell(1, 3).begin(), Cell(1, 3).end());

  ASSERT_TRUE(box_.Send("answer 2"));
  EXPECT_TRUE(WaitUntil([&] { return Cell(1, 3).rfind(L"HOOK OFF PR", 0) == 0; }));
  EXPECT_EQ(Cell(1, 4), L"5551234") << "the caller's number stays after answering";

  ASSERT_TRUE(box_.Send("digits 2 123"));
  EXPECT_TRUE(WaitForCell(1, 5, L"123"));
  ASSERT_TRUE(box_.Send("collateral 2 456"));
  EXPECT_TRUE(WaitForCell(1, 6, L"456"));
  ASSERT_TRUE(box_.Send("talk 2 7"));
  // Talk time is padded to two digits, so 7 shows as "07"; longer values show in full, as the
  // burst test's 14999 does.
  EXPECT_TRUE(WaitForCell(1, 7, L"07"));

  ASSERT_TRUE(box_.Send("hangup 2"));
  // The space at the end keeps the match to the whole word ON.
  EXPECT_TRUE(WaitUntil([&] { return Cell(1, 3).rfind(L"HOOK ON ", 0) == 0; }));
  EXPECT_EQ(Cell(1, 4), L"5551234");
  // The call was on the second line, so the caller's number must not turn up in another row.
  for (int row : {0, 2, 3}) EXPECT_EQ(Cell(row, 4), L"") << "row " << row;
}

TEST_F(ConsoleWindowTest, RawEventsReachTheirLineOnlyWithinTheFour) {
  // "callerid" stores the number that the library will hand out, and "event" with code 9 makes the
  // program fetch it. Unlike "call" or "digits", these raw commands take the index from 0, so 3 is
  // the last row and 4 is already outside.
  ASSERT_TRUE(box_.Send("callerid 3 777"));
  ASSERT_TRUE(box_.Send("event 3 9 0"));
  EXPECT_TRUE(WaitForCell(3, 4, L"777")) << "line index 3, code 9";

  ASSERT_TRUE(box_.Send("callerid 4 888"));
  ASSERT_TRUE(box_.Send("event 4 9 0"));  // no fifth row: ignored, the library is not asked
  ASSERT_TRUE(box_.Send("callerid 2 999"));
  ASSERT_TRUE(box_.Send("event 2 9 0"));  // handled after the one above
  EXPECT_TRUE(WaitForCell(2, 4, L"999"));
  std::vector<std::string> calls;
  // An absent call proves nothing until a later one has arrived. The event for index 2 was sent
  // after the one for index 4, so once its read is in the journal, a read for 4 would be there
  // too.
  ASSERT_TRUE(WaitUntil([&] {
    calls = box_.ConsoleCalls();
    return std::find(calls.begin(), calls.end(), "QV590_GetCallerID 2") != calls.end();
  })) << "the library calls arrive at the box in order";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("QV590_GetCallerID 4")), 0);
  EXPECT_EQ(ListViewRowCount(Ctl(ListView1)), 4);
  for (int row : {0, 1}) EXPECT_EQ(Cell(row, 4), L"") << "row " << row;
}

TEST_F(ConsoleWindowTest, ABurstLargerThanTheQueueEndsShowingItsLastEvent) {
  // Talk times 0 .. 14999 on line index 3, more than a window's queue holds; then one event on its own.
  ASSERT_TRUE(box_.Send("flood 3 187 15000"));
  // Only the last value is required; the values in between may be skipped. The longer time limit
  // leaves room for all 15000 events to be worked through.
  EXPECT_TRUE(WaitUntil([&] { return Cell(3, 7) == L"14999"; }, 120s)) << "shows " << Cell(3, 7);
  ASSERT_TRUE(box_.Send("event 3 187 5"));
  EXPECT_TRUE(WaitForCell(3, 7, L"05")) << "the cells show after the burst too";
  for (int row : {0, 1, 2}) EXPECT_EQ(Cell(row, 7), L"") << "row " << row;
}

TEST_F(ConsoleWindowTest, UnplugDisablesAndClearsTheFirstLine) {
  // The row has to be filled first, or finding its cells empty after the unplugging would show
  // nothing.
  ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == L"Enable" && !Cell(0, 2).empty(); }))
      << "the box brings its units online when the library connects";
  ASSERT_TRUE(box_.Send("unplug"));
  EXPECT_TRUE(WaitForCell(0, 1, L"Disable"));
  // These cells are read once, without polling, so they must already be empty by the time
  // "Disable" is seen. Column 0 keeps the line's name.
  for (int column = 2; column < 9; ++column) EXPECT_EQ(Cell(0, column), L"") << "column " << column;
  EXPECT_EQ(Cell(0, 0), L"Line1");
  ASSERT_TRUE(box_.Send("plug"));
  EXPECT_TRUE(WaitForCell(0, 1, L"Enable"));
}

TEST_F(ConsoleWindowTest, CommandsSendTheirCallsForTheSelectedLine) {
  PickLine(2);
  struct Case {
    const char* name;
    int control;
    std::vector<std::string> calls;
  };
  // The cases run in this order in one window and build on each other. The second click on the
  // same LED choice sends nothing because the choice is already made, and the collateral switch
  // starts on, so its first click sends 0 and its second 1.
  const Case cases[] = {
      {"Line Busy", BtnLineBusy, {"QV590_SetBusy 2 0"}},
      {"Green LED Flash Quickly", RadioButton6, {"QV590_SetLED 2 9"}},
      {"the same LED choice again", RadioButton6, {}},
      {"Red LED On", RadioButton2, {"QV590_SetLED 2 2"}},
      {"switch of collateral digits off", CheckBoxSHOWNUMBER, {"QV590_ShowCollateralPhoneDialed 0"}},
      {"switch of collateral digits on", CheckBoxSHOWNUMBER, {"QV590_ShowCollateralPhoneDialed 1"}},
      {"the dial-number switch", CheckBoxSHOWPHONENUMBER, {}},
      {"the hidden Read button", Button1, {}},
      {"the hidden Write button", Button2, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallsOf([&] { Click(Ctl(c.control)); }), c.calls) << c.name;
  }
  // The click on the dial-number switch sent nothing in the table above, yet it did change the
  // box.
  EXPECT_FALSE(IsChecked(Ctl(CheckBoxSHOWPHONENUMBER)));
}

TEST_F(ConsoleWindowTest, TypedSelectorTextKeepsTheLine) {
  PickLine(3);
  TypeText(Ctl(ComboBox1), L"x");
  ASSERT_NE(Text(ComboBox1).find(L'x'), std::wstring::npos) << "the typed text is in the selector";
  // With an empty action only the marker may appear. CallsOf waits for "QV590_SetBusy 3 1", so
  // this also shows that the typed text did not move the program to another line.
  EXPECT_EQ(CallsOf([] {}), std::vector<std::string>{}) << "the selector sends nothing";
  EXPECT_EQ(CallsOf([&] { Click(Ctl(BtnLineBusy)); }), std::vector<std::string>{"QV590_SetBusy 3 0"});
}

TEST_F(ConsoleWindowTest, ParametersWrittenAreReadBack) {
  PickLine(1);
  // The order of the fields is the order of the arguments after the line index: IDC_EDIT1 comes
  // first and Edit1 last. The number after the arrow in the journal is the call's result, 1 for
  // accepted.
  const int fields[] = {IDC_EDIT1, IDC_EDIT2, IDC_EDIT3, IDC_EDIT4, IDC_EDIT5, Edit1};
  const wchar_t* values[] = {L"10", L"20", L"30", L"40", L"50", L"60"};
  for (int i = 0; i < 6; ++i) SetWindowTextTo(Ctl(fields[i]), values[i]);
  EXPECT_EQ(CallsOf([&] { Click(Ctl(btnSet)); }),
            std::vector<std::string>{"QV590_SetParameter 1 10 20 30 40 50 60 -> 1"});

  // Reading empties the fields at once; the box's answer fills them again.
  EXPECT_EQ(CallsOf([&] { Click(Ctl(btnREAD)); }), std::vector<std::string>{"QV590_ReadParameter 1"});
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(WaitUntil([&] { return Text(fields[i]) == values[i]; })) << "field " << i;
  }
}

TEST_F(ConsoleWindowTest, ParameterErrorsAreShownInMessageBoxes) {
  const int fields[] = {IDC_EDIT1, IDC_EDIT2, IDC_EDIT3, IDC_EDIT4, IDC_EDIT5, Edit1};
  struct Case {
    const char* name;
    const wchar_t* values[6];
    const wchar_t* message;
    bool errorIcon;
    std::vector<std::string> calls;
  };
  // One bad field stops the whole call, so the first three cases send nothing. In the last case
  // all six are numbers and the call is made, but the library refuses it with result 0: 5 lies
  // below the range of 10-255 given in the group's caption. Only the conversion errors carry an
  // icon.
  const Case cases[] = {
      {"empty third field", {L"10", L"20", L"", L"40", L"50", L"60"}, L"'' is not a valid integer value.", true, {}},
      {"letters", {L"10", L"2x", L"30", L"40", L"50", L"60"}, L"'2x' is not a valid integer value.", true, {}},
      // Full-width digits have no exact form in the code page; a best-fit narrowing would send 20.
      {"full-width digits",
       {L"10", L"\uFF12\uFF10", L"30", L"40", L"50", L"60"},
       L"'\uFF12\uFF10' is not a valid integer value.",
       true,
       {}},
      {"refused by the library",
       {L"10", L"20", L"30", L"40", L"50", L"5"},
       L"Set parameters failed!",
       false,
       {"QV590_SetParameter 0 10 20 30 40 50 5 -> 0"}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 6; ++i) SetWindowTextTo(Ctl(fields[i]), c.values[i]);
    const auto calls = CallsOf([&] {
      // Posted and not sent, because a sent click would return only after the message box had
      // closed, and the box is closed by this same thread further down.
      PostClick(Ctl(btnSet));
      const auto box = WaitForMessageBox(program_->Id());
      // Inside the lambda a failed ASSERT leaves only the lambda. CallsOf still clicks its marker
      // and the loop goes on with the next case.
      ASSERT_TRUE(box.has_value()) << c.name;
      EXPECT_EQ(box->text, c.message) << c.name;
      EXPECT_EQ(box->caption, L"QV590Demo") << c.name;
      EXPECT_EQ(box->hasIcon, c.errorIcon) << c.name;
      EXPECT_TRUE(DismissMessageBox(box->window)) << c.name;
    });
    EXPECT_EQ(calls, c.calls) << c.name;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(fields[i]), c.values[i]) << c.name << ": the fields keep their text";
  }
}

TEST_F(ConsoleWindowTest, TimerSetStopsAtTheFirstBadValue) {
  struct Case {
    const wchar_t* outgoing;
    const wchar_t* missed;
    const wchar_t* message;  // null: no message
    std::vector<std::string> calls;
  };
  // Each value is converted and sent before the next is looked at. With "5" and "x" the first call
  // is therefore made and only the second is missing, unlike the parameter fields, where one bad
  // value holds back everything.
  const Case cases[] = {
      {L"5", L"9", nullptr, {"QV590_SetDialOutStartTalkingTime 5", "QV590_SetRingOffTime 9"}},
      {L"5", L"x", L"'x' is not a valid integer value.", {"QV590_SetDialOutStartTalkingTime 5"}},
      {L"y", L"9", L"'y' is not a valid integer value.", {}},
      {L"5", L"\uFF19", L"'\uFF19' is not a valid integer value.", {"QV590_SetDialOutStartTalkingTime 5"}},
  };
  for (const Case& c : cases) {
    SetWindowTextTo(Ctl(IDC_EDIT6), c.outgoing);
    SetWindowTextTo(Ctl(IDC_EDIT7), c.missed);
    const auto calls = CallsOf([&] {
      // A click that opens no message box is sent, so that its calls are made before the marker's; one that
      // opens a box is posted (a sent one would wait for the box), and the box shows that it was handled.
      if (c.message == nullptr) return Click(Ctl(BitBtn2));
      PostClick(Ctl(BitBtn2));
      const auto box = WaitForMessageBox(program_->Id());
      ASSERT_TRUE(box.has_value());
      EXPECT_EQ(box->text, c.message);
      EXPECT_TRUE(box->hasIcon);
      EXPECT_TRUE(DismissMessageBox(box->window));
    });
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(ConsoleWindowTest, AcceleratorsPressTheirButtons) {
  const int fields[] = {IDC_EDIT1, IDC_EDIT2, IDC_EDIT3, IDC_EDIT4, IDC_EDIT5, Edit1};
  // Gives 10, 20, 30, 40, 50 and 60, all within the accepted range, so the call's result is 1.
  for (int i = 0; i < 6; ++i) SetWindowTextTo(Ctl(fields[i]), std::to_wstring(10 * (i + 1)));
  // Two buttons say "&Set": Alt+S presses the next one after the focus, which starts on the list.
  EXPECT_EQ(CallsOf([&] { PressAccelerator(window_, L's'); }),
            std::vector<std::string>{"QV590_SetParameter 0 10 20 30 40 50 60 -> 1"});
  EXPECT_EQ(CallsOf([&] { PressAccelerator(window_, L'r'); }), std::vector<std::string>{"QV590_ReadParameter 0"});
  // This one is not wrapped in CallsOf: the program ends, and no button would be left to click for
  // the marker.
  PressAccelerator(window_, L'e');
  EXPECT_TRUE(program_->WaitForExit().has_value());
}

// The control a user sees focused: a combo box's text part counts as the combo box.
int FocusedId(HWND window) {
  HWND focused = FocusedControl(window);
  // The text part is a child of the combo box and not of the form, so one step up gives the combo
  // box itself. Controls placed directly on the form are left as they are.
  if (focused != nullptr && GetParent(focused) != window) focused = GetParent(focused);
  return focused != nullptr ? GetDlgCtrlID(focused) : 0;
}

TEST_F(ConsoleWindowTest, TabVisitsTheControlsInTheirOrder) {
  // The LED choices take one stop between them, at RadioButton1, the checked one. The hidden
  // buttons have none. The list stands at both ends, since the last Tab must wrap round to the
  // start.
  const int order[] = {ListView1,          ComboBox1,    BtnLineBusy, BtnLineFree, CheckBoxSHOWPHONENUMBER,
                       CheckBoxSHOWNUMBER, RadioButton1, IDC_EDIT1,   IDC_EDIT2,   IDC_EDIT3,
                       IDC_EDIT4,          IDC_EDIT5,    Edit1,       btnREAD,     btnSet,
                       IDC_EDIT6,          BitBtn2,      IDC_EDIT7,   Button3,     ListView1};
  ASSERT_TRUE(WaitUntil([&] { return FocusedId(window_) == ListView1; })) << "the first control has the focus";
  for (size_t step = 1; step < std::size(order); ++step) {
    PressKey(window_, VK_TAB);
    // The focus moves in another process, so each step waits for its control before the next key
    // is pressed; otherwise a late change could be taken for the wrong step.
    EXPECT_TRUE(WaitUntil([&] { return FocusedId(window_) == order[step]; }))
        << "step " << step << ": focus on " << FocusedId(window_) << ", expected " << order[step];
  }
}

TEST_F(ConsoleWindowTest, ArrowKeysMoveWithinTheLedGroupOnly) {
  Click(Ctl(RadioButton8));  // the last of the group
  // With TRUE as the last parameter, the message takes a control's handle and moves the focus
  // there. The window does this in its own thread, which SetFocus called from the test's process
  // could not do.
  SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Ctl(RadioButton8)), TRUE);
  ASSERT_TRUE(WaitUntil([&] { return FocusedId(window_) == RadioButton8; }));
  const auto calls = CallsOf([&] {
    PressKey(window_, VK_DOWN);  // wraps round to the first choice of the group, not out of it
    // Waiting inside the action lets the key take effect before CallsOf clicks its marker. The
    // result is not used here, because the checks below fail if the focus never moved.
    WaitUntil([&] { return FocusedId(window_) == RadioButton1; });
  });
  // The arrow key does not just move the focus, it also makes the choice, so the LED call goes out
  // as after a click.
  EXPECT_EQ(calls, std::vector<std::string>{"QV590_SetLED 0 1"});
  EXPECT_TRUE(IsChecked(Ctl(RadioButton1)));
  EXPECT_FALSE(IsChecked(Ctl(RadioButton8)));
}

// Shared by both ways of closing. It waits for the program's end first and then polls the journal,
// as the last call may show up there a little later.
void ExpectFreedOnceAndEnded(ConsoleBox& box, ProgramProcess& program) {
  const auto exitCode = program.WaitForExit();
  ASSERT_TRUE(exitCode.has_value()) << "the program ends";
  EXPECT_EQ(*exitCode, 0u);
  auto freed = [&box] {
    const auto calls = box.ConsoleCalls();
    return std::count(calls.begin(), calls.end(), std::string("QV590_FreeDevice"));
  };
  ASSERT_TRUE(WaitUntil([&] { return freed() >= 1; }));
  Sleep(300);  // anything the program sent before it ended has reached the box by now
  EXPECT_EQ(freed(), 1);
  // The wait above has found at least one QV590_FreeDevice, so the list is not empty and back() is
  // valid.
  EXPECT_EQ(box.ConsoleCalls().back(), "QV590_FreeDevice") << "no call follows";
}

TEST_F(ConsoleWindowTest, ExitFreesTheDeviceOnceAndEnds) {
  Click(Ctl(Button3));
  ExpectFreedOnceAndEnded(box_, *program_);
}

TEST_F(ConsoleWindowTest, CloseBoxFreesTheDeviceOnceAndEnds) {
  // Sends the command that the close button in the title bar stands for. It is posted, so the test
  // does not wait inside the call while the program shuts down.
  PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  ExpectFreedOnceAndEnded(box_, *program_);
}

// Does not use the fixture, which would start a box. The port has to be set before the program
// starts, since the program inherits it then.
TEST(ConsoleWithoutBox, SaysItCannotInitAndEnds) {
  UsePortWithoutBox();
  ProgramProcess program((BinFolder() / L"QV590Demo.exe").wstring());
  ASSERT_TRUE(program.Started());
  const auto box = WaitForMessageBox(program.Id(), std::chrono::seconds(20));
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, L"canot init device");
  EXPECT_FALSE(box->hasIcon);
  EXPECT_TRUE(DismissMessageBox(box->window));
  const auto exitCode = program.WaitForExit();
  ASSERT_TRUE(exitCode.has_value()) << "the program ends once the message is dismissed";
  // Besides the exit, no window of the program may be left, neither the form nor a second message.
  EXPECT_TRUE(ProcessWindows(program.Id()).empty());
}

}  // namespace
}  // namespace qv590::e2e
