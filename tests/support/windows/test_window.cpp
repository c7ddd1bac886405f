#include "tests/support/windows/test_window.h"

namespace qv590::testing {

TestWindow::TestWindow(const Look& look) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &Procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = look.className;
  RegisterClassExW(&windowClass);  // fails harmlessly when already registered: every class has this procedure
  window_ = CreateWindowExW(look.exStyle, look.className, L"", look.style, 0, 0, look.width, look.height, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
  // Bound once created: the messages of creation go to DefWindowProc, as the derived object is not built yet.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TestWindow::~TestWindow() { Destroy(); }

void TestWindow::Destroy() {
  if (window_ == nullptr) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);  // the derived object may be gone already
  DestroyWindow(window_);
  window_ = nullptr;
}

LRESULT CALLBACK TestWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  LRESULT result = 0;
  if (self != nullptr && self->OnMessage(message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qv590::testing
