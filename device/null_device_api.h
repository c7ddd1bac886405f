#pragma once
// A DeviceApi that does nothing and answers as a box with nothing to tell: the start-up and shut-down calls
// and every command succeed (1), every read leaves empty text in each buffer it is given, zero parameters and
// answers 0. Stand-ins for tests, fuzz targets and benchmarks derive from it and override only what they need.
#include <initializer_list>

#include "device/device_api.h"

namespace qv590 {

class NullDeviceApi : public DeviceApi {
 public:
  int InitDevice(void*) override { return 1; }
  int GetDevice() override { return 1; }
  int FreeDevice() override { return 1; }
  int GetCallerID(int, char* number, char* second, char* third) override {
    for (char* buffer : {number, second, third}) ClearText(buffer);
    return 0;
  }
  int GetDialDigit(int, char* buffer) override { return ClearText(buffer); }
  int GetCollateralDialDigit(int, char* buffer) override { return ClearText(buffer); }
  int GetRingIndex(int) override { return 0; }
  int GetCPUVersion(int, char* buffer) override { return ClearText(buffer); }
  int GetCPUID(int, char* buffer) override { return ClearText(buffer); }
  int ReadParameter(int) override { return 1; }
  int GetParameter(int, DeviceParameters* parameters) override {
    if (parameters != nullptr) *parameters = {};
    return 0;
  }
  int SetParameter(int, DeviceParameters*) override { return 1; }
  int SetLED(int, int) override { return 1; }
  int SetBusy(int, int) override { return 1; }
  int ShowCollateralPhoneDialed(int) override { return 1; }
  int SetDialOutStartTalkingTime(int) override { return 1; }
  int SetRingOffTime(int) override { return 1; }

 private:
  // Empty text: only the first byte is written, so any buffer the caller may hand over is large enough.
  static int ClearText(char* buffer) {
    if (buffer != nullptr) buffer[0] = '\0';
    return 0;
  }
};

}  // namespace qv590
