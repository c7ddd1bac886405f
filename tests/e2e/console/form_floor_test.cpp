// The console's start-up is measured against form_floor.exe, its window created the plain way. That figure
// means something only while the floor's window is the console's: the same controls, classes, captions,
// places and styles, the same list columns and rows, the same first choices.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/e2e/console/console_session.h"
#include "tests/support/windows/control_access.h"
#include "tests/support/windows/list_view_reader.h"
#include "tests/support/windows/window_search.h"

namespace qv590::e2e {
namespace {

using namespace qv590::testing;

// A control's place in its window's client area.
RECT ClientPlace(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::wstring Describe(HWND control) {
  const RECT place = ClientPlace(control);
  wchar_t numbers[96];
  swprintf(numbers, 96, L" at %ld,%ld %ldx%ld style %08lx ex %08lx", place.left, place.top, place.right - place.left,
           place.bottom - place.top, static_cast<unsigned long>(GetWindowLongW(control, GWL_STYLE)),
           static_cast<unsigned long>(GetWindowLongW(control, GWL_EXSTYLE)));
  return ClassName(control) + L" \"" + WindowText(control) + L"\"" + numbers;
}

TEST(FormFloor, CreatesTheConsolesWindowControlForControl) {
  ConsoleBox box;
  ASSERT_TRUE(box.Running());
  ProgramProcess console((BinFolder() / L"QV590Demo.exe").wstring());
  ProgramProcess floor((BinFolder() / L"form_floor.exe").wstring());
  HWND ours = WaitForMainWindow(console.Id(), kCaption, kLastControl);
  HWND plain = WaitForMainWindow(floor.Id(), L"QV590 floor form", kLastControl);
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(plain, nullptr);

  RECT oursOuter{}, plainOuter{};
  GetWindowRect(ours, &oursOuter);
  GetWindowRect(plain, &plainOuter);
  EXPECT_TRUE(EqualRect(&oursOuter, &plainOuter)) << "the window's place and size";
  EXPECT_EQ(GetWindowLongW(ours, GWL_STYLE) & ~WS_VISIBLE, GetWindowLongW(plain, GWL_STYLE) & ~WS_VISIBLE);

  for (int id = GroupBox3; id <= kLastControl; ++id) {
    HWND a = Control(ours, id), b = Control(plain, id);
    ASSERT_NE(a, nullptr) << "console control " << id;
    ASSERT_NE(b, nullptr) << "floor control " << id;
    EXPECT_EQ(Describe(a), Describe(b)) << "control " << id;
  }
  // No control of the floor's that the console lacks (the list view's header and the combo box's edit field
  // are the controls' own children, not the window's).
  int plainControls = 0;
  for (HWND child = GetWindow(plain, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    ++plainControls;
  }
  EXPECT_EQ(plainControls, kLastControl - GroupBox3 + 1);

  HWND oursList = Control(ours, ListView1), plainList = Control(plain, ListView1);
  ASSERT_EQ(ListViewColumnCount(plainList), ListViewColumnCount(oursList));
  for (int column = 0; column < ListViewColumnCount(oursList); ++column) {
    EXPECT_EQ(ListViewColumn(plainList, column).caption, ListViewColumn(oursList, column).caption);
    EXPECT_EQ(ListViewColumn(plainList, column).width, ListViewColumn(oursList, column).width);
  }
  ASSERT_EQ(ListViewRowCount(plainList), 4);
  ASSERT_EQ(ListViewRowCount(oursList), 4);
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(ListViewCell(plainList, row, 0), ListViewCell(oursList, row, 0));
    // The console shows the box's answer here soon after; the floor keeps the first state.
    EXPECT_EQ(ListViewCell(plainList, row, 1), L"Disable");
  }

  ASSERT_EQ(ComboItemCount(Control(plain, ComboBox1)), ComboItemCount(Control(ours, ComboBox1)));
  for (int item = 0; item < ComboItemCount(Control(ours, ComboBox1)); ++item) {
    EXPECT_EQ(ComboItemText(Control(plain, ComboBox1), item), ComboItemText(Control(ours, ComboBox1), item));
  }
  EXPECT_EQ(ComboSelection(Control(plain, ComboBox1)), ComboSelection(Control(ours, ComboBox1)));
  for (int id = CheckBoxSHOWPHONENUMBER; id <= RadioButton8; ++id) {
    if (id == GroupBox2) continue;
    EXPECT_EQ(IsChecked(Control(plain, id)), IsChecked(Control(ours, id))) << "control " << id;
  }
}

}  // namespace
}  // namespace qv590::e2e
