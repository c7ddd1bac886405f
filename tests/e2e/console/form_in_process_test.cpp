// Form1 in this process over a recording device: the font its controls are drawn in, and, however its message
// loop ends, the window destroyed while the form is whole and the library freed exactly once.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "console/app/Unit1.h"
#include "console/app/form1_controls.h"
#include "tests/unit/console/fake_device.h"

namespace {

using qv590::console::TForm1;

std::ptrdiff_t FreeCalls(const qv590::testing::FakeDevice& device) {
  return std::count(device.calls.begin(), device.calls.end(), std::string("FreeDevice()"));
}

class FormInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    form_ = std::make_unique<TForm1>(GetModuleHandleW(nullptr), device_);
    ASSERT_TRUE(form_->Create());
    window_ = form_->Handle();
    ASSERT_TRUE(IsWindow(window_));
  }

  qv590::testing::FakeDevice device_;
  std::unique_ptr<TForm1> form_;
  HWND window_ = nullptr;
};

TEST_F(FormInProcess, EveryControlIsDrawnInArial12PixelsAnsi) {
  int controls = 0;
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT), ++controls) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
    LOGFONTW face{};
    ASSERT_EQ(GetObjectW(font, sizeof face, &face), static_cast<int>(sizeof face)) << "control " << GetDlgCtrlID(child);
    EXPECT_STREQ(face.lfFaceName, L"Arial") << "control " << GetDlgCtrlID(child);
    EXPECT_EQ(face.lfHeight, -12) << "character height 12 pixels, control " << GetDlgCtrlID(child);
    EXPECT_EQ(face.lfCharSet, ANSI_CHARSET) << "control " << GetDlgCtrlID(child);
    EXPECT_EQ(face.lfWeight, FW_NORMAL) << "control " << GetDlgCtrlID(child);
    EXPECT_FALSE(face.lfItalic || face.lfUnderline || face.lfStrikeOut) << "control " << GetDlgCtrlID(child);
  }
  EXPECT_EQ(controls, qv590::console::kLastControl - qv590::console::GroupBox3 + 1);
}

// Only the device state and the line names have text before the box answers.
TEST_F(FormInProcess, TheListStartsWithEveryLineDisabledAndNothingElse) {
  HWND list = GetDlgItem(window_, qv590::console::ListView1);
  ASSERT_EQ(ListView_GetItemCount(list), 4);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 9; ++column) {
      wchar_t text[64] = L"unread";
      ListView_GetItemText(list, row, column, text, 64);
      const std::wstring expected = column == 0 ? L"Line" + std::to_wstring(row + 1) : column == 1 ? L"Disable" : L"";
      EXPECT_EQ(text, expected) << "row " << row << ", column " << column;
    }
  }
}

// What main does when GetMessage fails (-1): the loop ends with the window alive and the form goes out of scope.
TEST_F(FormInProcess, AFormEndingWithItsWindowAliveDestroysItAndFreesTheLibraryOnce) {
  form_.reset();
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(FreeCalls(device_), 1);
  EXPECT_EQ(device_.calls.back(), "FreeDevice()") << "nothing reaches the library after it is freed";
}

TEST_F(FormInProcess, AWindowClosedBeforeTheFormEndsFreesTheLibraryOnlyOnce) {
  SendMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window_));
  form_.reset();
  EXPECT_EQ(FreeCalls(device_), 1);
}

}  // namespace
