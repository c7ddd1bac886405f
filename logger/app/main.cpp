// Ringbook.exe: the caller logger.
#include "logger/app/windows_headers.h"

#include "logger/app/ringbook_app.h"
#include "win32/exception_trace.h"

// No exception may leave wWinMain: app is destroyed first, then the exception is traced and
// becomes exit code 1.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    qv590::logger::CRingbookApp app;
    return app.Run(instance);
  } catch (...) {
    qv590::win32::TraceCaughtException("Ringbook");
    return 1;
  }
}
