#pragma once
// The operations of QV590Device.dll, declared once. Every form of them is made from this list: the C interface
// of the library (device_library.h), the portable DeviceApi, NullDeviceApi and the binding LibraryDeviceApi,
// our library's exports and its session (virtual_box/library/), and the box's table of calls
// (virtual_box/protocol/library_call.h). Adding an operation touches this list and the box's handling of it.
//
// Each entry, in the order of the library's interface:
//   name        after "QV590_"
//   kind        Command: the null device answers 1 and touches nothing; Read: it answers 0 and leaves empty
//               text and zero parameters in every buffer it is given
//   bytes       its arguments on the 32-bit stack: the decoration of the exported __stdcall name
//               ("QV590_GetCallerID@16" in QV590Device.def)
//   travels     what of a call travels to the virtual box (box::Arguments)
//   parameters  and the arguments that pass them on, in parentheses; every result is an int
// What the library does:
//   InitDevice                registers the window (an HWND) for WM_DEVICE_EVENT; nonzero = success
//   GetCallerID               number, second and third: kLongTextBufferSize bytes each, second and third
//                             both buffers or both null
//   GetDialDigit, GetCollateralDialDigit   kLongTextBufferSize bytes
//   GetCPUVersion, GetCPUID   kShortTextBufferSize bytes
//   ReadParameter             the answer arrives as EVT_PARAMETERS
//   SetParameter              0 = refused
//   SetLED                    mode 1-10
//   SetBusy                   state 0 = busy, 1 = free
#include "device/device_types.h"

#define QV590_DEVICE_OPERATIONS(X)                                                                                   \
  X(InitDevice, Command, 4, Window, (void* window), (window))                                                        \
  X(GetDevice, Command, 0, None, (), ())                                                                             \
  X(FreeDevice, Command, 0, None, (), ())                                                                            \
  X(GetCallerID, Read, 16, Line, (int line, char* number, char* second, char* third), (line, number, second, third)) \
  X(GetDialDigit, Read, 8, Line, (int line, char* digits), (line, digits))                                           \
  X(GetCollateralDialDigit, Read, 8, Line, (int line, char* digits), (line, digits))                                 \
  X(GetRingIndex, Read, 4, Line, (int line), (line))                                                                 \
  X(GetCPUVersion, Read, 8, Line, (int line, char* version), (line, version))                                        \
  X(GetCPUID, Read, 8, Line, (int line, char* id), (line, id))                                                       \
  X(ReadParameter, Command, 4, Line, (int line), (line))                                                             \
  X(GetParameter, Read, 8, Line, (int line, DeviceParameters* parameters), (line, parameters))                       \
  X(SetParameter, Command, 8, LineParameters, (int line, DeviceParameters* parameters), (line, parameters))          \
  X(SetLED, Command, 8, LineValue, (int line, int mode), (line, mode))                                               \
  X(SetBusy, Command, 8, LineValue, (int line, int state), (line, state))                                            \
  X(ShowCollateralPhoneDialed, Command, 4, Value, (int on), (on))                                                    \
  X(SetDialOutStartTalkingTime, Command, 4, Value, (int seconds), (seconds))                                         \
  X(SetRingOffTime, Command, 4, Value, (int seconds), (seconds))

namespace qv590::device_operations {

// The bytes a __stdcall function with these parameters takes from the 32-bit stack: each rounded up to 4.
template <typename... Parameters>
constexpr int StackBytes(int (*)(Parameters...)) {
  return (0 + ... + static_cast<int>((sizeof(Parameters) + 3) / 4 * 4));
}

// Where pointers are 32-bit, each entry's bytes are those of its parameters.
#define QV590_CHECK_STACK_BYTES(name, kind, bytes, travels, parameters, arguments)                  \
  static_assert(sizeof(void*) != 4 || StackBytes(static_cast<int(*) parameters>(nullptr)) == bytes, \
                "the stack bytes of QV590_" #name);
QV590_DEVICE_OPERATIONS(QV590_CHECK_STACK_BYTES)
#undef QV590_CHECK_STACK_BYTES

}  // namespace qv590::device_operations
