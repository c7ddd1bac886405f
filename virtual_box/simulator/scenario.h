#pragma once
// Scenario files: one box command per line, "sleep MS" pauses, lines starting with # are comments.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv590::box {

class BoxClient;

struct ScenarioStep {
  int lineNumber = 0;
  int sleepMs = -1;     // a pause when 0 or more
  std::string command;  // else a command for the box
};

struct Scenario {
  std::vector<ScenarioStep> steps;
  std::string error;  // the first bad line; when set, steps is empty
};

Scenario ParseScenario(std::string_view text);
// A scenario file's bytes; nothing when it cannot be read.
std::optional<std::string> ReadScenarioFile(const std::string& path);

enum class OnRefusal { Stop, KeepGoing };

// Takes one line of a report, its line end included.
using ReportLine = std::function<void(const std::string&)>;

// Sends the steps in order, one line per step to out; a refused step is reported to err and stops the play
// unless told to keep going. False when a step was refused or the box stopped answering.
bool PlayScenario(BoxClient& client, const Scenario& scenario, const ReportLine& out, const ReportLine& err,
                  OnRefusal onRefusal = OnRefusal::Stop);

}  // namespace qv590::box
