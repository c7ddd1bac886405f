#include "Unit1.h"

#include <commctrl.h>

#include <algorithm>

#include "console/app/form1_controls.h"
#include "console/integer_conversion.h"
#include "console/app/line_list_columns.h"
#include "console/console_startup.h"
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
  HWND list = Control(ListView1);
  win32::ListViewSetExtendedStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  for (int column = 0; column < LineStatusTable::kColumns; ++column) {
    win32::ListViewAddColumn(list, column, kLineListColumns[column].caption, kLineListColumns[column].width);
  }
  return 0;
}

bool TForm1::FormCreate() { return StartConsole(Handle(), device_, *this, commands_); }

LRESULT TForm1::OnCommand(int control, int notification) {
  if (control == ComboBox1) {
    // Picking a list item changes the line; typing into the text part selects no item and changes nothing.
    if (notification == CBN_SELCHANGE) ComboBox1Change();
    return 0;
  }
  if (notification != BN_CLICKED) return 0;
  switch (control) {
    case BtnLineBusy: BtnLineBusyClick(); break;
    case BtnLineFree: BtnLineFreeClick(); break;
    case btnREAD: btnREADClick(); break;
    case btnSet: btnSetClick(); break;
    case BitBtn2: BitBtn2Click(); break;
    case CheckBoxSHOWNUMBER: CheckBoxSHOWNUMBERClick(); break;
    case Button3: Button3Click(); break;
    default: RadioButtonClick(control); break;
  }
  return 0;
}

void TForm1::ComboBox1Change() { commands_.SelectLine(win32::ComboSelection(Control(ComboBox1))); }
void TForm1::BtnLineBusyClick() { commands_.SetLineBusy(); }
void TForm1::BtnLineFreeClick() { commands_.SetLineFree(); }
void TForm1::btnREADClick() { commands_.ReadParameters(); }
void TForm1::btnSetClick() { commands_.WriteParameters(); }
void TForm1::BitBtn2Click() { commands_.SetTimers(); }
void TForm1::CheckBoxSHOWNUMBERClick() {
  commands_.ShowCollateralDigits(win32::IsChecked(Control(CheckBoxSHOWNUMBER)));
}

void TForm1::RadioButtonClick(int control) {
  const auto choice = std::find_if(kLedChoices.begin(), kLedChoices.end(),
                                   [control](const LedChoice& led) { return led.control == control; });
  if (choice != kLedChoices.end() && win32::IsChecked(Control(control))) commands_.ChooseLedMode(choice->mode);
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
  HWND list = Control(ListView1);
  for (int row = 0; row < LineStatusTable::kRows; ++row) {
    for (int column = 0; column < LineStatusTable::kColumns; ++column) {
      if ((changed & LineStatusTable::CellBit(row, column)) == 0) continue;
      win32::ListViewSetCell(list, row, column, win32::WidenAnsi(monitor_.Table().Cell(row, column)));
    }
  }
}

std::optional<std::string> TForm1::FieldText(EditField field) const {
  return win32::NarrowAnsiExact(win32::GetText(Control(FieldControl(field))));
}

void TForm1::SetFieldText(EditField field, std::string_view text) {
  win32::SetText(Control(FieldControl(field)), win32::WidenAnsi(text));
}

bool TForm1::ShowPhoneNumberChecked() const { return win32::IsChecked(Control(CheckBoxSHOWPHONENUMBER)); }

void TForm1::ShowInvalidIntegerMessage(EditField field) {
  const std::wstring typed = win32::GetText(Control(FieldControl(field)));
  MessageBoxW(Handle(), InvalidIntegerMessage(typed).c_str(), kMessageCaption, MB_OK | MB_ICONSTOP);
}

void TForm1::ShowMessage(std::string_view text) {
  MessageBoxW(Handle(), win32::WidenAnsi(text).c_str(), kMessageCaption, MB_OK);
}

void TForm1::AddLineChoice(std::string_view name) { win32::ComboAddItem(Control(ComboBox1), win32::WidenAnsi(name)); }

void TForm1::SelectLineChoice(int item) { win32::ComboSelect(Control(ComboBox1), item); }

void TForm1::ShowLineTable() {
  for (int row = 0; row < LineStatusTable::kRows; ++row) {
    win32::ListViewAddRow(Control(ListView1), row, win32::WidenAnsi(monitor_.Table().Cell(row, kColumnLineId)));
  }
  ShowChangedCells();
}

void TForm1::SelectLedChoice(int mode) {
  const auto choice =
      std::find_if(kLedChoices.begin(), kLedChoices.end(), [mode](const LedChoice& led) { return led.mode == mode; });
  if (choice != kLedChoices.end()) win32::SetChecked(Control(choice->control), true);
}

void TForm1::SetSwitch(Switch which, bool on) {
  win32::SetChecked(Control(which == Switch::DialNumber ? CheckBoxSHOWPHONENUMBER : CheckBoxSHOWNUMBER), on);
}

}  // namespace qv590::console
