#pragma once
// The standard controls as small objects: attached once to their window (Window::Attach), they carry their
// event handlers (onClick, onTextChanged, onSelChange) and wrap the control's messages under the API's own
// names, passing text through as it comes.
#include <windows.h>

#include <string>

#include "win32/callback.h"

namespace qv590::win32 {

class Control {
 public:
  Control() = default;
  // A control reached by its handle only, not attached: no notification reaches it.
  explicit Control(HWND handle) : handle_(handle) {}
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  HWND Handle() const { return handle_; }

  BOOL EnableWindow(BOOL enable) const { return ::EnableWindow(handle_, enable); }
  BOOL SetWindowText(const wchar_t* text) const { return ::SetWindowTextW(handle_, text); }
  BOOL SetWindowText(const std::wstring& text) const { return ::SetWindowTextW(handle_, text.c_str()); }
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(handle_); }
  int GetWindowText(wchar_t* buffer, int size) const { return ::GetWindowTextW(handle_, buffer, size); }
  std::wstring GetWindowText() const;

 protected:
  ~Control() = default;

 private:
  friend class Window;
  // A notification from the control (WM_COMMAND's code); true when a handler took it.
  virtual bool OnCommand(int notification);
  // A WM_NOTIFY from the control; true, with the message's result, when a handler took it.
  virtual bool OnNotify(const NMHDR& header, LRESULT& result);

  HWND handle_ = nullptr;
  Control* next_ = nullptr;  // the next control attached to the same window
};

// A push button; BN_CLICKED calls onClick.
class Button : public Control {
 public:
  using Control::Control;
  Callback onClick;

 private:
  bool OnCommand(int notification) override;
};

// A check box or a radio button: a button with a check state (BST_CHECKED, BST_UNCHECKED).
class CheckableButton : public Button {
 public:
  using Button::Button;
  int GetCheck() const { return static_cast<int>(SendMessageW(Handle(), BM_GETCHECK, 0, 0)); }
  void SetCheck(int state) const {
    SendMessageW(Handle(), BM_SETCHECK, static_cast<WPARAM>(state), 0);
  }  // no BN_CLICKED
};

class CheckBox final : public CheckableButton {
 public:
  using CheckableButton::CheckableButton;
};

class RadioButton final : public CheckableButton {
 public:
  using CheckableButton::CheckableButton;
};

// A text box; EN_CHANGE (every change of its text, typed or set) calls onTextChanged.
class Edit final : public Control {
 public:
  using Control::Control;
  Callback onTextChanged;

 private:
  bool OnCommand(int notification) override;
};

// A drop-down list; picking a list item (CBN_SELCHANGE) calls onSelChange, typing into its text part
// (CBN_EDITCHANGE) calls onTextChanged.
class ComboBox final : public Control {
 public:
  using Control::Control;
  int AddString(const wchar_t* text) const {
    return static_cast<int>(SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  }
  int SetCurSel(int item) const {
    return static_cast<int>(SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(item), 0));
  }
  int GetCurSel() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)); }  // CB_ERR: none
  Callback onSelChange;
  Callback onTextChanged;

 private:
  bool OnCommand(int notification) override;
};

}  // namespace qv590::win32
