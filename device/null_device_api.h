#pragma once
// A DeviceApi that does nothing and answers as a box with nothing to tell: the start-up and shut-down calls
// and every command succeed (1), every read leaves empty text in each buffer it is given, zero parameters and
// answers 0. Stand-ins for tests, fuzz targets and benchmarks derive from it and override only what they need.
#include "device/device_api.h"

namespace qv590 {
namespace null_device {

// Empty text: only the first byte is written, so any buffer the caller may hand over is large enough.
inline void Clear(char* buffer) {
  if (buffer != nullptr) buffer[0] = '\0';
}
inline void Clear(DeviceParameters* parameters) {
  if (parameters != nullptr) *parameters = {};
}
inline void Clear(int) {}

template <typename... Arguments>
int Command(Arguments...) {
  return 1;
}
template <typename... Arguments>
int Read(Arguments... arguments) {
  (Clear(arguments), ...);
  return 0;
}

}  // namespace null_device

class NullDeviceApi : public DeviceApi {
 public:
#define QV590_NULL_DEVICE_FUNCTION(name, kind, bytes, travels, parameters, arguments) \
  int name parameters override { return null_device::kind arguments; }
  QV590_DEVICE_OPERATIONS(QV590_NULL_DEVICE_FUNCTION)
#undef QV590_NULL_DEVICE_FUNCTION
};

}  // namespace qv590
