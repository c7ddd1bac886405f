#pragma once
// The text lines exchanged by the box, the device library and the command-line client (see PROTOCOL.md).
// Portable: no platform headers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "device/device_types.h"

namespace qv590box {

inline constexpr std::size_t kMaxLineLength = 1024;  // bytes of one protocol line, newline not counted
inline constexpr std::size_t kMaxLongText = qv590::kLongTextBufferSize - 1;    // caller ID, digits
inline constexpr std::size_t kMaxShortText = qv590::kShortTextBufferSize - 1;  // version, identifier
inline constexpr std::uint16_t kDefaultPort = 45900;
inline constexpr int kHeartbeatMs = 1000;  // the box PINGs every library client this often
inline constexpr const char* kPortVariable = "QV590_BOX_PORT";
// The library's operations, in the order of its interface, as journal lines name them.
inline constexpr std::array<std::string_view, 17> kLibraryOperations = {"QV590_InitDevice",
                                                                        "QV590_GetDevice",
                                                                        "QV590_FreeDevice",
                                                                        "QV590_GetCallerID",
                                                                        "QV590_GetDialDigit",
                                                                        "QV590_GetCollateralDialDigit",
                                                                        "QV590_GetRingIndex",
                                                                        "QV590_GetCPUVersion",
                                                                        "QV590_GetCPUID",
                                                                        "QV590_ReadParameter",
                                                                        "QV590_GetParameter",
                                                                        "QV590_SetParameter",
                                                                        "QV590_SetLED",
                                                                        "QV590_SetBusy",
                                                                        "QV590_ShowCollateralPhoneDialed",
                                                                        "QV590_SetDialOutStartTalkingTime",
                                                                        "QV590_SetRingOffTime"};

// What the box tells a library client: store a value, or report an event.
enum class Field { CallerId, Digits, Collateral, Ring, Version, Id, Parameters };

struct StoreMessage {
  int line;
  Field field;
  std::string value;
  bool operator==(const StoreMessage&) const = default;
};

struct EventMessage {
  int line;
  int code;
  std::int32_t data;
  bool operator==(const EventMessage&) const = default;
};

using BoxMessage = std::variant<StoreMessage, EventMessage>;

std::string Encode(const BoxMessage& message);  // without the newline
std::optional<BoxMessage> ParseBoxMessage(std::string_view line);

std::string_view FieldName(Field field);
std::optional<Field> ParseField(std::string_view name);
std::size_t MaxLength(Field field);

std::string FormatParameters(const DeviceParameters& parameters);
std::optional<DeviceParameters> ParseParameters(std::string_view text);
// The box and the library accept each timing parameter only within this range.
bool ParametersInRange(const DeviceParameters& parameters);

// Joins texts by appending. Preferred to chains of string + literal, on which GCC 12 warns falsely at -O3.
std::string Cat(std::initializer_list<std::string_view> parts);

// Whole decimal integer within [min, max]: optional '-', digits only, nothing else.
std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t min, std::int64_t max);
std::vector<std::string_view> SplitWords(std::string_view text);
// Text fit to travel in one protocol line and a library buffer: no control characters.
bool IsPrintableText(std::string_view text);

// The port from QV590_BOX_PORT, or the default when it is unset; nullopt when it is set but not a port.
std::optional<std::uint16_t> PortFromEnvironment();

}  // namespace qv590box
