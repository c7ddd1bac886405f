#pragma once
// Applies the library's events to the line table and the parameter fields.
#include "console/console_view.h"
#include "console/line_status_table.h"
#include "device/device_api.h"
#include "device/device_event.h"

namespace qv590::console {

class LineMonitor {
 public:
  LineMonitor(DeviceApi& device, ConsoleView& view);
  LineMonitor(const LineMonitor&) = delete;
  LineMonitor& operator=(const LineMonitor&) = delete;

  // The console's one handler of the library's event message.
  void OnDeviceMsg(const DeviceEvent& event);

  const LineStatusTable& Table() const { return table_; }
  LineStatusTable& Table() { return table_; }

 private:
  void OnDeviceEnable(int line);
  void OnLineState(int line, int state);
  void OnHookOff(int line);
  void OnRing(int line);
  void OnCallerId(int line);
  void OnDialDigit(int line);
  void OnParameters(int line);
  void OnDeviceId(int line);
  void OnCollateralDigit(int line);
  void OnTalkTime(int line, int seconds);
  void OnUsbDisable(int line);
  void ClearCallProgress(int line);

  DeviceApi& device_;
  ConsoleView& view_;
  LineStatusTable table_;
};

}  // namespace qv590::console
