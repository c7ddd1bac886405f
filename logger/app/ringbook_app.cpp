#include "logger/app/ringbook_app.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "device/library_device_api.h"
#include "logger/app/history_export_command.h"
#include "logger/app/history_setup.h"
#include "logger/app/ringbook_dialog.h"
#include "logger/app/single_instance.h"
#include "logger/app/win32_logger_platform.h"

namespace qv590::logger {
namespace {

// The command line's arguments after the program's name.
std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  LPWSTR* const words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(words[i]);
  LocalFree(words);
  return arguments;
}

}  // namespace

int CRingbookApp::Run(HINSTANCE instance) {
  Win32LoggerPlatform platform;
  const history::StartRequest request = history::ParseStartArguments(Arguments());
  // An export, or a command that is not one, ends here: no device, no window, the running Ringbook left alone.
  if (request.command == history::StartCommand::Export || request.command == history::StartCommand::Bad)
    return RunHistoryExport(platform, request);
  const bool showHistory = request.command == history::StartCommand::History;
  SingleInstance single;
  if (!single.Claim()) {
    if (showHistory && ReadHistorySetup(platform))
      single.ShowRunningHistory();
    else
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
  CRingbookDlg dialog(device, platform);
  dialog.MarkAs(single.MarkName());
  if (showHistory) dialog.ShowHistoryAtStart();
  dialog.DoModal(instance);
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

}  // namespace qv590::logger
