/*
 * Ties a window's lifetime and messages to an object through the window's GWLP_USERDATA slot.
 * CreateTopLevel passes the object as the creation parameter and Procedure stores it at
 * WM_NCCREATE, while Subclass stores it directly in a window that already exists. From then on
 * Procedure reads the slot and hands messages to Receive, which tries the attached controls before
 * OnMessage. An empty slot means no object, so the message goes to DefWindowProcW.
 */
#include "win32/window.h"

#include "win32/controls.h"
#include "win32/exception_trace.h"

namespace qv590::win32 {
namespace {

bool RegisterOnce(HINSTANCE instance, const wchar_t* className, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // Registering a name twice for one module fails, so an existing class counts as success and
  // keeps the procedure it was registered with.
  if (GetClassInfoExW(instance, className, &existing)) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  // The system takes a color index plus one here, so that index 0 is not mistaken for a null
  // brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = className;
  return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

Window::~Window() {
  // The object is going away: the window must not call into it any more.
  if (handle_ == nullptr) return;
  // DestroyWindow sends its last messages before it returns, when the derived part holding
  // OnMessage is already gone; clearing the slot first keeps them away from it.
  SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
  if (defaultProcedure_ != nullptr)
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(defaultProcedure_));
  DestroyWindow(handle_);
}

void Window::Attach(Control& control, int id) {
  // Set before the duplicate check, so attaching again refreshes the handle, for example after the
  // child was recreated.
  control.handle_ = GetDlgItem(handle_, id);
  for (const Control* attached = controls_; attached != nullptr; attached = attached->next_) {
    if (attached == &control) return;  // linked already: linking again would make the list a loop
  }
  control.next_ = controls_;
  controls_ = &control;
}

bool Window::CreateTopLevel(HINSTANCE instance, const wchar_t* className, const wchar_t* caption, DWORD style,
                            const TopLevelPlace& place) {
  if (!RegisterOnce(instance, className, &Window::Procedure)) return false;
  return CreateWindowExW(0, className, caption, style, place.left, place.top, place.width, place.height, nullptr,
                         nullptr, instance, this) != nullptr;
}

void Window::Subclass(HWND window) {
  // Binding comes first, so the first message through the new procedure already finds the object.
  Bind(window);
  defaultProcedure_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Window::Procedure)));
}

void Window::Bind(HWND window) {
  handle_ = window;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT Window::DefaultProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
  if (defaultProcedure_ != nullptr) return CallWindowProcW(defaultProcedure_, handle_, message, wParam, lParam);
  return DefWindowProcW(handle_, message, wParam, lParam);
}

Control* Window::NotifyingControl(UINT message, LPARAM lParam) const {
  HWND from = nullptr;
  if (message == WM_COMMAND) from = reinterpret_cast<HWND>(lParam);  // null for menus and accelerators
  if (message == WM_NOTIFY) from = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
  if (from == nullptr) return nullptr;
  for (Control* control = controls_; control != nullptr; control = control->next_) {
    if (control->handle_ == from) return control;
  }
  return nullptr;
}

LRESULT Window::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
  // The system called us; nothing may unwind into it.
  try {
    if (Control* control = NotifyingControl(message, lParam)) {
      LRESULT result = 0;
      // The high word is the notification code: wParam 0x030003E9 gives 0x0300 from control id
      // 0x03E9. A handled WM_COMMAND returns 0.
      const bool handled = message == WM_COMMAND ? control->OnCommand(HIWORD(wParam))
                                                 : control->OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result);
      if (handled) return result;
    }
    return OnMessage(message, wParam, lParam);
  } catch (...) {
    TraceCaughtException("qv590: exception in a window procedure");
    return DefaultProcedure(message, wParam, lParam);
  }
}

LRESULT CALLBACK Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams)->Bind(window);
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE.
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = self->Receive(message, wParam, lParam);
  // This is the window's last message. Nulling handle_ makes the destructor skip a dead window,
  // and the object must still exist here after Receive.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
  }
  return result;
}

}  // namespace qv590::win32
