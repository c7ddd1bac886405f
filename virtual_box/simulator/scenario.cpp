/*
 * Turns scenario text into a list of steps and plays them on a box through a BoxClient.
 * ParseScenario runs each command line through ParseCommand first, so a typing mistake shows up
 * before anything is sent. PlayScenario then sends the original command text step by step and
 * looks at each reply before it goes on.
 */
#include "virtual_box/simulator/scenario.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "virtual_box/protocol/text.h"
#include "virtual_box/simulator/box_client.h"
#include "virtual_box/simulator/command.h"

namespace qv590::box {
namespace {

// Ten minutes, which also fits the int that ParseScenario casts it to.
constexpr std::int64_t kLongestSleepMs = 600000;

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

}  // namespace

Scenario ParseScenario(std::string_view text) {
  Scenario scenario;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a line end, end is npos and substr takes the rest. Trimming removes "\r" too, so
    // files with Windows line ends work.
    const std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank lines and comments are skipped, so reported numbers match the file.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    const auto words = SplitWords(line);
    std::string error;
    if (words[0] == "sleep") {
      const auto ms = words.size() == 2 ? ParseInteger(words[1], 0, kLongestSleepMs) : std::nullopt;
      if (ms)
        scenario.steps.push_back(ScenarioStep{lineNumber, static_cast<int>(*ms), {}});
      else
        error = "sleep takes milliseconds, 0-" + std::to_string(kLongestSleepMs);
    } else if (words[0] == "play") {
      error = "a scenario cannot play another one";
    } else if (const ParsedCommand parsed = ParseCommand(line); parsed.command) {
      // -1 marks a command, since 0 is a valid pause. The text is kept rather than the parsed
      // Command because Send takes text.
      scenario.steps.push_back(ScenarioStep{lineNumber, -1, std::string(line)});
    } else {
      error = parsed.error;
    }
    // Returns without the steps gathered so far, so a scenario with a bad line is not played in
    // part.
    if (!error.empty()) return Scenario{{}, "line " + std::to_string(lineNumber) + ": " + error};
  }
  return scenario;
}

std::optional<std::string> ReadScenarioFile(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  std::string text;
  char chunk[4096];
  for (std::size_t read; (read = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) text.append(chunk, read);
  // fread returns 0 both at the end of the file and on an error; this tells them apart.
  if (std::ferror(file.get())) return std::nullopt;
  return text;
}

bool PlayScenario(BoxClient& client, const Scenario& scenario, const ReportLine& out, const ReportLine& err,
                  OnRefusal onRefusal) {
  bool allAccepted = true;
  for (const ScenarioStep& step : scenario.steps) {
    if (step.sleepMs >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(step.sleepMs));
      continue;
    }
    const auto reply = client.Send(step.command);
    if (!reply) {
      err(Cat({"line ", std::to_string(step.lineNumber), ": the box does not answer\n"}));
      // Ends the play even with KeepGoing; the demo loop in main.cpp then connects again.
      return false;
    }
    if (!reply->ok) {
      err(Cat({"line ", std::to_string(step.lineNumber), ": ", step.command, ": ", reply->message, "\n"}));
      // Remembered so that a play that keeps going still returns false at the end.
      allAccepted = false;
      if (onRefusal == OnRefusal::Stop) return false;
      continue;
    }
    out(Cat({step.command, ": ", reply->message, "\n"}));
  }
  return allAccepted;
}

}  // namespace qv590::box
