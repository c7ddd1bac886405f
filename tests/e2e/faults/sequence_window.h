#pragma once
// A bare window registered with the device library that counts the WM_DEVICE_EVENT messages of one code and
// checks that their data runs 0, 1, 2, ... with nothing missing, doubled or out of order.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace faults_e2e {

struct SequenceBreak {
  std::int64_t expected;
  std::int32_t received;
};

class SequenceWindow {
 public:
  explicit SequenceWindow(int code);
  ~SequenceWindow();
  SequenceWindow(const SequenceWindow&) = delete;
  SequenceWindow& operator=(const SequenceWindow&) = delete;

  HWND Handle() const { return window_; }
  std::int64_t Count() const { return count_; }
  std::int64_t OtherEvents() const { return otherEvents_; }
  // The first event whose data was not the next number, if any.
  const std::optional<SequenceBreak>& FirstBreak() const { return firstBreak_; }
  // Handles this thread's messages until count events arrived or the limit passes; true if they did.
  bool PumpUntilCount(std::int64_t count, std::chrono::milliseconds limit);
  // Handles whatever is still queued, for a while, so that late extra events would be counted too.
  void PumpFor(std::chrono::milliseconds duration);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnDeviceEvent(WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  int code_;
  std::int64_t count_ = 0;
  std::int64_t otherEvents_ = 0;
  std::optional<SequenceBreak> firstBreak_;
};

}  // namespace faults_e2e
