#include "Unit1.h"

#include <commctrl.h>

#include <algorithm>

#include "console/app/form1_controls.h"
#include "console/integer_conversion.h"
#include "console/line_status_table.h"
#include "device/device_event.h"
#include "device/device_library.h"
#include "win32/control_table.h"
#include "win32/controls.h"
#include "win32/list_view.h"
#include "win32/text.h"

namespace qv590::console {
namespace {

constexpr wchar_t kCaption[] = L"QV590Demo Version1.0.2.04(20100325)";
constexpr wchar_t kMessageCaption[] = L"QV590Demo";
constexpr win32::TopLevelPlace kPlace{227, 190, 823, 546};
constexpr int kLineCount = LineStatusTable::kRows;
constexpr int kOutgoingTalkingWaitSeconds = 3;
constexpr int kMissedCallWaitSeconds = 7;

// "Line1" .. "Line4". std::to_wstring would bring the C runtime's wide printf into the program.
std::wstring LineItemText(int line) { return L"Line" + win32::WidenAnsi(std::to_string(line + 1)); }

}  // namespace

TForm1::TForm1(HINSTANCE instance, DeviceApi& device)
    : instance_(instance), device_(device), font_(L"Arial", 12), monitor_(device, *this), commands_(device, *this) {}

// The window goes while every member it uses (font, device) is still whole, and its WM_DESTROY releases the
// library: however the message loop ended.
TForm1::~TForm1() {
  if (Handle() != nullptr) DestroyWindow(Handle());
}

bool TForm1::Create() {
  if (!CreateTopLevel(instance_, L"TForm1", kCaption, WS_OVERLAPPEDWINDOW, kPlace)) return false;
  if (FormCreate()) return true;
  DestroyWindow(Handle());
  return false;
}

LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return OnCreate();
    case WM_COMMAND: return OnCommand(LOWORD(wParam), HIWORD(wParam));
    case WM_DEVICE_EVENT: return OnDeviceMsg(wParam, lParam);
    case kShowCellsMessage: return OnShowCells();
    case WM_ACTIVATE: return OnActivate(wParam, lParam);
    case WM_SETFOCUS: return OnSetFocus();
    case WM_DESTROY: return OnDestroy();
    default: return DefaultProcedure(message, wParam, lParam);
  }
}

LRESULT TForm1::OnCreate() {
  if (!win32::CreateControls(Handle(), Form1Controls(), font_.Handle())) return -1;
  const win32::ListView list(Control(ListView1));
  list.SetExtendedListViewStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  for (int column = 0; column < LineStatusTable::kColumns; ++column) {
    const LineStatusColumn& entry = kLineStatusColumns[static_cast<size_t>(column)];
    list.InsertColumn(column, win32::WidenAnsi(entry.caption).c_str(), entry.width);
  }
  return 0;
}

// Start-up, in this order. Nothing reaches the library before its initialisation; the LED choice shown as
// selected is sent once the library is ready, so the box agrees with the screen.
bool TForm1::FormCreate() {
  const win32::ComboBox combo(Control(ComboBox1));
  for (int line = 0; line < kLineCount; ++line) combo.AddString(LineItemText(line).c_str());
  combo.SetCurSel(0);

  const win32::ListView list(Control(ListView1));
  for (int row = 0; row < kLineCount; ++row) {
    list.InsertItem(row, win32::WidenAnsi(monitor_.Table().Cell(row, kColumnLineId)).c_str());
  }
  ShowChangedCells();

  win32::RadioButton(Control(kLedOffControl)).SetCheck(BST_CHECKED);
  commands_.SetSelectedLedMode(kLedOffMode);

  commands_.ComboBox1Change(0);

  if (device_.InitDevice(Handle()) == 0) {
    ShowMessage("canot init device");
    return false;
  }
  device_.GetDevice();

  SetFieldText(EditField::OutgoingTalkingWait, std::to_string(kOutgoingTalkingWaitSeconds));
  SetFieldText(EditField::MissedCallWait, std::to_string(kMissedCallWaitSeconds));
  device_.SetDialOutStartTalkingTime(kOutgoingTalkingWaitSeconds);
  device_.SetRingOffTime(kMissedCallWaitSeconds);

  // Both are on already; setting them sends nothing to the library.
  win32::CheckBox(Control(CheckBoxSHOWPHONENUMBER)).SetCheck(BST_CHECKED);
  win32::CheckBox(Control(CheckBoxSHOWNUMBER)).SetCheck(BST_CHECKED);

  device_.SetLED(commands_.CurrentLine(), kLedOffMode);
  return true;
}

LRESULT TForm1::OnCommand(int control, int notification) {
  if (control == ComboBox1) {
    ComboBox1Change(notification);
    return 0;
  }
  if (notification != BN_CLICKED) return 0;
  switch (control) {
    case BtnLineBusy: commands_.BtnLineBusyClick(); break;
    case BtnLineFree: commands_.BtnLineFreeClick(); break;
    case btnREAD: commands_.btnREADClick(); break;
    case btnSet: commands_.btnSetClick(); break;
    case BitBtn2: commands_.BitBtn2Click(); break;
    case CheckBoxSHOWNUMBER: CheckBoxSHOWNUMBERClick(); break;
    case Button3: Button3Click(); break;
    default: RadioButtonClick(control); break;
  }
  return 0;
}

