// Events applied to the line table, against the floor of writing the same texts into a plain 4 x 9 array.
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "console/console_view.h"
#include "console/line_monitor.h"
#include "device/null_device_api.h"

namespace qv590::console {
namespace {

// A library that answers like a healthy box: short terminated texts, a caller ID held. Commands are the null
// device's (accepted, nothing done).
class BenchDevice final : public NullDeviceApi {
 public:
  int GetCallerID(int, char* number, char* second, char* third) override {
    Copy(number, "02081234567");
    if (second != nullptr) Copy(second, "0315");
    if (third != nullptr) Copy(third, "");
    return 1;
  }
  int GetDialDigit(int, char* buffer) override { return Copy(buffer, "9"); }
  int GetCollateralDialDigit(int, char* buffer) override { return Copy(buffer, "0800123"); }
  int GetRingIndex(int) override { return ++ringCount % 5; }  // the rings of a call, then the next call
  int GetCPUVersion(int, char* buffer) override { return Copy(buffer, "V3.12"); }
  int GetCPUID(int, char* buffer) override { return Copy(buffer, "A1B2C3D4"); }
  int GetParameter(int, DeviceParameters* parameters) override {
    *parameters = {30, 40, 50, 60, 700, 800};
    return 1;
  }

 private:
  int ringCount = 0;

  static int Copy(char* buffer, const char* text) {
    std::strcpy(buffer, text);
    return 1;
  }
};

class BenchView final : public ConsoleView {
 public:
  std::optional<std::string> FieldText(EditField field) const override {
    return fields[static_cast<std::size_t>(field)];
  }
  void SetFieldText(EditField field, std::string_view text) override {
    fields[static_cast<std::size_t>(field)].assign(text);
  }
  bool ShowPhoneNumberChecked() const override { return true; }
  void ShowInvalidIntegerMessage(EditField) override {}
  void ShowMessage(std::string_view) override {}
  void AddLineChoice(std::string_view) override {}
  void SelectLineChoice(int) override {}
  void ShowLineTable() override {}
  void SelectLedChoice(int) override {}
  void SetSwitch(Switch, bool) override {}

 private:
  std::array<std::string, 8> fields;
};

// The box coming up, then one answered call and one missed call on each line in turn; one parameter answer.
std::vector<DeviceEvent> RealisticMix() {
  std::vector<DeviceEvent> events;
  for (int line = 0; line < LineStatusTable::kRows; ++line) {
    events.push_back({line, EVT_USB_ENABLE, 0});
    events.push_back({line, EVT_DEVICE_ENABLE, 0});
    events.push_back({line, EVT_DEVICE_ID, 0});
    for (int ring = 0; ring < 3; ++ring) {
      events.push_back({line, EVT_LINE_STATE, LS_RING});
      events.push_back({line, EVT_LINE_STATE, LS_RING_OFF});
    }
    events.push_back({line, EVT_CALLER_ID, 0});
    events.push_back({line, EVT_LINE_STATE, LS_HOOK_OFF_PR_POS});
    events.push_back({line, EVT_DIAL_DIGIT, 0});
    events.push_back({line, EVT_COLLATERAL_DIGIT, 0});
    for (int second = 1; second <= 8; ++second) events.push_back({line, EVT_TALK_TIME, second * 15});
    events.push_back({line, EVT_LINE_STATE, LS_HOOK_ON_PR_POS});
    events.push_back({line, EVT_LINE_STATE, LS_RING});
    events.push_back({line, EVT_MISSED_CALL, 0});
  }
  events.push_back({0, EVT_PARAMETERS, 0});  // the user read a line's parameters once
  events.push_back({1, 15, 0});              // a code the console does not know
  return events;
}

struct CellWrite {
  int row, column;
  std::string text;
};

// Every cell each event writes, with the text it writes, taken from the real thing: a probe whose row holds a
// text no event writes shows which cells an event addresses (clearing an empty cell included); the real pass
// gives the texts.
std::vector<std::vector<CellWrite>> WritesOf(const std::vector<DeviceEvent>& events) {
  constexpr std::string_view kNeverWritten = "\x01";
  BenchDevice device;
  BenchView view;
  LineMonitor monitor(device, view);
  BenchDevice probeDevice;
  LineMonitor probe(probeDevice, view);
  std::vector<std::vector<CellWrite>> writes;
  for (const DeviceEvent& event : events) {
    monitor.OnDeviceMsg(event);
    for (int column = 1; column < LineStatusTable::kColumns; ++column) {
      probe.Table().SetCell(event.line, column, kNeverWritten);
    }
    probe.Table().TakeChangedCells();
    probe.OnDeviceMsg(event);
    std::vector<CellWrite>& eventWrites = writes.emplace_back();
    for (std::uint64_t addressed = probe.Table().TakeChangedCells(); addressed != 0; addressed &= addressed - 1) {
      const int bit = std::countr_zero(addressed);
      const int row = bit / LineStatusTable::kColumns;
      const int column = bit % LineStatusTable::kColumns;
      eventWrites.push_back({row, column, std::string(monitor.Table().Cell(row, column))});
    }
  }
  return writes;
}

void OnDeviceMsgRealisticMix(benchmark::State& state) {
  const std::vector<DeviceEvent> events = RealisticMix();
  BenchDevice device;
  BenchView view;
  LineMonitor monitor(device, view);
  for (auto _ : state) {
    for (const DeviceEvent& event : events) {
      monitor.OnDeviceMsg(event);
    }
    benchmark::DoNotOptimize(monitor.Table().TakeChangedCells());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
}
BENCHMARK(OnDeviceMsgRealisticMix);

// The floor: the same texts written straight into a plain array, nothing asked, nothing compared.
void PlainArrayFloor(benchmark::State& state) {
  const std::vector<DeviceEvent> events = RealisticMix();
  const std::vector<std::vector<CellWrite>> writes = WritesOf(events);
  std::array<std::array<std::string, LineStatusTable::kColumns>, LineStatusTable::kRows> cells;
  for (auto _ : state) {
    for (const std::vector<CellWrite>& eventWrites : writes) {
      for (const CellWrite& write : eventWrites) cells[write.row][write.column].assign(write.text);
    }
    benchmark::DoNotOptimize(cells.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
}
BENCHMARK(PlainArrayFloor);

}  // namespace
}  // namespace qv590::console

BENCHMARK_MAIN();
