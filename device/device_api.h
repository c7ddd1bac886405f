#pragma once
// The device library as the portable code sees it: one function per operation of the library's list
// (device_operations.h), with the library's own signature. The Windows build binds it to QV590Device.dll
// (LibraryDeviceApi), our library's session implements it (box::DeviceSession), and the stand-ins of tests,
// fuzz targets and benchmarks derive from NullDeviceApi.
#include "device/device_operations.h"
#include "device/device_types.h"

namespace qv590 {

class DeviceApi {
 public:
  virtual ~DeviceApi() = default;

#define QV590_DEVICE_API_FUNCTION(name, kind, bytes, travels, parameters, arguments) virtual int name parameters = 0;
  QV590_DEVICE_OPERATIONS(QV590_DEVICE_API_FUNCTION)
#undef QV590_DEVICE_API_FUNCTION
};

}  // namespace qv590
