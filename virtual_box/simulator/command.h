#pragma once
// The box's user commands ("call 2 +15551234567"), as typed on the command line or in a scenario file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv590::box {

enum class Verb {
  Call,
  Ring,
  Answer,
  Hangup,
  Missed,
  Digits,
  Collateral,
  Talk,
  NoLine,
  Unit,
  Unplug,
  Plug,
  Disconnect,
  Connect,
  Programs,
  Vanish,
  RawEvent,
  Flood,
  CallerId,
  Journal,
  Status,
  Play,
};

struct Command {
  Verb verb = Verb::Status;
  int line = 0;              // 0-based line index; for raw commands any index 0-65535
  int code = 0;              // raw event code
  std::int64_t integer = 0;  // talk seconds, raw event data, flood count
  std::string text;          // caller number, digits, firmware version, scenario file
  std::string unitId;        // unit identifier
  bool operator==(const Command&) const = default;
};

// The most events one flood command sends: enough to overrun a window's message queue several times.
inline constexpr int kMaxFlood = 100000;

struct ParsedCommand {
  std::optional<Command> command;
  std::string error;  // set when command is empty
};

// Lines are typed 1-4 as users see them; raw commands take the 0-based index.
ParsedCommand ParseCommand(std::string_view text);

// One line per command, for the client's help text.
std::string CommandUsage();

}  // namespace qv590::box
