/*
 * Forwards each DeviceApi call to the imported library function of the same name and returns its
 * result unchanged.
 */
#include "device/library_device_api.h"

#include "device/device_library.h"

namespace qv590 {

#define QV590_LIBRARY_DEVICE_FUNCTION(name, kind, bytes, travels, parameters, arguments) \
  int LibraryDeviceApi::name parameters { return QV590_##name arguments; }
QV590_DEVICE_OPERATIONS(QV590_LIBRARY_DEVICE_FUNCTION)
#undef QV590_LIBRARY_DEVICE_FUNCTION

}  // namespace qv590
