// Ringbook.exe: the caller logger.
#include "win32_api.h"

#include "ringbook_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    ringbook::CRingbookApp app;
    return app.Run(instance);
  } catch (...) {
    return 1;
  }
}
