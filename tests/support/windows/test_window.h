#pragma once
// A bare window that a test creates on its own thread: one window procedure for every such helper window, which
// hands each message to the object's OnMessage once the window is bound to it.
#include <windows.h>

namespace qv590::testing {

class TestWindow {
 public:
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND Handle() const { return window_; }
  // Destroys the window now; the destructor does it otherwise.
  void Destroy();

 protected:
  struct Look {
    const wchar_t* className;
    DWORD exStyle;
    DWORD style;
    int width;
    int height;
  };
  explicit TestWindow(const Look& look);
  virtual ~TestWindow();
  // Handles message and stores its result; false leaves it to DefWindowProc.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
};

}  // namespace qv590::testing
