#pragma once
// Binary interface of QV590Device.dll, the box maker's library, shared by our stand-in: the operations of
// device_operations.h as undecorated __stdcall exports, every argument and result 32-bit on the PE32 build.
#include <windows.h>

#include "device/device_event.h"
#include "device/device_operations.h"
#include "device/device_types.h"

#define QV590_CALL __stdcall

extern "C" {
#define QV590_LIBRARY_FUNCTION(name, kind, bytes, travels, parameters, arguments) \
  int QV590_CALL QV590_##name parameters;
QV590_DEVICE_OPERATIONS(QV590_LIBRARY_FUNCTION)
#undef QV590_LIBRARY_FUNCTION
}

static_assert(qv590::WM_DEVICE_EVENT == WM_USER + 180, "the library's event message");
