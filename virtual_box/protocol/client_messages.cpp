/*
 * Writes and reads the lines that clients send to the box: greetings, library calls and user
 * commands. ParseClientMessage splits off the first word, turns away lines that are not of this
 * protocol, and treats the rest as that word requires; the text of a call is left to ParseCall and
 * AppendCall. A refusal comes back as error text in the result.
 */
#include "virtual_box/protocol/client_messages.h"

#include "base/printable_text.h"
#include "virtual_box/protocol/limits_and_port.h"
#include "virtual_box/protocol/text.h"

namespace qv590::box {
namespace {

struct Encoder {
  std::string operator()(const HelloMessage& hello) const { return Encode(hello); }
  std::string operator()(const LibraryCall& call) const {
    std::string text = "CALL ";
    AppendCall(text, call);
    return text;
  }
  std::string operator()(const CommandMessage& command) const { return Encode(command); }
};

}  // namespace

std::string Encode(const HelloMessage& hello) { return Cat({"HELLO ", hello.exeName}); }

std::string Encode(const CommandMessage& command) { return Cat({"COMMAND ", command.command}); }

std::string Encode(const ClientMessage& message) { return std::visit(Encoder{}, message); }

void AppendCallLine(std::string& text, const LibraryCall& call) {
  text += "CALL ";
  AppendCall(text, call);
  text += '\n';
}

bool StartsAsClientMessage(std::string_view start) {
  // Without a space, find returns npos and substr takes the whole text, so "CALL" passes while
  // "CAL" and "CALLS" do not.
  const std::string_view verb = start.substr(0, start.find(' '));
  return verb == "HELLO" || verb == "CALL" || verb == "COMMAND";
}

ParsedClientMessage ParseClientMessage(std::string_view line) {
  const std::size_t space = line.find(' ');
  const std::string_view verb = line.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  // Has to come before the branches below: the final return takes any word still left to be
  // COMMAND. The third member marks the line as foreign.
  if (!StartsAsClientMessage(line)) return {std::nullopt, "not a message of the box protocol", true};
  if (verb == "HELLO") {
    if (rest.empty() || !IsPrintableText(rest)) return {std::nullopt, "HELLO needs the program's name"};
    if (rest.size() > kMaxExeName) {
      return {std::nullopt, Cat({"HELLO: program name longer than ", std::to_string(kMaxExeName), " bytes"})};
    }
    return {HelloMessage{std::string(rest)}, {}};
  }
  if (verb == "CALL") {
    ParsedCall parsed = ParseCall(rest);
    if (!parsed.call) return {std::nullopt, std::move(parsed.error)};
    return {*parsed.call, {}};
  }
  // The command text is passed on unchecked and may be empty.
  return {CommandMessage{std::string(rest)}, {}};
}

}  // namespace qv590::box
