/*
 * Calls a NullDeviceApi and checks its two kinds of answer: reads return 0 and leave empty text or
 * zeroed parameters, while start-up, shut-down and commands return 1. Output buffers hold other
 * values beforehand, so a read that wrote nothing would fail the test. Each test builds its own
 * device, and the read tests never call InitDevice, so reads must work without a start-up.
 */
#include "device/null_device_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qv590 {
namespace {

// Each read is handed a buffer full of old bytes: it must leave empty text there and answer 0.
struct TextRead {
  const char* name;
  std::size_t size;
  // Hides the different argument lists, so one loop can run the reads; the line numbers and null
  // arguments are fixed in each lambda.
  std::function<int(DeviceApi&, char*)> read;
};

TEST(NullDeviceApi, EveryReadLeavesEmptyTextAndAnswersZero) {
  // GetCallerID gets null for its second and third buffers here, so it must accept a caller that
  // wants the number alone.
  const TextRead reads[] = {
      {"GetCallerID", kLongTextBufferSize,
       [](DeviceApi& device, char* buffer) { return device.GetCallerID(0, buffer, nullptr, nullptr); }},
      {"GetDialDigit", kLongTextBufferSize,
       [](DeviceApi& device, char* buffer) { return device.GetDialDigit(1, buffer); }},
      {"GetCollateralDialDigit", kLongTextBufferSize,
       [](DeviceApi& device, char* buffer) { return device.GetCollateralDialDigit(2, buffer); }},
      {"GetCPUVersion", kShortTextBufferSize,
       [](DeviceApi& device, char* buffer) { return device.GetCPUVersion(3, buffer); }},
      {"GetCPUID", kShortTextBufferSize, [](DeviceApi& device, char* buffer) { return device.GetCPUID(0, buffer); }},
  };
  NullDeviceApi device;
  for (const TextRead& read : reads) {
    std::vector<char> buffer(read.size, 'x');  // exactly the promised size: a write past it would show
    EXPECT_EQ(read.read(device, buffer.data()), 0) << read.name;
    EXPECT_EQ(buffer[0], '\0') << read.name;
  }
}

TEST(NullDeviceApi, CallerIdClearsEveryBufferItIsGiven) {
  NullDeviceApi device;
  char number[kLongTextBufferSize] = "555", second[kLongTextBufferSize] = "2", third[kLongTextBufferSize] = "3";
  EXPECT_EQ(device.GetCallerID(1, number, second, third), 0);
  // Joining the three texts checks them together: if only second were left alone, the result would
  // be "2" instead of empty text.
  EXPECT_EQ(std::string(number) + second + third, "");
}

TEST(NullDeviceApi, ParametersAreZeroAndRingIndexIsZero) {
  NullDeviceApi device;
  // Six non-zero values, so a field that GetParameter skipped would still differ from zero in the
  // comparison.
  DeviceParameters parameters{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(device.GetParameter(0, &parameters), 0);
  const DeviceParameters zero{};
  EXPECT_EQ(std::memcmp(&parameters, &zero, sizeof zero), 0);
  EXPECT_EQ(device.GetRingIndex(2), 0);
}

TEST(NullDeviceApi, StartUpShutDownAndEveryCommandSucceed) {
  NullDeviceApi device;
  DeviceParameters parameters{};
  // Braced initialisers run left to right, so InitDevice is the first call and FreeDevice the
  // last.
  const int results[] = {device.InitDevice(nullptr),
                         device.GetDevice(),
                         device.ReadParameter(0),
                         device.SetParameter(0, &parameters),
                         device.SetLED(1, 3),
                         device.SetBusy(2, 0),
                         device.ShowCollateralPhoneDialed(1),
                         device.SetDialOutStartTalkingTime(10),
                         device.SetRingOffTime(6),
                         device.FreeDevice()};
  for (const int result : results) EXPECT_EQ(result, 1);
}

TEST(NullDeviceApi, ACommandLeavesWhatTheCallerHandsItAlone) {
  NullDeviceApi device;
  DeviceParameters parameters{10, 20, 30, 40, 50, 60};
  // This copy is taken before the call, so the comparison can show a change to any byte.
  const DeviceParameters given = parameters;
  EXPECT_EQ(device.SetParameter(1, &parameters), 1);
  EXPECT_EQ(std::memcmp(&parameters, &given, sizeof given), 0) << "SetParameter only reads its parameters";
  EXPECT_EQ(device.SetParameter(1, nullptr), 1);
  EXPECT_EQ(device.GetParameter(1, nullptr), 0) << "a read with no buffer writes nothing";
}

}  // namespace
}  // namespace qv590