void TForm1::ComboBox1Change(int notification) {
  // Picking a list item changes the line; typing into the text part selects no item and changes nothing.
  if (notification == CBN_SELCHANGE) commands_.ComboBox1Change(win32::ComboBox(Control(ComboBox1)).GetCurSel());
  if (notification == CBN_EDITCHANGE) commands_.ComboBox1Change(-1);
}

void TForm1::RadioButtonClick(int control) {
  const auto choice = std::find_if(kLedChoices.begin(), kLedChoices.end(),
                                   [control](const LedChoice& led) { return led.control == control; });
  if (choice != kLedChoices.end() && win32::RadioButton(Control(control)).GetCheck() == BST_CHECKED) {
    commands_.LedChoiceClicked(choice->mode);
  }
}

void TForm1::CheckBoxSHOWNUMBERClick() {
  commands_.CheckBoxSHOWNUMBERClick(win32::CheckBox(Control(CheckBoxSHOWNUMBER)).GetCheck() == BST_CHECKED);
}

// Closing goes through the window's own close request, like the close box and the system menu.
void TForm1::Button3Click() { PostMessageW(Handle(), WM_CLOSE, 0, 0); }

// A burst of events goes into the table at once; the list view gets the changed cells once the events queued
// before them are applied, so it ends on the latest state without a write per event.
LRESULT TForm1::OnDeviceMsg(WPARAM wParam, LPARAM lParam) {
  monitor_.OnDeviceMsg(DecodeDeviceEvent(static_cast<std::uint64_t>(wParam), static_cast<std::int64_t>(lParam)));
  if (showCellsQueued_) return 0;
  showCellsQueued_ = PostMessageW(Handle(), kShowCellsMessage, 0, 0) != FALSE;
  if (!showCellsQueued_) ShowChangedCells();  // a full queue: show now rather than lose the last state
  return 0;
}

LRESULT TForm1::OnShowCells() {
  showCellsQueued_ = false;
  ShowChangedCells();
  return 0;
}

// Like a dialog: the focus leaves with the window and comes back to the same control.
LRESULT TForm1::OnActivate(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focused = GetFocus();
    if (focused != nullptr && IsChild(Handle(), focused)) focusedControl_ = focused;
  }
  return DefaultProcedure(WM_ACTIVATE, wParam, lParam);
}

// The window itself takes no keys: the focus goes on to its last control, or to the first in Tab order.
LRESULT TForm1::OnSetFocus() {
  const bool remembered = focusedControl_ != nullptr && IsChild(Handle(), focusedControl_);
  HWND control = remembered ? focusedControl_ : GetNextDlgTabItem(Handle(), nullptr, FALSE);
  if (control != nullptr) SetFocus(control);
  return 0;
}

// Every way the window closes ends here, once.
LRESULT TForm1::OnDestroy() {
  FormClose();
  PostQuitMessage(0);
  return 0;
}

void TForm1::FormClose() {
  if (deviceFreed_) return;
  deviceFreed_ = true;
  device_.FreeDevice();
}

void TForm1::ShowChangedCells() {
  const std::uint64_t changed = monitor_.Table().TakeChangedCells();
  const win32::ListView list(Control(ListView1));
  for (int row = 0; row < LineStatusTable::kRows; ++row) {
    for (int column = 0; column < LineStatusTable::kColumns; ++column) {
      if ((changed & LineStatusTable::CellBit(row, column)) == 0) continue;
      list.SetItemText(row, column, win32::WidenAnsi(monitor_.Table().Cell(row, column)).c_str());
    }
  }
}

std::optional<std::string> TForm1::FieldText(EditField field) const {
  return win32::NarrowAnsiExact(win32::Edit(Control(FieldControl(field))).GetWindowText());
}

void TForm1::SetFieldText(EditField field, std::string_view text) {
  win32::Edit(Control(FieldControl(field))).SetWindowText(win32::WidenAnsi(text));
}

bool TForm1::ShowPhoneNumberChecked() const {
  return win32::CheckBox(Control(CheckBoxSHOWPHONENUMBER)).GetCheck() == BST_CHECKED;
}

void TForm1::ShowInvalidIntegerMessage(EditField field) {
  const std::wstring typed = win32::Edit(Control(FieldControl(field))).GetWindowText();
  MessageBoxW(Handle(), InvalidIntegerMessage(typed).c_str(), kMessageCaption, MB_OK | MB_ICONSTOP);
}

void TForm1::ShowMessage(std::string_view text) {
  MessageBoxW(Handle(), win32::WidenAnsi(text).c_str(), kMessageCaption, MB_OK);
}

}  // namespace qv590::console
