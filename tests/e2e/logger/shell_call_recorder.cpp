// Stands in for the handler of a test-only address scheme: the shell runs it as
//   shell_call_recorder.exe LOG_FILE "%1" %*
// that is, with the address (%1) and then the parameter text the program passed (%*). It appends every
// argument after LOG_FILE to LOG_FILE, one a line, as UTF-8, so a test sees both.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "base/utf8.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count < 2) return 2;
  std::string lines;
  for (int i = 2; i < count; ++i) lines += qv590::Utf8FromWide(arguments[i]) + "\n";
  const HANDLE log = CreateFileW(arguments[1], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  LocalFree(arguments);
  if (log == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(log, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
  CloseHandle(log);
  return 0;
}
