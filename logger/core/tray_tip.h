#pragma once
// The tip of Ringbook's tray icon: the program's name, then how the desk stands with the broker (when it has
// one), then "No box" while the device library has no box. Portable: the window hands it the device events and
// the broker's status, and shows Text().
#include <cstddef>
#include <string>

#include "device/device_event.h"
#include "device/device_types.h"

namespace qv590::logger {

// The most characters a tray icon's tip shows.
inline constexpr std::size_t kMaxTrayTipLength = 127;

class TrayTip {
 public:
  explicit TrayTip(std::wstring title) : title_(std::move(title)) {}

  const std::wstring& Title() const { return title_; }
  // The broker's line (empty for none).
  void SetBrokerLine(std::wstring line) { brokerLine_ = std::move(line); }
  // What QV590_InitDevice answered: nonzero when a box answered, and then every line is enabled.
  void SetInitResult(int result) { enabledLines_ = result != 0 ? kEveryLine : 0; }
  // A device event: 238 enables its line, 255 disables it. The library has a box while a line of the box is
  // enabled. Returns whether the text changed.
  bool OnDeviceEvent(const DeviceEvent& event);
  bool HasBox() const { return enabledLines_ != 0; }

  // At most kMaxTrayTipLength characters: a long broker line is cut so that "No box" is always shown whole.
  std::wstring Text() const;

 private:
  static constexpr unsigned kEveryLine = (1u << qv590::kLineCount) - 1;

  std::wstring title_;
  std::wstring brokerLine_;
  unsigned enabledLines_ = 0;  // one bit per line index 0-3
};

}  // namespace qv590::logger
