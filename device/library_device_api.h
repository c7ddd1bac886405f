#pragma once
// DeviceApi bound to the functions imported from QV590Device.dll.
#include "device/device_api.h"

namespace qv590 {

class LibraryDeviceApi final : public DeviceApi {
 public:
  int InitDevice(void* window) override;
  int GetDevice() override;
  int FreeDevice() override;
  int GetCallerID(int line, char* number, char* second, char* third) override;
  int GetDialDigit(int line, char* buffer) override;
  int GetCollateralDialDigit(int line, char* buffer) override;
  int GetRingIndex(int line) override;
  int GetCPUVersion(int line, char* buffer) override;
  int GetCPUID(int line, char* buffer) override;
  int ReadParameter(int line) override;
  int GetParameter(int line, DeviceParameters* parameters) override;
  int SetParameter(int line, DeviceParameters* parameters) override;
  int SetLED(int line, int mode) override;
  int SetBusy(int line, int state) override;
  int ShowCollateralPhoneDialed(int on) override;
  int SetDialOutStartTalkingTime(int seconds) override;
  int SetRingOffTime(int seconds) override;
};

}  // namespace qv590
