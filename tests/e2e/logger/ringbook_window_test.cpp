// Ringbook's dialog, its URL setting and its tray icon, seen from outside as a user and the shell see them.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/e2e/logger/shell_tray.h"
#include "tests/support/file_bytes.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/ringbook_process.h"
#include "tests/support/windows/wait.h"

namespace qv590::e2e {
namespace {

using namespace qv590::testing;  // the shared test helpers

// AllFieldTexts returns an array of five texts, one for each identifier here, and fills it by this
// array's size. A sixth field needs both changed, or the loop would write past the end.
constexpr std::array kAllFields = {kCallerIdField, kLineIdField, kCallDateTimeField, kLogFileField, kOpenUrlField};

// Reads the fields in the order of kAllFields, so two snapshots can be compared with == to show
// that nothing changed between them.
std::array<std::wstring, 5> AllFieldTexts(const RingbookProcess& ringbook) {
  std::array<std::wstring, 5> texts;
  for (std::size_t i = 0; i < kAllFields.size(); ++i) texts[i] = ringbook.FieldText(kAllFields[i]);
  return texts;
}

class RingbookWindow : public ::testing::Test {
 protected:
  // Without a box of its own, Ringbook would meet whatever box runs on the default port.
  void SetUp() override { ExportBoxPort(FreeLocalPort()); }
  std::filesystem::path UrlFile() const { return folder_.path() / "url.usb"; }
  // Returns void because the ASSERT_ macros can only be used in a function that does.
  void StartRingbook() { ASSERT_TRUE(ringbook_.Start()) << "Ringbook's dialog did not appear"; }

  // Declared before ringbook_, whose initialiser needs the path. Members are destroyed in reverse
  // order, so the process object goes before its folder.
  TemporaryFolder folder_;
  RingbookProcess ringbook_{folder_.path()};
};

TEST_F(RingbookWindow, StartsVisibleWithEmptyFieldsAndItsTrayIcon) {
  StartRingbook();
  ASSERT_TRUE(ringbook_.Sync());

  EXPECT_TRUE(ringbook_.Visible());
  for (int id : kAllFields) EXPECT_EQ(ringbook_.FieldText(id), L"") << "field " << id;
  EXPECT_TRUE(ringbook_.FieldEnabled(kOpenUrlField));
  EXPECT_TRUE(TrayIconExists(ringbook_.dialog(), 0));
  // The negative check also shows that the lookup tells identifiers apart and does not succeed for
  // just any number.
  EXPECT_FALSE(TrayIconExists(ringbook_.dialog(), 1)) << "the icon's identifier is 0";
  // Nothing is written before a call arrives or the user types.
  EXPECT_FALSE(std::filesystem::exists(UrlFile()));
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "Log"));
}

TEST_F(RingbookWindow, LoadsTheSettingAndKeepsItsFirst254Bytes) {
  std::string stored;
  // The repeating alphabet makes a wrong cut visible: byte 253 is 't' (253 % 26 = 19) and byte 254
  // is 'u', so the 254-byte file must end in 't' and the 255-character field in 'u'.
  for (int i = 0; i < 300; ++i) stored += static_cast<char>('a' + i % 26);
  WriteBytes(UrlFile(), stored);

  StartRingbook();
  ASSERT_TRUE(ringbook_.Sync());

  // The two limits differ by one: of 300 stored bytes the field shows 255, while the file is cut
  // to 254 by the start alone, with nothing typed.
  EXPECT_EQ(ringbook_.FieldText(kOpenUrlField), std::wstring(stored.begin(), stored.begin() + 255));
  EXPECT_EQ(ReadBytes(UrlFile()), stored.substr(0, 254));
}

