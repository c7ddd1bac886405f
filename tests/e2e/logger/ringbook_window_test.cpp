// Ringbook's dialog, its URL setting and its tray icon, seen from outside as a user and the shell see them.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "file_text.h"
#include "ringbook_process.h"
#include "shell_tray.h"
#include "wait_until.h"

namespace ringbook_e2e {
namespace {

constexpr std::array kAllFields = {kCallerIdField, kLineIdField, kCallDateTimeField, kLogFileField, kOpenUrlField};

std::array<std::wstring, 5> AllFieldTexts(const RingbookProcess& ringbook) {
  std::array<std::wstring, 5> texts;
  for (std::size_t i = 0; i < kAllFields.size(); ++i) texts[i] = ringbook.FieldText(kAllFields[i]);
  return texts;
}

class RingbookWindow : public testing::Test {
 protected:
  std::filesystem::path UrlFile() const { return folder_.path() / "url.usb"; }
  void StartRingbook() { ASSERT_TRUE(ringbook_.Start()) << "Ringbook's dialog did not appear"; }

  TemporaryFolder folder_;
  RingbookProcess ringbook_{folder_.path()};
};

TEST_F(RingbookWindow, StartsVisibleWithEmptyFieldsAndItsTrayIcon) {
  StartRingbook();
  ringbook_.Sync();

  EXPECT_TRUE(ringbook_.Visible());
  for (int id : kAllFields) EXPECT_EQ(ringbook_.FieldText(id), L"") << "field " << id;
  EXPECT_TRUE(ringbook_.FieldEnabled(kOpenUrlField));
  EXPECT_TRUE(TrayIconExists(ringbook_.dialog(), 0));
  EXPECT_FALSE(TrayIconExists(ringbook_.dialog(), 1)) << "the icon's identifier is 0";
  // Nothing is written before a call arrives or the user types.
  EXPECT_FALSE(std::filesystem::exists(UrlFile()));
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "Log"));
}

TEST_F(RingbookWindow, LoadsTheSettingAndKeepsItsFirst254Bytes) {
  std::string stored;
  for (int i = 0; i < 300; ++i) stored += static_cast<char>('a' + i % 26);
  WriteBytes(UrlFile(), stored);

  StartRingbook();
  ringbook_.Sync();

  EXPECT_EQ(ringbook_.FieldText(kOpenUrlField), std::wstring(stored.begin(), stored.begin() + 255));
  EXPECT_EQ(ReadBytes(UrlFile()), stored.substr(0, 254));
}

TEST_F(RingbookWindow, RewritesTheSettingOnEveryKeystrokeAndWhenCleared) {
  StartRingbook();
  const std::wstring typed = L"http://x.test/p";
  for (std::size_t i = 1; i <= typed.size(); ++i) {
    ringbook_.Type(kOpenUrlField, typed.substr(i - 1, 1));
    const std::string expected(typed.begin(), typed.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(ReadBytes(UrlFile()), expected) << "after " << i << " keystrokes";
  }

  PostMessageW(ringbook_.field(kOpenUrlField), EM_SETSEL, 0, -1);
  ringbook_.Type(kOpenUrlField, L"\b");

  EXPECT_EQ(ringbook_.FieldText(kOpenUrlField), L"");
  EXPECT_EQ(ReadBytes(UrlFile()), std::string()) << "a cleared setting leaves an empty file";
}

TEST_F(RingbookWindow, EscAndEnterInTheUrlFieldChangeNothing) {
  StartRingbook();
  ringbook_.Type(kOpenUrlField, L"abc");
  const auto before = AllFieldTexts(ringbook_);

  for (WORD key : {WORD{VK_ESCAPE}, WORD{VK_RETURN}}) {
    ringbook_.PressKey(kOpenUrlField, key);
    EXPECT_FALSE(ringbook_.HasExited()) << "key " << key;
    EXPECT_TRUE(ringbook_.Visible()) << "key " << key;
    EXPECT_FALSE(ringbook_.Minimised()) << "key " << key;
    EXPECT_FALSE(ringbook_.OtherWindowVisible()) << "key " << key;
    EXPECT_EQ(AllFieldTexts(ringbook_), before) << "key " << key;
  }
  EXPECT_EQ(ReadBytes(UrlFile()), "abc");
}

struct CloseRequest {
  const char* name;
  UINT message;
  WPARAM wParam;
};
void PrintTo(const CloseRequest& request, std::ostream* out) { *out << request.name; }

class RingbookClose : public RingbookWindow, public testing::WithParamInterface<CloseRequest> {};

TEST_P(RingbookClose, HidesAndComesBackOnlyOnTrayDoubleClick) {
  StartRingbook();
  ringbook_.Type(kOpenUrlField, L"http://kept.test/");
  const auto before = AllFieldTexts(ringbook_);

  PostMessageW(ringbook_.dialog(), GetParam().message, GetParam().wParam, 0);
  ringbook_.Sync();
  EXPECT_FALSE(ringbook_.Visible());
  EXPECT_FALSE(ringbook_.HasExited());
  EXPECT_TRUE(TrayIconExists(ringbook_.dialog(), 0));

  // A single click or a right click on the icon does nothing: no window, no menu.
  for (UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}) {
    ringbook_.Send(kTrayNotifyMessage, 0, mouse);
    ringbook_.Sync();
    EXPECT_FALSE(ringbook_.Visible()) << "mouse message " << mouse;
    EXPECT_FALSE(ringbook_.OtherWindowVisible()) << "mouse message " << mouse;
  }

  PostMessageW(ringbook_.dialog(), kTrayNotifyMessage, 0, WM_LBUTTONDBLCLK);
  ringbook_.Sync();
  EXPECT_TRUE(ringbook_.Visible());
  EXPECT_EQ(AllFieldTexts(ringbook_), before);
}

