#pragma once
// The library's operations (device/device_operations.h) as the box knows them, and one call of them as it
// travels to the box and stands in the box's journal ("QV590_SetLED 0 1"). The library records a call as numbers (no
// text, no allocation on the program's thread) and its sending thread writes it out; the box reads it back once and
// acts on its values. Portable.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/device_operations.h"
#include "device/device_types.h"

namespace qv590::box {

// What of a call travels, after the operation's name.
enum class Arguments : std::uint8_t {
  None,
  Window,          // the window handle, in hexadecimal: "0x1234a"
  Line,            // the line index as the program passed it
  LineValue,       // the line and one number: "0 7" (LED mode, busy state)
  Value,           // one number: "5" (on or off, seconds)
  LineParameters,  // the line, the six parameters and what the library answered: "0 10 20 30 40 50 60 -> 1"
};

enum class Operation : std::uint8_t {
#define QV590_OPERATION_ENUMERATOR(name, kind, bytes, travels, parameters, arguments) name,
  QV590_DEVICE_OPERATIONS(QV590_OPERATION_ENUMERATOR)
#undef QV590_OPERATION_ENUMERATOR
};

struct OperationInfo {
  std::string_view name;  // exported and journalled
  int stackBytes;         // its C arguments on the 32-bit stack
  Arguments arguments;
};

inline constexpr std::array kOperations = {
#define QV590_OPERATION_INFO(name, kind, bytes, travels, parameters, arguments) \
  OperationInfo{"QV590_" #name, bytes, Arguments::travels},
    QV590_DEVICE_OPERATIONS(QV590_OPERATION_INFO)
#undef QV590_OPERATION_INFO
};

constexpr const OperationInfo& Info(Operation operation) { return kOperations[static_cast<std::size_t>(operation)]; }
std::optional<Operation> FindOperation(std::string_view name);

// One call; only the members its operation's Arguments name travel.
struct LibraryCall {
  Operation operation = Operation::GetDevice;
  std::uint64_t window = 0;       // Window
  std::int32_t line = 0;          // Line, LineValue, LineParameters
  std::int32_t value = 0;         // LineValue, Value
  DeviceParameters parameters{};  // LineParameters
  std::int32_t result = 0;        // LineParameters: what the library answered the program
};
// Equal in what travels.
bool operator==(const LibraryCall& a, const LibraryCall& b);

bool IsLine(std::int32_t line);
// Whether the box acts on the call's values (an LED mode 1-10 on a line 0-3, ...). The library answers 1 only
// for such a call, and only while the box is there; the box journals every call and applies only these.
bool ValuesAccepted(const LibraryCall& call);

// Appends "QV590_SetLED 0 1" (no line end).
void AppendCall(std::string& text, const LibraryCall& call);

struct ParsedCall {
  std::optional<LibraryCall> call;
  std::string error;  // set when call is empty
};
// Reads what AppendCall wrote: a known name and exactly its arguments.
ParsedCall ParseCall(std::string_view text);

}  // namespace qv590::box
