#pragma once
// CRingbookApp: Ringbook's program entry. Registers the common controls, then runs the dialog; the
// program ends when the dialog does.
#include "logger/app/windows_headers.h"

namespace qv590::logger {

class CRingbookApp {
 public:
  int Run(HINSTANCE instance);
};

}  // namespace qv590::logger