INSTANTIATE_TEST_SUITE_P(Requests, RingbookClose,
                         testing::Values(CloseRequest{"CloseBox", WM_SYSCOMMAND, SC_CLOSE},
                                         CloseRequest{"CloseMessage", WM_CLOSE, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

struct ShellEvent {
  const char* name;
  void (*broadcast)();
};
void PrintTo(const ShellEvent& event, std::ostream* out) { *out << event.name; }

class RingbookTrayUpkeep : public RingbookWindow, public testing::WithParamInterface<ShellEvent> {};

TEST_P(RingbookTrayUpkeep, PutsTheIconBackAfterTheShellLostIt) {
  StartRingbook();
  ASSERT_TRUE(TrayIconExists(ringbook_.dialog(), 0));
  ASSERT_TRUE(ForgetTrayIcon(ringbook_.dialog(), 0));
  ASSERT_FALSE(TrayIconExists(ringbook_.dialog(), 0));

  GetParam().broadcast();

  EXPECT_TRUE(WaitUntil([&] { return TrayIconExists(ringbook_.dialog(), 0); }));
}

INSTANTIATE_TEST_SUITE_P(Events, RingbookTrayUpkeep,
                         testing::Values(ShellEvent{"TaskbarCreated", &BroadcastTaskbarCreated},
                                         ShellEvent{"WorkAreaChanged", &BroadcastWorkAreaChange}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RingbookWindow, WithoutATrayIconLoadsTheSettingMinimisesOnCloseAndAddsTheIconWhenTheTaskbarComes) {
  WriteBytes(UrlFile(), "http://early.test/");
  RefusingTaskbar refusing;
  ASSERT_TRUE(refusing.active()) << "the stand-in taskbar is not the one the shell finds";

  StartRingbook();
  ringbook_.Sync();
  EXPECT_GE(refusing.refusedRequests(), 1);
  EXPECT_FALSE(TrayIconExists(ringbook_.dialog(), 0));
  EXPECT_EQ(ringbook_.FieldText(kOpenUrlField), L"http://early.test/");

  PostMessageW(ringbook_.dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ringbook_.Sync();
  EXPECT_TRUE(ringbook_.Visible()) << "with no icon to bring it back, the window must stay reachable";
  EXPECT_TRUE(ringbook_.Minimised());

  refusing.Close();
  BroadcastTaskbarCreated();
  ASSERT_TRUE(WaitUntil([&] { return TrayIconExists(ringbook_.dialog(), 0); }));

  PostMessageW(ringbook_.dialog(), kTrayNotifyMessage, 0, WM_LBUTTONDBLCLK);
  ringbook_.Sync();
  EXPECT_TRUE(ringbook_.Visible());
  EXPECT_FALSE(ringbook_.Minimised());

  PostMessageW(ringbook_.dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ringbook_.Sync();
  EXPECT_FALSE(ringbook_.Visible()) << "with its icon back, closing hides again";
}

TEST_F(RingbookWindow, AHiddenWindowWhoseIconTheNewTaskbarRefusesComesBackMinimised) {
  StartRingbook();
  PostMessageW(ringbook_.dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ringbook_.Sync();
  ASSERT_FALSE(ringbook_.Visible());

  // The taskbar restarts: the old one forgets the icon, the new one refuses it.
  ASSERT_TRUE(ForgetTrayIcon(ringbook_.dialog(), 0));
  RefusingTaskbar refusing;
  ASSERT_TRUE(refusing.active());
  BroadcastTaskbarCreated();

  EXPECT_TRUE(WaitUntil([&] { return ringbook_.Visible(); }));
  EXPECT_TRUE(ringbook_.Minimised());
  EXPECT_GE(refusing.refusedRequests(), 1);
}

TEST_F(RingbookWindow, EndOfSessionRemovesTheTrayIconAndEndsTheProgram) {
  StartRingbook();
  ASSERT_TRUE(TrayIconExists(ringbook_.dialog(), 0));
  const HWND dialog = ringbook_.dialog();

  ASSERT_TRUE(ringbook_.EndSession());

  EXPECT_EQ(ringbook_.ExitCode(), 0u);
  EXPECT_FALSE(TrayIconExists(dialog, 0));
}

}  // namespace
}  // namespace ringbook_e2e
