#pragma once
// Form1, the console's one window: the line list and the command controls, wired to the console's logic. Its
// handlers carry the form's names and forward to the logic's methods, which are named for what they do.
#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/app/form1_controls.h"
#include "console/console_commands.h"
#include "console/console_view.h"
#include "console/line_monitor.h"
#include "device/device_api.h"
#include "win32/controls.h"
#include "win32/font.h"
#include "win32/list_view.h"
#include "win32/window.h"

namespace qv590::console {

// Posted to itself: write the table's changed cells to the list view.
inline constexpr UINT kShowCellsMessage = WM_APP + 1;

class TForm1 final : public win32::Window, public ConsoleView {
 public:
  TForm1(HINSTANCE instance, DeviceApi& device);
  ~TForm1() override;

  // Creates the window and runs FormCreate. False when the program must end: the window is closed already.
  bool Create();

  // ConsoleView
  std::optional<std::string> FieldText(EditField field) const override;
  void SetFieldText(EditField field, std::string_view text) override;
  bool ShowPhoneNumberChecked() const override;
  void ShowInvalidIntegerMessage(EditField field) override;
  void ShowMessage(std::string_view text) override;
  void AddLineChoice(std::string_view name) override;
  void SelectLineChoice(int item) override;
  void ShowLineTable() override;
  void SelectLedChoice(int mode) override;
  void SetSwitch(Switch which, bool on) override;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCreate();
  LRESULT OnDeviceMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowCells();
  LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetFocus();
  LRESULT OnDestroy();

  void AttachControls();
  void ShowChangedCells(bool intoNewRows = false);

  // The form's handlers.
  bool FormCreate();
  void FormClose();
  void ComboBox1Change();
  void RadioButtonClick(std::size_t choice);  // RadioButton1Click, RadioButton16Click, ...: kLedChoices[choice]
  void BtnLineBusyClick();
  void BtnLineFreeClick();
  void btnREADClick();
  void btnSetClick();
  void BitBtn2Click();
  void CheckBoxSHOWNUMBERClick();
  void Button3Click();

  HINSTANCE instance_;
  DeviceApi& device_;
  win32::Font font_;
  LineMonitor monitor_;
  ConsoleCommands commands_;

  // The controls the form works with, attached once its window exists. The LED choices in kLedChoices' order,
  // the text boxes in EditField's.
  win32::ListView listView1_;
  win32::ComboBox comboBox1_;
  win32::Button btnLineBusy_, btnLineFree_, btnREAD_, btnSet_, bitBtn2_, button3_;
  win32::CheckBox checkBoxSHOWPHONENUMBER_, checkBoxSHOWNUMBER_;
  std::array<win32::RadioButton, kLedChoices.size()> ledChoices_;
  std::array<win32::Edit, kEditFieldCount> fields_;

  HWND focusedControl_ = nullptr;  // given back the focus when the window is activated again
  bool deviceFreed_ = false;
  bool showCellsQueued_ = false;  // a kShowCellsMessage waits in the queue behind the events before it
};

}  // namespace qv590::console