TEST_F(RingbookWindow, RewritesTheSettingOnEveryKeystrokeAndWhenCleared) {
  StartRingbook();
  const std::wstring typed = L"http://x.test/p";
  for (std::size_t i = 1; i <= typed.size(); ++i) {
    ASSERT_TRUE(ringbook_.Type(kOpenUrlField, typed.substr(i - 1, 1)));
    const std::string expected(typed.begin(), typed.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(ReadBytes(UrlFile()), expected) << "after " << i << " keystrokes";
  }

  // Selects the whole text, so that the single backspace below clears the field instead of
  // removing its last character.
  PostMessageW(ringbook_.field(kOpenUrlField), EM_SETSEL, 0, -1);
  ASSERT_TRUE(ringbook_.Type(kOpenUrlField, L"\b"));

  EXPECT_EQ(ringbook_.FieldText(kOpenUrlField), L"");
  // ReadBytes gives an optional, and one without a value does not equal an empty string, so a
  // deleted file would fail here.
  EXPECT_EQ(ReadBytes(UrlFile()), std::string()) << "a cleared setting leaves an empty file";
}

// Windows' dialog keyboard handling turns Esc into a cancel command and Enter into the default
// command, either of which could close or hide a dialog. The typed text gives the test something
// to lose.
TEST_F(RingbookWindow, EscAndEnterInTheUrlFieldChangeNothing) {
  StartRingbook();
  ASSERT_TRUE(ringbook_.Type(kOpenUrlField, L"abc"));
  const auto before = AllFieldTexts(ringbook_);

  // Both keys go to the same running dialog, so Enter is tried after Esc has already been handled.
  for (WORD key : {WORD{VK_ESCAPE}, WORD{VK_RETURN}}) {
    ASSERT_TRUE(ringbook_.PressKey(kOpenUrlField, key));
    EXPECT_FALSE(ringbook_.HasExited()) << "key " << key;
    EXPECT_TRUE(ringbook_.Visible()) << "key " << key;
    EXPECT_FALSE(ringbook_.Minimised()) << "key " << key;
    EXPECT_FALSE(ringbook_.OtherWindowVisible()) << "key " << key;
    EXPECT_EQ(AllFieldTexts(ringbook_), before) << "key " << key;
  }
  EXPECT_EQ(ReadBytes(UrlFile()), "abc");
}

// One way of asking the dialog to close. The message is posted with this wParam and an lParam of
// 0; the name becomes the last part of the test's name, so it must be unique and hold only
// letters, digits or underscores.
struct CloseRequest {
  const char* name;
  UINT message;
  WPARAM wParam;
};
// GoogleTest finds this by the argument's namespace, so it must stay beside the struct. Without it
// a failure would print the parameter as raw bytes.
void PrintTo(const CloseRequest& request, std::ostream* out) { *out << request.name; }

// Adds only the parameter interface, because RingbookWindow already derives from Test and
// TestWithParam would bring in a second Test base.
class RingbookClose : public RingbookWindow, public ::testing::WithParamInterface<CloseRequest> {};

TEST_P(RingbookClose, HidesAndComesBackOnlyOnTrayDoubleClick) {
  StartRingbook();
  ASSERT_TRUE(ringbook_.Type(kOpenUrlField, L"http://kept.test/"));
  const auto before = AllFieldTexts(ringbook_);
  // Closing hides only a window whose icon the tray took.
  ASSERT_TRUE(WaitUntil([&] { return TrayIconExists(ringbook_.dialog(), 0); }));

  // PostMessageW returns before the dialog has handled the message, hence the Sync between it and
  // the checks.
  PostMessageW(ringbook_.dialog(), GetParam().message, GetParam().wParam, 0);
  ASSERT_TRUE(ringbook_.Sync());
  EXPECT_FALSE(ringbook_.Visible());
  EXPECT_FALSE(ringbook_.HasExited());
  EXPECT_TRUE(TrayIconExists(ringbook_.dialog(), 0));

  // A single click or a right click on the icon does nothing: no window, no menu.
  for (UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}) {
    // Imitates the shell's callback: wParam carries the icon's identifier, 0, and lParam the mouse
    // message.
    ringbook_.Send(kTrayNotifyMessage, 0, mouse);
    ASSERT_TRUE(ringbook_.Sync());
    EXPECT_FALSE(ringbook_.Visible()) << "mouse message " << mouse;
    EXPECT_FALSE(ringbook_.OtherWindowVisible()) << "mouse message " << mouse;
  }

  // The loop above has left the window hidden, so only this double-click can account for its
  // return.
  PostMessageW(ringbook_.dialog(), kTrayNotifyMessage, 0, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(ringbook_.Sync());
  EXPECT_TRUE(ringbook_.Visible());
  EXPECT_EQ(AllFieldTexts(ringbook_), before);
}

// Gives test names such as Requests/RingbookClose.HidesAndComesBackOnlyOnTrayDoubleClick/CloseBox.
INSTANTIATE_TEST_SUITE_P(Requests, RingbookClose,
                         ::testing::Values(CloseRequest{"CloseBox", WM_SYSCOMMAND, SC_CLOSE},
                                           CloseRequest{"CloseMessage", WM_CLOSE, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

// One shell broadcast after which the icon must be back. The function pointer lets a single test
// body serve both events.
struct ShellEvent {
  const char* name;
  void (*broadcast)();
};
void PrintTo(const ShellEvent& event, std::ostream* out) { *out << event.name; }

class RingbookTrayUpkeep : public RingbookWindow, public ::testing::WithParamInterface<ShellEvent> {};

// Deletes the icon behind the program's back and confirms that it is gone before the broadcast;
// otherwise the last check could pass on the old icon.
TEST_P(RingbookTrayUpkeep, PutsTheIconBackAfterTheShellLostIt) {
  StartRingbook();
  ASSERT_TRUE(TrayIconExists(ringbook_.dialog(), 0));
  ASSERT_TRUE(ForgetTrayIcon(ringbook_.dialog(), 0));
  ASSERT_FALSE(TrayIconExists(ringbook_.dialog(), 0));

  GetParam().broadcast();

  EXPECT_TRUE(WaitUntil([&] { return TrayIconExists(ringbook_.dialog(), 0); }));
}

INSTANTIATE_TEST_SUITE_P(Events, RingbookTrayUpkeep,
                         ::testing::Values(ShellEvent{"TaskbarCreated", &BroadcastTaskbarCreated},
                                           ShellEvent{"WorkAreaChanged", &BroadcastWorkAreaChange}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RingbookWindow, WithoutATrayIconLoadsTheSettingMinimisesOnCloseAndAddsTheIconWhenTheTaskbarComes) {
  WriteBytes(UrlFile(), "http://early.test/");
  // Must be in place before Ringbook starts, so that the program's first request for an icon is
  // already refused.
  RefusingTaskbar refusing;
  ASSERT_TRUE(refusing.active()) << "the stand-in taskbar is not the one the shell finds";

  StartRingbook();
  ASSERT_TRUE(ringbook_.Sync());
  EXPECT_GE(refusing.RefusedRequests(), 1);
  EXPECT_FALSE(TrayIconExists(ringbook_.dialog(), 0));
  EXPECT_EQ(ringbook_.FieldText(kOpenUrlField), L"http://early.test/");

  PostMessageW(ringbook_.dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(ringbook_.Sync());
  EXPECT_TRUE(ringbook_.Visible()) << "with no icon to bring it back, the window must stay reachable";
  // A minimised window still counts as visible, so both checks are needed to tell minimised from
  // hidden and from left open.
  EXPECT_TRUE(ringbook_.Minimised());

  refusing.Close();
  BroadcastTaskbarCreated();
  ASSERT_TRUE(WaitUntil([&] { return TrayIconExists(ringbook_.dialog(), 0); }));

  PostMessageW(ringbook_.dialog(), kTrayNotifyMessage, 0, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(ringbook_.Sync());
  EXPECT_TRUE(ringbook_.Visible());
  EXPECT_FALSE(ringbook_.Minimised());

  PostMessageW(ringbook_.dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(ringbook_.Sync());
  EXPECT_FALSE(ringbook_.Visible()) << "with its icon back, closing hides again";
}

TEST_F(RingbookWindow, AHiddenWindowWhoseIconTheNewTaskbarRefusesComesBackMinimised) {
  StartRingbook();
  PostMessageW(ringbook_.dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(ringbook_.Sync());
  ASSERT_FALSE(ringbook_.Visible());

  // The taskbar restarts: the old one forgets the icon, the new one refuses it.
  ASSERT_TRUE(ForgetTrayIcon(ringbook_.dialog(), 0));
  RefusingTaskbar refusing;
  ASSERT_TRUE(refusing.active());
  BroadcastTaskbarCreated();

  EXPECT_TRUE(WaitUntil([&] { return ringbook_.Visible(); }));
  // With neither an icon nor a window the user could not reach the program, so it must return to
  // view, but minimised.
  EXPECT_TRUE(ringbook_.Minimised());
  EXPECT_GE(refusing.RefusedRequests(), 1);
}

TEST_F(RingbookWindow, AddsItsTrayIconWithItsTipMessageAndFlags) {
  // Stands ready before the start, so the first recorded request is the one that adds the icon.
  RecordingTaskbar taskbar;
  ASSERT_TRUE(taskbar.active()) << "the stand-in taskbar is not the one the shell finds";
  StartRingbook();
  ASSERT_TRUE(ringbook_.Sync());
  ASSERT_TRUE(WaitUntil([&] { return !taskbar.requests().empty(); }));
  const TrayRequest& added = taskbar.requests().front();
  EXPECT_EQ(added.message, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(added.owner, ringbook_.dialog());
  EXPECT_EQ(added.id, 0u);
  EXPECT_EQ(added.callbackMessage, kTrayNotifyMessage);
  EXPECT_EQ(added.tip, L"Ringbook");
  // An exact match, so an added balloon (NIF_INFO) or a missing tip would fail.
  EXPECT_EQ(added.flags, static_cast<UINT>(NIF_ICON | NIF_MESSAGE | NIF_TIP));
}

TEST_F(RingbookWindow, ShowsItsLabelsBesideTheirFields) {
  StartRingbook();
  struct Label {
    const wchar_t* text;
    RECT units;  // left, top, right, bottom in dialog units
  };
  // Listed in the order of the dialog's child windows, since the loop below pairs labels with
  // static controls by index.
  const Label labels[] = {
      {L"Caller ID:", {15, 14, 71, 22}}, {L"Line ID:", {15, 30, 71, 38}},  {L"Call date/time:", {15, 45, 71, 53}},
      {L"Log file:", {15, 59, 71, 67}},  {L"Open URL:", {15, 80, 90, 88}},
  };
  const std::pair<int, RECT> fields[] = {
      {kCallerIdField, {95, 11, 235, 25}}, {kLineIdField, {95, 26, 235, 40}},  {kCallDateTimeField, {95, 41, 235, 55}},
      {kLogFileField, {95, 56, 235, 70}},  {kOpenUrlField, {95, 77, 243, 91}},
  };
  // Dialog units in pixels as this dialog's font makes them: a dialog's own conversion of a known rectangle.
  const RECT whole{0, 0, 250, 102};
  RECT client{};
  GetClientRect(ringbook_.dialog(), &client);
  // Scales by the ratio of the client area to the whole dialog in units. In a client area 500
  // pixels wide, a left edge of 95 becomes 95 * 500 / 250 = 190.
  auto toPixels = [&](const RECT& units) {
    return RECT{MulDiv(units.left, client.right, whole.right), MulDiv(units.top, client.bottom, whole.bottom),
                MulDiv(units.right, client.right, whole.right), MulDiv(units.bottom, client.bottom, whole.bottom)};
  };
  auto placeOf = [&](HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    // A null source window means screen coordinates; the RECT is converted to the dialog's client
    // coordinates as two points.
    MapWindowPoints(nullptr, ringbook_.dialog(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  auto expectNear = [](const RECT& seen, const RECT& wanted, const std::string& what) {
    // One pixel of rounding either way: the client size is itself rounded from dialog units.
    EXPECT_NEAR(seen.left, wanted.left, 1) << what;
    EXPECT_NEAR(seen.top, wanted.top, 1) << what;
    EXPECT_NEAR(seen.right, wanted.right, 1) << what;
    EXPECT_NEAR(seen.bottom, wanted.bottom, 1) << what;
  };

  std::vector<HWND> statics;
  for (HWND child = GetWindow(ringbook_.dialog(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (std::wstring(className) == L"Static") statics.push_back(child);
  }
  // Fatal, because the loop uses the index of each static control to read labels.
  ASSERT_EQ(statics.size(), std::size(labels));
  for (std::size_t i = 0; i < statics.size(); ++i) {
    wchar_t text[64] = {};
    GetWindowTextW(statics[i], text, 64);
    EXPECT_EQ(std::wstring(text), labels[i].text);
    expectNear(placeOf(statics[i]), toPixels(labels[i].units), "label " + std::to_string(i));
  }
  // Fields are looked up by identifier, so their order in the table does not matter.
  for (const auto& [id, units] : fields)
    expectNear(placeOf(ringbook_.field(id)), toPixels(units), "field " + std::to_string(id));
}

TEST_F(RingbookWindow, EndOfSessionRemovesTheTrayIconAndEndsTheProgram) {
  StartRingbook();
  ASSERT_TRUE(TrayIconExists(ringbook_.dialog(), 0));
  // Kept from before the end, because the icon is looked up by its owner's handle after the
  // program has gone.
  const HWND dialog = ringbook_.dialog();

  ASSERT_TRUE(ringbook_.EndSession());

  EXPECT_EQ(ringbook_.ExitCode(), 0u);
  EXPECT_FALSE(TrayIconExists(dialog, 0));
}

}  // namespace
}  // namespace qv590::e2e
