#pragma once
// Window: a window bound to a C++ object. One static procedure finds the object and forwards every message to
// its OnMessage; notifications of the controls attached to it go to those controls' handlers instead, so the
// window holds no switch on control ids. No exception leaves the procedure: it is traced and the message gets
// its default handling. Dialog (dialog.h) is a Window too, and so are hidden helper windows.
#include <windows.h>

namespace qv590::win32 {

class Control;

struct TopLevelPlace {
  int left, top, width, height;  // outer size, screen pixels
};

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return handle_; }

  // Binds control to this window's child with the given id, once: from then on the child's notifications
  // (WM_COMMAND, WM_NOTIFY) reach the control's handlers. The control must live as long as the window.
  void Attach(Control& control, int id);

 protected:
  Window() = default;
  virtual ~Window();

  // Registers the class on first use (button-face background, arrow cursor) and creates the window. A hidden
  // helper window passes WS_POPUP and an empty place: a top-level window hears broadcasts, a message-only one
  // does not.
  bool CreateTopLevel(HINSTANCE instance, const wchar_t* className, const wchar_t* caption, DWORD style,
                      const TopLevelPlace& place);
  // Takes over an existing window (a dialog the dialog manager made): its own procedure becomes the default
  // one, called for every message OnMessage leaves unhandled.
  void Subclass(HWND window);

  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  LRESULT DefaultProcedure(UINT message, WPARAM wParam, LPARAM lParam);

  // Everything a message goes through once the window is bound: routing to an attached control, OnMessage,
  // and the trace of an exception.
  LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Bind(HWND window);
  // The attached control a WM_COMMAND or WM_NOTIFY comes from, or null.
  Control* NotifyingControl(UINT message, LPARAM lParam) const;

  HWND handle_ = nullptr;
  WNDPROC defaultProcedure_ = nullptr;  // a subclassed window's own procedure; null: DefWindowProc
  Control* controls_ = nullptr;         // the attached controls, linked through Control::next_
};

}  // namespace qv590::win32
