#include "logger/app/ringbook_app.h"

#include <commctrl.h>
#include <objbase.h>

#include "device/library_device_api.h"
#include "logger/app/ringbook_dialog.h"
#include "logger/app/single_instance.h"
#include "logger/app/win32_logger_platform.h"

namespace qv590::logger {

int CRingbookApp::Run(HINSTANCE instance) {
  SingleInstance single;
  if (!single.Claim()) {
    single.ShowRunning();
    return 0;
  }
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
  // The shell's "open" may hand the address to handlers that need COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  qv590::LibraryDeviceApi device;
  Win32LoggerPlatform platform;
  CRingbookDlg dialog(device, platform);
  dialog.MarkAs(single.MarkName());
  dialog.DoModal(instance);
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

}  // namespace qv590::logger
