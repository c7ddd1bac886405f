#include "console/app/Unit1.h"

#include <commctrl.h>

#include "console/app/line_list_columns.h"
#include "console/console_startup.h"
#include "console/integer_conversion.h"
#include "console/line_status_table.h"
#include "device/device_event.h"
#include "device/device_library.h"
#include "win32/control_table.h"
#include "win32/text.h"

namespace qv590::console {
namespace {

constexpr wchar_t kCaption[] = L"QV590Demo Version1.0.2.04(20100325)";
constexpr wchar_t kMessageCaption[] = L"QV590Demo";

}  // namespace

TForm1::TForm1(HINSTANCE instance, DeviceApi& device)
    : instance_(instance), device_(device), font_(L"Arial", 12), monitor_(device, *this), commands_(device, *this) {
  comboBox1_.onSelChange = [this] { ComboBox1Change(); };
  btnLineBusy_.onClick = [this] { BtnLineBusyClick(); };
  btnLineFree_.onClick = [this] { BtnLineFreeClick(); };
  btnREAD_.onClick = [this] { btnREADClick(); };
  btnSet_.onClick = [this] { btnSetClick(); };
  bitBtn2_.onClick = [this] { BitBtn2Click(); };
  checkBoxSHOWNUMBER_.onClick = [this] { CheckBoxSHOWNUMBERClick(); };
  button3_.onClick = [this] { Button3Click(); };
  for (std::size_t choice = 0; choice < kLedChoices.size(); ++choice) {
    ledChoices_[choice].onClick = [this, choice] { RadioButtonClick(choice); };
  }
}

// The window goes while every member it uses (font, device) is still whole, and its WM_DESTROY releases the
// library: however the message loop ended.
TForm1::~TForm1() {
  if (Handle() != nullptr) DestroyWindow(Handle());
}

bool TForm1::Create() {
  if (!CreateTopLevel(instance_, L"TForm1", kCaption, WS_OVERLAPPEDWINDOW, kForm1Place)) return false;
  if (FormCreate()) return true;
  DestroyWindow(Handle());
  return false;
}

LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return OnCreate();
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
  AttachControls();
  listView1_.SetExtendedListViewStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  for (int column = 0; column < LineStatusTable::kColumns; ++column) {
    listView1_.InsertColumn(column, kLineListColumns[column].caption, kLineListColumns[column].width);
  }
  return 0;
}

// Button1 and Button2 lie outside their frame, never seen: nothing is attached to them.
void TForm1::AttachControls() {
  Attach(listView1_, ListView1);
  Attach(comboBox1_, ComboBox1);
  Attach(btnLineBusy_, BtnLineBusy);
  Attach(btnLineFree_, BtnLineFree);
  Attach(checkBoxSHOWPHONENUMBER_, CheckBoxSHOWPHONENUMBER);
  Attach(checkBoxSHOWNUMBER_, CheckBoxSHOWNUMBER);
  for (std::size_t i = 0; i < kLedChoices.size(); ++i) Attach(ledChoices_[i], kLedChoices[i].control);
  for (std::size_t i = 0; i < kFieldControls.size(); ++i) Attach(fields_[i], kFieldControls[i]);
  Attach(btnREAD_, btnREAD);
  Attach(btnSet_, btnSet);
  Attach(bitBtn2_, BitBtn2);
  Attach(button3_, Button3);
}

bool TForm1::FormCreate() { return StartConsole(Handle(), device_, *this, commands_); }

// Picking a list item changes the line; typing into the text part selects no item and changes nothing.
void TForm1::ComboBox1Change() { commands_.SelectLine(comboBox1_.GetCurSel()); }

// Only a choice that is now selected is sent; ChooseLedMode sends nothing for the one selected already.
void TForm1::RadioButtonClick(std::size_t choice) {
  if (ledChoices_[choice].GetCheck() == BST_CHECKED) commands_.ChooseLedMode(kLedChoices[choice].mode);
}

void TForm1::BtnLineBusyClick() { commands_.SetLineBusy(); }
void TForm1::BtnLineFreeClick() { commands_.SetLineFree(); }
void TForm1::btnREADClick() { commands_.ReadParameters(); }
void TForm1::btnSetClick() { commands_.WriteParameters(); }
void TForm1::BitBtn2Click() { commands_.SetTimers(); }
void TForm1::CheckBoxSHOWNUMBERClick() {
  commands_.ShowCollateralDigits(checkBoxSHOWNUMBER_.GetCheck() == BST_CHECKED);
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

void TForm1::ShowChangedCells(bool intoNewRows) {
  const std::uint64_t changed = monitor_.Table().TakeChangedCells();
  for (int row = 0; row < LineStatusTable::kRows; ++row) {
    for (int column = 0; column < LineStatusTable::kColumns; ++column) {
      if ((changed & LineStatusTable::CellBit(row, column)) == 0) continue;
      const std::string_view text = monitor_.Table().Cell(row, column);
      // A row just inserted shows its first cell and nothing in the others: each write would only redraw it.
      if (intoNewRows && (column == kColumnLineId || text.empty())) continue;
      listView1_.SetItemText(row, column, win32::WidenAnsi(text).c_str());
    }
  }
}

std::optional<std::string> TForm1::FieldText(EditField field) const {
  return win32::NarrowAnsiExact(fields_[static_cast<std::size_t>(field)].GetWindowText());
}

void TForm1::SetFieldText(EditField field, std::string_view text) {
  fields_[static_cast<std::size_t>(field)].SetWindowText(win32::WidenAnsi(text));
}

bool TForm1::ShowPhoneNumberChecked() const { return checkBoxSHOWPHONENUMBER_.GetCheck() == BST_CHECKED; }

void TForm1::ShowInvalidIntegerMessage(EditField field) {
  const std::wstring typed = fields_[static_cast<std::size_t>(field)].GetWindowText();
  MessageBoxW(Handle(), InvalidIntegerMessage(typed).c_str(), kMessageCaption, MB_OK | MB_ICONSTOP);
}

void TForm1::ShowMessage(std::string_view text) {
  MessageBoxW(Handle(), win32::WidenAnsi(text).c_str(), kMessageCaption, MB_OK);
}

void TForm1::AddLineChoice(std::string_view name) { comboBox1_.AddString(win32::WidenAnsi(name).c_str()); }

void TForm1::SelectLineChoice(int item) { comboBox1_.SetCurSel(item); }

void TForm1::ShowLineTable() {
  for (int row = 0; row < LineStatusTable::kRows; ++row) {
    listView1_.InsertItem(row, win32::WidenAnsi(monitor_.Table().Cell(row, kColumnLineId)).c_str());
  }
  ShowChangedCells(true);
}

// Setting a check sends no BN_CLICKED: the choice is shown, not sent.
void TForm1::SelectLedChoice(int mode) {
  for (std::size_t i = 0; i < kLedChoices.size(); ++i) {
    if (kLedChoices[i].mode == mode) ledChoices_[i].SetCheck(BST_CHECKED);
  }
}

void TForm1::SetSwitch(Switch which, bool on) {
  const win32::CheckBox& box = which == Switch::DialNumber ? checkBoxSHOWPHONENUMBER_ : checkBoxSHOWNUMBER_;
  box.SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace qv590::console
