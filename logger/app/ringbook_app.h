#pragma once
// CRingbookApp: Ringbook's program entry. Registers the common controls, then runs the dialog; the
// program ends when the dialog does.
#include "win32_api.h"

namespace ringbook {

class CRingbookApp {
 public:
  int Run(HINSTANCE instance);
};

}  // namespace ringbook
