#pragma once
// Binary interface of QV590Device.dll, the box maker's library, shared by our stand-in.
// Undecorated export names, __stdcall, every argument and result 32-bit on the PE32 build.
#include <windows.h>

#include "device/device_types.h"

#define QV590_CALL __stdcall

extern "C" {
int QV590_CALL QV590_InitDevice(HWND window);  // registers window for WM_DEVICE_EVENT; nonzero = success
int QV590_CALL QV590_GetDevice();
int QV590_CALL QV590_FreeDevice();
int QV590_CALL QV590_GetCallerID(int line, char* number, char* second, char* third);  // buffers: 128 bytes
int QV590_CALL QV590_GetDialDigit(int line, char* digits);                            // 128 bytes
int QV590_CALL QV590_GetCollateralDialDigit(int line, char* digits);                  // 128 bytes
int QV590_CALL QV590_GetRingIndex(int line);
int QV590_CALL QV590_GetCPUVersion(int line, char* version);  // 32 bytes
int QV590_CALL QV590_GetCPUID(int line, char* id);            // 32 bytes
int QV590_CALL QV590_ReadParameter(int line);                 // answer arrives as EVT_PARAMETERS
int QV590_CALL QV590_GetParameter(int line, DeviceParameters* parameters);
int QV590_CALL QV590_SetParameter(int line, DeviceParameters* parameters);  // 0 = refused
int QV590_CALL QV590_SetLED(int line, int mode);                            // mode 1-10
int QV590_CALL QV590_SetBusy(int line, int state);                          // 0 = busy, 1 = free
int QV590_CALL QV590_ShowCollateralPhoneDialed(int on);
int QV590_CALL QV590_SetDialOutStartTalkingTime(int seconds);
int QV590_CALL QV590_SetRingOffTime(int seconds);
}

// The library's event message, as a Windows message number.
inline constexpr UINT WM_DEVICE_EVENT = WM_USER + 180;
static_assert(WM_DEVICE_EVENT == 1204);
