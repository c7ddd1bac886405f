#pragma once
// A top-level window bound to a C++ object: one static procedure finds the object and forwards every message
// to its OnMessage. No exception leaves the procedure.
#include <windows.h>

namespace win32 {

struct TopLevelPlace {
  int left, top, width, height;  // outer size, screen pixels
};

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return handle_; }

 protected:
  Window() = default;
  virtual ~Window();

  // Registers the class on first use (button-face background, arrow cursor) and creates the window.
  bool CreateTopLevel(HINSTANCE instance, const wchar_t* className, const wchar_t* caption, DWORD style,
                      const TopLevelPlace& place);

  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  LRESULT DefaultProcedure(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND handle_ = nullptr;
};

}  // namespace win32
