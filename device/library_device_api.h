#pragma once
// DeviceApi bound to the functions imported from QV590Device.dll.
#include "device/device_api.h"

namespace qv590 {

class LibraryDeviceApi final : public DeviceApi {
 public:
#define QV590_LIBRARY_DEVICE_FUNCTION(name, kind, bytes, travels, parameters, arguments) int name parameters override;
  QV590_DEVICE_OPERATIONS(QV590_LIBRARY_DEVICE_FUNCTION)
#undef QV590_LIBRARY_DEVICE_FUNCTION
};

}  // namespace qv590
