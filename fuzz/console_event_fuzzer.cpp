// Arbitrary event sequences with arbitrary library answers, unterminated and over-long texts included.
// The table must stay four by nine with its "Line ID" column untouched; no read may leave a buffer.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console_view.h"
#include "console/line_monitor.h"
#include "device/null_device_api.h"
#include "fuzz/require.h"

namespace {

using qv590::DeviceEvent;
using qv590::console::LineStatusTable;

using qv590::testing::Require;

// Every answer comes from the fuzzer's data. Texts fill at most the size the library promises; a text of that
// size or longer arrives without a terminator. Every operation that names a line is counted, so that an event
// for a line outside 0-3 can be shown to make no call; the others are the null device's.
class FuzzedDevice final : public qv590::NullDeviceApi {
 public:
  explicit FuzzedDevice(FuzzedDataProvider& data) : data_(data) {}
  int calls = 0;

  int GetCallerID(int, char* number, char* second, char* third) override {
    Require((second == nullptr) == (third == nullptr));
    Text(number, qv590::kLongTextBufferSize);
    if (second != nullptr) Text(second, qv590::kLongTextBufferSize);
    if (third != nullptr) Text(third, qv590::kLongTextBufferSize);
    return Result();
  }
  int GetDialDigit(int, char* buffer) override { return Text(buffer, qv590::kLongTextBufferSize); }
  int GetCollateralDialDigit(int, char* buffer) override { return Text(buffer, qv590::kLongTextBufferSize); }
  int GetRingIndex(int) override { return Result(); }
  int GetCPUVersion(int, char* buffer) override { return Text(buffer, qv590::kShortTextBufferSize); }
  int GetCPUID(int, char* buffer) override { return Text(buffer, qv590::kShortTextBufferSize); }
  int ReadParameter(int) override { return Result(); }
  int GetParameter(int, DeviceParameters* parameters) override {
    // A library may leave the block as it is; otherwise it fills all six.
    if (data_.ConsumeBool()) {
      std::int32_t* fields[] = {&parameters->ringOn,  &parameters->ringOff,          &parameters->hookOn,
                                &parameters->hookOff, &parameters->callerIdOverTime, &parameters->noLineTime};
      for (std::int32_t* field : fields) *field = data_.ConsumeIntegral<std::int32_t>();
    }
    return Result();
  }
  int SetParameter(int, DeviceParameters*) override { return Result(); }
  int SetLED(int, int) override { return Result(); }
  int SetBusy(int, int) override { return Result(); }

 private:
  int Result() {
    ++calls;
    return data_.ConsumeBool() ? data_.ConsumeIntegralInRange(-1, 3) : data_.ConsumeIntegral<int>();
  }
  int Text(char* buffer, std::size_t size) {
    const std::string text = data_.ConsumeRandomLengthString(2 * size);
    std::memcpy(buffer, text.data(), std::min(text.size(), size));
    if (text.size() < size) buffer[text.size()] = '\0';  // bytes after the terminator stay as they were
    return Result();
  }
  FuzzedDataProvider& data_;
};

class FuzzedView final : public qv590::console::ConsoleView {
 public:
  explicit FuzzedView(FuzzedDataProvider& data) : data_(data) {}
  std::optional<std::string> FieldText(qv590::console::EditField field) const override { return fields_[Index(field)]; }
  void SetFieldText(qv590::console::EditField field, std::string_view text) override { fields_[Index(field)] = text; }
  bool ShowPhoneNumberChecked() const override { return data_.ConsumeBool(); }
  void ShowInvalidIntegerMessage(qv590::console::EditField) override {}
  void ShowMessage(std::string_view) override {}
  void AddLineChoice(std::string_view) override {}
  void SelectLineChoice(int) override {}
  void ShowLineTable() override {}
  void SelectLedChoice(int) override {}
  void SetSwitch(qv590::console::Switch, bool) override {}

 private:
  static std::size_t Index(qv590::console::EditField field) { return static_cast<std::size_t>(field); }
  FuzzedDataProvider& data_;
  std::array<std::string, 8> fields_;
};

DeviceEvent NextEvent(FuzzedDataProvider& data) {
  constexpr int kCodes[] = {7, 8, 9, 10, 11, 12, 13, 14, 170, 187, 238, 255};
  DeviceEvent event{};
  event.line = data.ConsumeBool() ? data.ConsumeIntegralInRange(0, 4) : data.ConsumeIntegral<std::uint16_t>();
  event.code = data.ConsumeBool() ? data.PickValueInArray(kCodes) : data.ConsumeIntegral<std::uint16_t>();
  event.data = data.ConsumeBool() ? data.ConsumeIntegralInRange(-1, 12) : data.ConsumeIntegral<std::int32_t>();
  return event;
}

void CheckTable(const LineStatusTable& table) {
  const std::string lineIds[] = {"Line1", "Line2", "Line3", "Line4"};
  for (int row = 0; row < LineStatusTable::kRows; ++row) {
    Require(table.Cell(row, qv590::console::kColumnLineId) == lineIds[row]);
    const std::string_view state = table.Cell(row, qv590::console::kColumnDeviceState);
    Require(state == "Enable" || state == "Disable");
    for (int column = 0; column < LineStatusTable::kColumns; ++column) {
      Require(table.Cell(row, column).size() < qv590::kLongTextBufferSize);
    }
    Require(table.Cell(row, qv590::console::kColumnCpuVersion).size() < qv590::kShortTextBufferSize);
    Require(table.Cell(row, qv590::console::kColumnDeviceId).size() < qv590::kShortTextBufferSize);
  }
  Require(table.Cell(LineStatusTable::kRows, 0).empty() && table.Cell(0, LineStatusTable::kColumns).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  FuzzedDevice device(data);
  FuzzedView view(data);
  qv590::console::LineMonitor monitor(device, view);
  while (data.remaining_bytes() > 0) {
    const DeviceEvent event = NextEvent(data);
    const int callsBefore = device.calls;
    monitor.OnDeviceMsg(event);
    if (event.line < 0 || event.line >= LineStatusTable::kRows) Require(device.calls == callsBefore);
    const std::uint64_t changed = monitor.Table().TakeChangedCells();
    Require(changed < (std::uint64_t{1} << (LineStatusTable::kRows * LineStatusTable::kColumns)));
    CheckTable(monitor.Table());
  }
  return 0;
}
