// Arbitrary caller numbers, lines, clock readings and counters through the call's texts and the handler:
// names and records keep their shape, and the number comes back intact from the address.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "device/device_types.h"
#include "device/null_device_api.h"
#include "fuzz/logger/memory_logger_platform.h"
#include "logger/core/call_texts.h"
#include "logger/core/caller_logger.h"

namespace {

using qv590::testing::Require;

// Gives -1 for anything but 0-9 and upper-case A-F, so an escape written as %2b fails where %2B
// passes.
int HexValue(wchar_t digit) {
  if (digit >= L'0' && digit <= L'9') return digit - L'0';
  if (digit >= L'A' && digit <= L'F') return digit - L'A' + 10;
  return -1;
}

// The tel value of an address, decoded; aborts on anything that is not unreserved or a valid %XX.
std::string DecodedTel(const std::wstring& address, std::size_t begin, std::size_t end) {
  std::string bytes;
  for (std::size_t i = begin; i < end; ++i) {
    const wchar_t c = address[i];
    if (c == L'%') {
      // Both digits must lie before end, or the escape would borrow characters from the "&line="
      // that follows. With end at 10, a '%' at 7 is the last that fits.
      Require(i + 2 < end);
      const int high = HexValue(address[i + 1]);
      const int low = HexValue(address[i + 2]);
      Require(high >= 0 && low >= 0);
      // %2B gives 2 * 16 + 11 = 43, the '+' that often opens a number.
      bytes.push_back(static_cast<char>(high * 16 + low));
      // Skips the two digits; the loop's own step then passes the '%'.
      i += 2;
    } else {
      Require((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-' ||
              c == L'.' || c == L'_' || c == L'~');
      bytes.push_back(static_cast<char>(c));
    }
  }
  return bytes;
}

// The null device with the fuzzer's bytes as every caller ID, written without a terminator when they fill the
// buffer.
class Device : public qv590::NullDeviceApi {
 public:
  // Copies at most the buffer's size and adds no terminator, so a shorter text ends only at a zero
  // among its bytes or one the caller's buffer already held.
  int GetCallerID(int, char* number, char*, char*) override {
    std::memcpy(number, bytes.data(), std::min(bytes.size(), qv590::kLongTextBufferSize));
    return 1;
  }

  std::string bytes;
};

// Keeps the last text set for each field; a field never set reads as empty.
class View : public qv590::logger::LoggerView {
 public:
  void SetFieldText(qv590::logger::LoggerField field, const std::wstring& text) override { texts[field] = text; }
  std::wstring FieldText(qv590::logger::LoggerField field) const override {
    const auto found = texts.find(field);
    return found == texts.end() ? std::wstring() : found->second;
  }
  void EnableField(qv590::logger::LoggerField, bool) override {}

  std::map<qv590::logger::LoggerField, std::wstring> texts;
};

// Runs the text builders without the handler. The clock parts and counters span the whole int
// range, so the shapes must hold even for a month of -5 or a negative counter.
void CheckBuilders(FuzzedDataProvider& input) {
  const int lineNumber = input.ConsumeIntegral<int>();
  const int counter = input.ConsumeIntegral<int>();
  qv590::logger::LocalTime time{};
  for (int* part : {&time.year, &time.month, &time.day, &time.hour, &time.minute, &time.second})
    *part = input.ConsumeIntegral<int>();
  const std::wstring base = L"http://x/";
  const std::string number = input.ConsumeRandomLengthString(512);

  const std::string name = qv590::logger::CallLogFileName(lineNumber, time, counter);
  Require(name.rfind("call-", 0) == 0 && name.ends_with("(" + std::to_string(counter) + ")SS.txt"));
  // Without a separator the name stays a plain file name and cannot point into another directory.
  Require(name.find('\\') == std::string::npos && name.find('/') == std::string::npos);

  Require(qv590::logger::CallLogRecord(lineNumber, number).find("|call:" + number) != std::string::npos);

  const std::wstring address = qv590::logger::CallAddress(base, number, lineNumber, time);
  Require(address.rfind(base + L"?tel=", 0) == 0);
  // The 5 is the length of "?tel=": after the 9 characters of base the value begins at 14.
  const std::size_t telBegin = base.size() + 5;
  // The first "&line=" ends the value only because an encoded number holds no bare '&'. If a
  // number containing "&line=" went in unencoded, the value would be cut short there and the
  // comparison below would fail.
  const std::size_t telEnd = address.find(L"&line=", telBegin);
  Require(telEnd != std::wstring::npos);
  Require(DecodedTel(address, telBegin, telEnd) == number);
  // The search starts behind the query's own '?' and runs to the end, so it covers the line and
  // time values as well as the number.
  Require(address.find_first_of(L"#? \"", telBegin) == std::wstring::npos);
}

// Drives the handler with one event on an in-memory platform. The address is saved before the
// first event, which accounts for the one file present even when no call is logged.
void CheckHandler(FuzzedDataProvider& input) {
  qv590::testing::MemoryLoggerPlatform platform;
  Device device;
  View view;
  qv590::logger::UrlSetting url(platform);
  qv590::logger::CallerLogger logger(device, platform, view, url);
  url.Save(platform.WidenAnsi(input.ConsumeRandomLengthString(300)));
  for (int* part : {&platform.now.year, &platform.now.month, &platform.now.day, &platform.now.hour,
                    &platform.now.minute, &platform.now.second})
    *part = input.ConsumeIntegral<int>();
  // The first value is cut to its low 32 bits before decoding, while the second is not masked.
  const auto event = qv590::DecodeDeviceEvent(input.ConsumeIntegral<std::uint64_t>() & 0xFFFFFFFFu,
                                              input.ConsumeIntegral<std::int64_t>());
  device.bytes = input.ConsumeRandomLengthString(200);

  // The clock stands still across the rounds and the number is the same, so only the call counter
  // can keep the three log names apart.
  for (int round = 0; round < 3; ++round) logger.OnDeviceEvent(event);

  // A first byte of zero makes the number an empty text, which counts as no call just as an empty
  // input does.
  const bool logged = event.code == qv590::EVT_CALLER_ID && device.bytes.size() > 0 && device.bytes[0] != '\0';
  Require(logger.CallCounter() == (logged ? 3 : 0));
  Require(platform.openedAddresses.size() == (logged ? 3u : 0u));
  // Each call got its own file; none was replaced.
  Require(platform.files.size() == (logged ? 4u : 1u));  // url.usb and the call logs
}

}  // namespace

// The builders draw from the input first and the handler gets what they leave. Once the bytes run
// out the strings come back empty, so a short input ends in the case where nothing is logged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  CheckBuilders(input);
  CheckHandler(input);
  return 0;
}
