#pragma once
// What the box sends: to a library client, values to store ("SET") and events ("EVENT"); to any client,
// answers ("OK", "ERR"), listing lines ("DATA") and, to an idle library client, its heartbeat ("PING").
// Each is encoded once by the box and read once by its client. Portable.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "device/device_types.h"

namespace qv590::box {

// The texts the library keeps for the program to read.
enum class Field { CallerId, Digits, Collateral, Version, Id };

// SET <line> <field> <text>: the text is the rest of the line and may be empty.
struct TextMessage {
  int line;
  Field field;
  std::string text;
  bool operator==(const TextMessage&) const = default;
};

// SET <line> ring <count>
struct RingMessage {
  int line;
  std::int32_t rings;
  bool operator==(const RingMessage&) const = default;
};

// SET <line> params <six numbers>
struct ParametersMessage {
  int line;
  DeviceParameters parameters;
};
bool operator==(const ParametersMessage& a, const ParametersMessage& b);

// EVENT <line> <code> <data>
struct EventMessage {
  int line;
  int code;
  std::int32_t data;
  bool operator==(const EventMessage&) const = default;
};

using BoxMessage = std::variant<TextMessage, RingMessage, ParametersMessage, EventMessage>;

std::string Encode(const BoxMessage& message);  // without the line end
// nullopt for anything else: answers, heartbeats, lines from a newer box.
std::optional<BoxMessage> ParseBoxMessage(std::string_view line);
int LineOf(const BoxMessage& message);

std::string_view FieldName(Field field);
std::size_t MaxLength(Field field);

// OK <text> or ERR <text>
struct Answer {
  bool ok;
  std::string text;
  bool operator==(const Answer&) const = default;
};
std::string Encode(const Answer& answer);
std::optional<Answer> ParseAnswer(std::string_view line);
// "OK hello <exe name>": the box's answer to a library client's HELLO.
Answer Greeting(std::string_view exeName);

// DATA <text>: one line of a listing (journal, status) before the answer.
struct DataLine {
  std::string text;
  bool operator==(const DataLine&) const = default;
};
std::string Encode(const DataLine& data);
std::optional<DataLine> ParseDataLine(std::string_view line);

inline constexpr std::string_view kHeartbeat = "PING";

}  // namespace qv590::box
