#pragma once
// Scenario files: one box command per line, "sleep MS" pauses, lines starting with # are comments.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qv590box {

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

// Sends the steps in order; stops at the first refused command. Prints one line per step to out.
bool PlayScenario(BoxClient& client, const Scenario& scenario, std::ostream& out, std::ostream& err);

}  // namespace qv590box
