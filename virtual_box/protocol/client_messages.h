#pragma once
// What clients send the box: a library client greets it ("HELLO") and reports each call ("CALL"); a command
// client sends user commands ("COMMAND"), whose language the box itself reads. Portable.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "virtual_box/protocol/library_call.h"

namespace qv590::box {

// HELLO <exe name>: the first line of a library client; printable, 1 to kMaxExeName bytes.
struct HelloMessage {
  std::string exeName;
  bool operator==(const HelloMessage&) const = default;
};

// COMMAND <command>
struct CommandMessage {
  std::string command;
  bool operator==(const CommandMessage&) const = default;
};

// CALL <call>, see library_call.h.
using ClientMessage = std::variant<HelloMessage, LibraryCall, CommandMessage>;

// Without the line end.
std::string Encode(const HelloMessage& hello);
std::string Encode(const CommandMessage& command);
std::string Encode(const ClientMessage& message);
// Appends "CALL <call>" and the line end: the library writes a batch of calls into one buffer.
void AppendCallLine(std::string& text, const LibraryCall& call);

struct ParsedClientMessage {
  std::optional<ClientMessage> message;
  std::string error;  // set when message is empty: the box answers "ERR <error>"
  // The line is no message of this protocol at all (an HTTP request line, a header): the box answers and hangs up.
  bool foreign = false;
};
ParsedClientMessage ParseClientMessage(std::string_view line);
// Whether a line starting with these bytes can be a message of this protocol: it begins with one of the
// protocol's words (HELLO, CALL, COMMAND) and nothing else.
bool StartsAsClientMessage(std::string_view start);

}  // namespace qv590::box
