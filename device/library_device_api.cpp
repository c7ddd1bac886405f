#include "device/library_device_api.h"

#include "device/device_library.h"

namespace qv590 {

int LibraryDeviceApi::InitDevice(void* window) { return QV590_InitDevice(static_cast<HWND>(window)); }
int LibraryDeviceApi::GetDevice() { return QV590_GetDevice(); }
int LibraryDeviceApi::FreeDevice() { return QV590_FreeDevice(); }
int LibraryDeviceApi::GetCallerID(int line, char* number, char* second, char* third) {
  return QV590_GetCallerID(line, number, second, third);
}
int LibraryDeviceApi::GetDialDigit(int line, char* buffer) { return QV590_GetDialDigit(line, buffer); }
int LibraryDeviceApi::GetCollateralDialDigit(int line, char* buffer) {
  return QV590_GetCollateralDialDigit(line, buffer);
}
int LibraryDeviceApi::GetRingIndex(int line) { return QV590_GetRingIndex(line); }
int LibraryDeviceApi::GetCPUVersion(int line, char* buffer) { return QV590_GetCPUVersion(line, buffer); }
int LibraryDeviceApi::GetCPUID(int line, char* buffer) { return QV590_GetCPUID(line, buffer); }
int LibraryDeviceApi::ReadParameter(int line) { return QV590_ReadParameter(line); }
int LibraryDeviceApi::GetParameter(int line, DeviceParameters* parameters) {
  return QV590_GetParameter(line, parameters);
}
int LibraryDeviceApi::SetParameter(int line, DeviceParameters* parameters) {
  return QV590_SetParameter(line, parameters);
}
int LibraryDeviceApi::SetLED(int line, int mode) { return QV590_SetLED(line, mode); }
int LibraryDeviceApi::SetBusy(int line, int state) { return QV590_SetBusy(line, state); }
int LibraryDeviceApi::ShowCollateralPhoneDialed(int on) { return QV590_ShowCollateralPhoneDialed(on); }
int LibraryDeviceApi::SetDialOutStartTalkingTime(int seconds) { return QV590_SetDialOutStartTalkingTime(seconds); }
int LibraryDeviceApi::SetRingOffTime(int seconds) { return QV590_SetRingOffTime(seconds); }

}  // namespace qv590
