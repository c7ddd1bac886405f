#pragma once
// A library stand-in for the console's tests: records every call as text and answers what the test sets. The
// record is of every operation, so each is overridden here.
// Text answers fill the whole caller buffer of the size the library promises (text, then NULs), so a buffer
// smaller than promised shows up under AddressSanitizer. A text as long as the buffer or longer fills it
// without a terminator, like a misbehaving library.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "device/null_device_api.h"

namespace qv590::testing {

class FakeDevice final : public NullDeviceApi {
 public:
  // Answers.
  std::string callerId, callerIdSecond, callerIdThird, dialDigits, collateralDigits, cpuVersion, cpuId;
  int callerIdResult = 0;
  int ringIndex = 0;
  DeviceParameters parameters{};
  int setParameterResult = 1;
  int initDeviceResult = 1;
  void* initWindow = nullptr;  // the window InitDevice was given
  bool writesTexts = true;     // false: a library that leaves every text buffer as it finds it

  // What was called, in order, e.g. "GetCallerID(2, 1 buffer)", "SetLED(0, 3)".
  std::vector<std::string> calls;

  int InitDevice(void* window) override {
    initWindow = window;
    return Record("InitDevice()", initDeviceResult);
  }
  int GetDevice() override { return Record("GetDevice()", 1); }
  int FreeDevice() override { return Record("FreeDevice()", 1); }
  int GetCallerID(int line, char* number, char* second, char* third) override {
    Fill(number, kLongTextBufferSize, callerId);
    if (second != nullptr) Fill(second, kLongTextBufferSize, callerIdSecond);
    if (third != nullptr) Fill(third, kLongTextBufferSize, callerIdThird);
    const bool both = second != nullptr && third != nullptr;
    const bool neither = second == nullptr && third == nullptr;
    const char* extras = both ? "3 buffers" : neither ? "1 buffer" : "mixed buffers";
    return Record("GetCallerID(" + std::to_string(line) + ", " + extras + ")", callerIdResult);
  }
  int GetDialDigit(int line, char* buffer) override {
    return Answer("GetDialDigit", line, buffer, kLongTextBufferSize, dialDigits);
  }
  int GetCollateralDialDigit(int line, char* buffer) override {
    return Answer("GetCollateralDialDigit", line, buffer, kLongTextBufferSize, collateralDigits);
  }
  int GetRingIndex(int line) override { return Record("GetRingIndex", line, ringIndex); }
  int GetCPUVersion(int line, char* buffer) override {
    return Answer("GetCPUVersion", line, buffer, kShortTextBufferSize, cpuVersion);
  }
  int GetCPUID(int line, char* buffer) override {
    return Answer("GetCPUID", line, buffer, kShortTextBufferSize, cpuId);
  }
  int ReadParameter(int line) override { return Record("ReadParameter", line, 1); }
  int GetParameter(int line, DeviceParameters* out) override {
    *out = parameters;
    return Record("GetParameter", line, 1);
  }
  int SetParameter(int line, DeviceParameters* in) override {
    parameters = *in;
    return Record("SetParameter(" + std::to_string(line) + ", {" + std::to_string(in->ringOn) + ", " +
                      std::to_string(in->ringOff) + ", " + std::to_string(in->hookOn) + ", " +
                      std::to_string(in->hookOff) + ", " + std::to_string(in->callerIdOverTime) + ", " +
                      std::to_string(in->noLineTime) + "})",
                  setParameterResult);
  }
  int SetLED(int line, int mode) override { return Record("SetLED", line, mode, 1); }
  int SetBusy(int line, int state) override { return Record("SetBusy", line, state, 1); }
  int ShowCollateralPhoneDialed(int on) override { return Record("ShowCollateralPhoneDialed", on, 1); }
  int SetDialOutStartTalkingTime(int seconds) override { return Record("SetDialOutStartTalkingTime", seconds, 1); }
  int SetRingOffTime(int seconds) override { return Record("SetRingOffTime", seconds, 1); }

 private:
  void Fill(char* buffer, std::size_t size, const std::string& text) const {
    if (!writesTexts) return;
    const std::size_t length = std::min(text.size(), size);
    std::memset(buffer, 0, size);
    std::memcpy(buffer, text.data(), length);
  }
  // A text read: the answer written into the caller's buffer, the call recorded, 1 returned.
  int Answer(const char* name, int line, char* buffer, std::size_t size, const std::string& text) {
    Fill(buffer, size, text);
    return Record(name, line, 1);
  }
  int Record(std::string call, int result) {
    calls.push_back(std::move(call));
    return result;
  }
  int Record(const char* name, int argument, int result) {
    return Record(std::string(name) + "(" + std::to_string(argument) + ")", result);
  }
  int Record(const char* name, int first, int second, int result) {
    return Record(std::string(name) + "(" + std::to_string(first) + ", " + std::to_string(second) + ")", result);
  }
};

}  // namespace qv590::testing
