// Arbitrary bytes as a scenario file the box plays (qv590box play FILE, COMMAND play FILE). Nothing may crash or
// read out of bounds; a refused file names a line of its own and keeps no step; a taken one keeps one step per
// line that is neither empty nor a comment, in order, each a pause within its bounds or a command the box takes,
// and every message those commands make the box send reads back as itself at the library's end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/box/box_fuzz_checks.h"
#include "virtual_box/simulator/box_state.h"
#include "virtual_box/simulator/command.h"
#include "virtual_box/simulator/scenario.h"

namespace {

using qv590::testing::Require;
namespace box = qv590::box;

constexpr int kLongestSleepMs = 600000;
// A flood of many events says nothing new about the messages and only slows the search down.
constexpr std::int64_t kLargestFloodRun = 64;
// Commands run on the simulated box per input: enough to reach every state, few enough to keep the search quick.
constexpr std::size_t kMostCommandsRun = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The lines a step can come from: neither empty (once trimmed) nor a comment. Counted as the file is split.
struct Lines {
  int count = 0;
  std::vector<int> stepLines;  // the numbers (from 1) of the lines that hold a step
};

Lines CountLines(std::string_view text) {
  Lines lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lines.count;
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (!line.empty() && line.front() != '#') lines.stepLines.push_back(lines.count);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const box::Scenario scenario = box::ParseScenario(text);
  const Lines lines = CountLines(text);
  if (!scenario.error.empty()) {
    Require(scenario.steps.empty(), "a refused scenario keeps no step");
    Require(scenario.error.starts_with("line "), "a refusal names its line");
    const std::size_t colon = scenario.error.find(": ");
    Require(colon != std::string::npos && colon + 2 < scenario.error.size(), "a refusal says why");
    const int line = std::stoi(scenario.error.substr(5, colon - 5));
    Require(line >= 1 && line <= lines.count, "the refused line is a line of the file");
    bool aStepLine = false;
    for (const int stepLine : lines.stepLines) aStepLine = aStepLine || stepLine == line;
    Require(aStepLine, "the refused line is neither empty nor a comment");
    return 0;
  }
  Require(scenario.steps.size() == lines.stepLines.size(), "one step for each line that is not empty or a comment");
  box::Box simulated;
  std::size_t commandsRun = 0;
  for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
    const box::ScenarioStep& step = scenario.steps[i];
    Require(step.lineNumber == lines.stepLines[i], "the steps keep their lines' order and numbers");
    if (step.sleepMs >= 0) {
      Require(step.sleepMs <= kLongestSleepMs, "a pause within its bound");
      Require(step.command.empty(), "a pause is no command");
      continue;
    }
    Require(step.sleepMs == -1, "a command is no pause");
    Require(!step.command.empty() && !IsBlank(step.command.front()) && !IsBlank(step.command.back()),
            "a command is its line without the blanks around it");
    Require(step.command.find('\n') == std::string::npos, "a command is one line");
    Require(step.command.front() != '#', "a comment is no command");
    const box::ParsedCommand parsed = box::ParseCommand(step.command);
    Require(parsed.command.has_value(), "a kept command is one the box takes");
    Require(parsed.command->verb != box::Verb::Play, "a scenario plays no other scenario");
    if (commandsRun == kMostCommandsRun) continue;
    if (parsed.command->verb == box::Verb::Flood && parsed.command->integer > kLargestFloodRun) continue;
    ++commandsRun;
    const box::Outcome outcome = simulated.Execute(*parsed.command);
    Require(outcome.message.find('\n') == std::string::npos, "an answer is one line");
    qv590::testing::RequireAllTravelIntact(outcome.broadcast);
  }
  return 0;
}
