#pragma once
// The 17 operations of QV590Device.dll over a DeviceLink, in portable form: exports.cpp only adds the window
// and the calling convention. Every call is recorded for the box's journal; the operations that need the box
// answer 0 while it is away (never reached, or lost until it is back).
#include <cstdint>
#include <memory>
#include <mutex>

#include "device/device_types.h"
#include "virtual_box/library/device_link.h"
#include "virtual_box/protocol/library_call.h"

namespace qv590::box {

class DeviceSession {
 public:
  // Opens the link for the window (its handle as a number, for the journal); 1 when a box answered.
  int InitDevice(std::uint64_t window, std::unique_ptr<EventSink> sink, const LinkSettings& settings);
  int GetDevice();
  int FreeDevice();
  int GetCallerID(int line, char* number, char* second, char* third);
  int GetDialDigit(int line, char* digits);
  int GetCollateralDialDigit(int line, char* digits);
  int GetRingIndex(int line);
  int GetCPUVersion(int line, char* version);
  int GetCPUID(int line, char* id);
  int ReadParameter(int line);
  int GetParameter(int line, DeviceParameters* parameters);
  int SetParameter(int line, const DeviceParameters* parameters);
  int SetLED(int line, int mode);
  int SetBusy(int line, int state);
  int ShowCollateralPhoneDialed(int on);
  int SetDialOutStartTalkingTime(int seconds);
  int SetRingOffTime(int seconds);
  // Ends the link without a call for the journal: an init that fails leaves nothing open.
  void Close();

 private:
  // Records the call; true when the box is there to act on it.
  bool Forward(const LibraryCall& call);
  // Forwards the call: 1 when the box is there and acts on its values.
  int Act(const LibraryCall& call);
  int ReadText(const LibraryCall& call, Field field, char* buffer, std::size_t size);
  void CloseLink();

  std::mutex mutex_;  // the programs call from one thread; tests may not
  std::unique_ptr<EventSink> sink_;
  std::unique_ptr<DeviceLink> link_;
};

}  // namespace qv590::box
