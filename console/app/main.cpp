// QV590Demo: the line monitor console. One window; the program ends when it closes.
#include <windows.h>
#include <commctrl.h>

#include "console/app/Unit1.h"
#include "device/library_device_api.h"
#include "win32/exception_trace.h"
#include "win32/message_loop.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  try {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    qv590::LibraryDeviceApi device;
    qv590::console::TForm1 form1(instance, device);
    if (!form1.Create()) return 0;
    ShowWindow(form1.Handle(), showCommand);
    UpdateWindow(form1.Handle());
    // On every way out form1 goes before the library object: its window is destroyed, the library freed.
    return qv590::win32::RunMessageLoop(form1.Handle());
  } catch (...) {
    qv590::win32::TraceCaughtException("QV590Demo");
    return 1;
  }
}
