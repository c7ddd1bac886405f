#pragma once
// The controls of Form1: their identifiers, their table of places, and what the handlers need to know of them.
#include <windows.h>

#include <array>
#include <span>

#include "console/console_view.h"
#include "win32/control_table.h"
#include "win32/window.h"

namespace qv590::console {

// Identifiers start above IDOK/IDCANCEL: IsDialogMessage sends those for Enter and Esc.
enum ControlId : int {
  GroupBox3 = 100,
  ListView1,
  Label1,
  ComboBox1,
  BtnLineBusy,
  BtnLineFree,
  CheckBoxSHOWPHONENUMBER,
  CheckBoxSHOWNUMBER,
  GroupBox2,
  RadioButton1,
  RadioButton2,
  RadioButton16,
  RadioButton17,
  RadioButton10,
  RadioButton4,
  RadioButton14,
  RadioButton5,
  RadioButton6,
  RadioButton8,
  GroupBox1,
  Label2,
  IDC_EDIT1,
  IDC_EDIT2,
  Label3,
  IDC_EDIT3,
  IDC_EDIT4,
  Label4,
  IDC_EDIT5,
  Label8,
  Edit1,
  btnREAD,
  btnSet,
  Button1,
  Button2,
  Label5,
  IDC_EDIT6,
  Label7,
  BitBtn2,
  Label6,
  IDC_EDIT7,
  Button3,
};

// The form's place on the screen and its outer size; the performance floors open their windows the same.
inline constexpr win32::TopLevelPlace kForm1Place{227, 190, 823, 546};

// Every control of the form, in Tab order.
std::span<const win32::ControlSpec> Form1Controls();

// The last control the table creates: once it exists, the form is complete.
inline constexpr int kLastControl = Button3;

struct LedChoice {
  int control;
  int mode;
};
inline constexpr std::array<LedChoice, 10> kLedChoices = {{
    {RadioButton1, 1},
    {RadioButton2, 2},
    {RadioButton16, 3},
    {RadioButton17, 4},
    {RadioButton10, 5},
    {RadioButton4, 6},
    {RadioButton14, 7},
    {RadioButton5, 8},
    {RadioButton6, 9},
    {RadioButton8, 10},
}};

// The text box that shows each field of the console's logic, in EditField's order.
inline constexpr std::array<int, 8> kFieldControls = {IDC_EDIT1, IDC_EDIT2, IDC_EDIT3, IDC_EDIT4,
                                                      IDC_EDIT5, Edit1,     IDC_EDIT6, IDC_EDIT7};
inline constexpr std::size_t kEditFieldCount = kFieldControls.size();
static_assert(static_cast<std::size_t>(EditField::MissedCallWait) == kEditFieldCount - 1);

}  // namespace qv590::console
