#pragma once
// A device that holds one caller-ID buffer per line, written into the caller's buffer byte for byte (so a
// test can leave it without a terminator), and records how GetCallerID was called.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "device/device_api.h"

namespace qv590::testing {

class FakeCallerIdDevice : public DeviceApi {
 public:
  struct CallerIdCall {
    int line;
    bool numberGiven, secondGiven, thirdGiven;
  };

  int InitDevice(void*) override { return 1; }
  int GetDevice() override { return 1; }
  int FreeDevice() override { return 1; }
  int GetCallerID(int line, char* number, char* second, char* third) override {
    callerIdCalls.push_back({line, number != nullptr, second != nullptr, third != nullptr});
    const std::string& bytes = numberBytes.at(static_cast<std::size_t>(line));
    std::copy_n(bytes.begin(), std::min(bytes.size(), kLongTextBufferSize), number);
    return bytes.empty() ? 0 : 1;
  }
  int GetDialDigit(int, char*) override { return 0; }
  int GetCollateralDialDigit(int, char*) override { return 0; }
  int GetRingIndex(int) override { return 0; }
  int GetCPUVersion(int, char*) override { return 0; }
  int GetCPUID(int, char*) override { return 0; }
  int ReadParameter(int) override { return 0; }
  int GetParameter(int, DeviceParameters*) override { return 0; }
  int SetParameter(int, DeviceParameters*) override { return 0; }
  int SetLED(int, int) override { return 0; }
  int SetBusy(int, int) override { return 0; }
  int ShowCollateralPhoneDialed(int) override { return 0; }
  int SetDialOutStartTalkingTime(int) override { return 0; }
  int SetRingOffTime(int) override { return 0; }

  std::array<std::string, kLineCount> numberBytes;
  std::vector<CallerIdCall> callerIdCalls;
};

}  // namespace qv590::testing
