#pragma once
// The device library as the portable code sees it. The Windows build binds it to QV590Device.dll
// (LibraryDeviceApi); tests bind it to fakes. Signatures mirror the library's operations one to one.
#include "device/device_types.h"

namespace qv590 {

class DeviceApi {
 public:
  virtual ~DeviceApi() = default;

  virtual int InitDevice(void* window) = 0;
  virtual int GetDevice() = 0;
  virtual int FreeDevice() = 0;
  // second and third are both buffers of kLongTextBufferSize or both null.
  virtual int GetCallerID(int line, char* number, char* second, char* third) = 0;
  virtual int GetDialDigit(int line, char* buffer) = 0;            // kLongTextBufferSize
  virtual int GetCollateralDialDigit(int line, char* buffer) = 0;  // kLongTextBufferSize
  virtual int GetRingIndex(int line) = 0;
  virtual int GetCPUVersion(int line, char* buffer) = 0;  // kShortTextBufferSize
  virtual int GetCPUID(int line, char* buffer) = 0;       // kShortTextBufferSize
  virtual int ReadParameter(int line) = 0;
  virtual int GetParameter(int line, DeviceParameters* parameters) = 0;
  virtual int SetParameter(int line, DeviceParameters* parameters) = 0;
  virtual int SetLED(int line, int mode) = 0;
  virtual int SetBusy(int line, int state) = 0;  // 0 = busy, 1 = free
  virtual int ShowCollateralPhoneDialed(int on) = 0;
  virtual int SetDialOutStartTalkingTime(int seconds) = 0;
  virtual int SetRingOffTime(int seconds) = 0;
};

}  // namespace qv590
