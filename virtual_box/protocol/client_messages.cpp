#include "virtual_box/protocol/client_messages.h"

#include "base/printable_text.h"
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

ParsedClientMessage ParseClientMessage(std::string_view line) {
  const std::size_t space = line.find(' ');
  const std::string_view verb = line.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  if (verb == "HELLO") {
    if (rest.empty() || !IsPrintableText(rest)) return {std::nullopt, "HELLO needs the program's name"};
    return {HelloMessage{std::string(rest)}, {}};
  }
  if (verb == "CALL") {
    ParsedCall parsed = ParseCall(rest);
    if (!parsed.call) return {std::nullopt, std::move(parsed.error)};
    return {*parsed.call, {}};
  }
  if (verb == "COMMAND") return {CommandMessage{std::string(rest)}, {}};
  return {std::nullopt, "unknown message"};
}

}  // namespace qv590::box
