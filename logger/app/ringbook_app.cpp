#include "ringbook_app.h"

#include <commctrl.h>

#include "device/library_device_api.h"
#include "ringbook_dialog.h"
#include "win32_logger_platform.h"

namespace ringbook {

int CRingbookApp::Run(HINSTANCE instance) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);

  qv590::LibraryDeviceApi device;
  Win32LoggerPlatform platform;
  CRingbookDlg dialog(device, platform);
  dialog.DoModal(instance);
  return 0;
}

}  // namespace ringbook
