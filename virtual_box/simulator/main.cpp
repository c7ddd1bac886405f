// qv590box: the virtual caller-ID box, and the command-line client that drives a running one.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "virtual_box/protocol/limits_and_port.h"
#include "virtual_box/protocol/text.h"
#include "virtual_box/simulator/box_client.h"
#include "virtual_box/simulator/box_server.h"
#include "virtual_box/simulator/command.h"
#include "virtual_box/simulator/demo.h"
#include "virtual_box/simulator/program_folder.h"
#include "virtual_box/simulator/scenario.h"

namespace {

using namespace qv590::box;

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnreachable = 3;

// Plain stdio: the box carries no stream or locale machinery.
void Print(std::FILE* to, const std::string& text) { std::fputs(text.c_str(), to); }
void PrintTo(std::FILE* to, std::initializer_list<std::string_view> parts) { Print(to, Cat(parts)); }

void PrintUsage(std::FILE* to) {
  Print(to,
        "usage: qv590box [--port N]                 serve and play the demo calls (Ctrl+C ends)\n"
        "       qv590box [--port N] serve           serve only\n"
        "       qv590box [--port N] play FILE       play a scenario file on a running box\n"
        "       qv590box [--port N] COMMAND ...     drive a running box; lines are 1-4\n"
        "commands:\n");
  PrintTo(to, {CommandUsage(), "The port is QV590_BOX_PORT, else ", std::to_string(kDefaultPort), ".\n"});
}

// What "play" may read: the scenarios folder beside the program, as installed.
std::string ScenarioFolder() {
  const std::string folder = ProgramFolder();
  return folder.empty() ? std::string()
                        : Cat({folder, folder.find('\\') != std::string::npos ? "\\" : "/", "scenarios"});
}

int Serve(std::uint16_t port, bool withDemo) {
  // A box that was just ended may still hold the port for a moment (under Wine, until its last I/O is
  // cleaned up), so a restarted box waits for it a little.
  std::unique_ptr<BoxServer> server;
  for (int attempt = 0; attempt < 50; ++attempt) {
    server = std::make_unique<BoxServer>(port, ScenarioFolder());
    if (server->Listening() || port == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!server->Listening()) {
    PrintTo(stderr, {"qv590box: cannot listen on 127.0.0.1:", std::to_string(port), "\n"});
    return kExitUnreachable;
  }
  PrintTo(stdout, {"qv590box listening on 127.0.0.1:", std::to_string(server->Port()), "\n"});
  std::fflush(stdout);
  if (withDemo) {
    // The demo drives the box like any other client and lives as long as the process. It plays on past
    // steps the box refuses, since a user may drive the same lines by hand meanwhile.
    std::thread([port = server->Port()] {
      BoxClient client;
      const Scenario demo = ParseScenario(DemoScenario());
      const auto quiet = [](const std::string&) {};
      const auto toStderr = [](const std::string& line) { Print(stderr, line); };
      while (client.Connect(port)) PlayScenario(client, demo, quiet, toStderr, OnRefusal::KeepGoing);
    }).detach();
  }
  server->Run();
  return 0;
}

std::optional<BoxClient> ConnectedClient(std::uint16_t port) {
  BoxClient client;
  if (client.Connect(port)) return client;
  PrintTo(stderr, {"qv590box: no box listens on 127.0.0.1:", std::to_string(port), "\n"});
  return std::nullopt;
}

int Play(std::uint16_t port, const std::string& path) {
  const std::optional<std::string> text = ReadScenarioFile(path);
  if (!text) {
    PrintTo(stderr, {"qv590box: cannot read ", path, "\n"});
    return kExitUsage;
  }
  const Scenario scenario = ParseScenario(*text);
  if (!scenario.error.empty()) {
    PrintTo(stderr, {"qv590box: ", path, ": ", scenario.error, "\n"});
    return kExitUsage;
  }
  auto client = ConnectedClient(port);
  if (!client) return kExitUnreachable;
  const auto toStdout = [](const std::string& line) {
    Print(stdout, line);
    std::fflush(stdout);  // steps are paced: show each as it is played
  };
  const auto toStderr = [](const std::string& line) { Print(stderr, line); };
  return PlayScenario(*client, scenario, toStdout, toStderr) ? 0 : kExitRefused;
}

int SendCommand(std::uint16_t port, const std::string& text) {
  const ParsedCommand parsed = ParseCommand(text);
  if (!parsed.command) {
    PrintTo(stderr, {"qv590box: ", parsed.error, "\n"});
    return kExitUsage;
  }
  auto client = ConnectedClient(port);
  if (!client) return kExitUnreachable;
  const auto reply = client->Send(text);
  if (!reply) {
    Print(stderr, "qv590box: the box does not answer\n");
    return kExitUnreachable;
  }
  for (const std::string& line : reply->data) PrintTo(stdout, {line, "\n"});
  if (!reply->ok) {
    PrintTo(stderr, {"qv590box: ", reply->message, "\n"});
    return kExitRefused;
  }
  const bool listing = parsed.command->verb == Verb::Journal || parsed.command->verb == Verb::Status ||
                       parsed.command->verb == Verb::Programs;
  if (!listing) PrintTo(stdout, {reply->message, "\n"});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<std::uint16_t> port = PortSetting(std::getenv(kPortVariable));
  if (!port) {
    PrintTo(stderr, {"qv590box: ", kPortVariable, " is not a port number (1-65535)\n"});
    return kExitUsage;
  }
  // --port may come first, or after "serve".
  const bool serve = !args.empty() && args[0] == "serve";
  const std::size_t portAt = serve ? 1 : 0;
  if (args.size() > portAt && args[portAt] == "--port") {
    const auto value = args.size() > portAt + 1 ? ParseInteger(args[portAt + 1], 0, 65535) : std::nullopt;
    if (!value) {
      Print(stderr, "qv590box: --port takes a port number (0-65535)\n");
      return kExitUsage;
    }
    port = static_cast<std::uint16_t>(*value);
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(portAt),
               args.begin() + static_cast<std::ptrdiff_t>(portAt) + 2);
  }
  if (args.empty()) return Serve(*port, true);
  if (serve && args.size() == 1) return Serve(*port, false);
  if (args[0] == "help" || args[0] == "--help" || args[0] == "-h" || serve) {
    PrintUsage(serve ? stderr : stdout);
    return serve ? kExitUsage : 0;
  }
  if (args[0] == "play") {
    if (args.size() != 2) {
      Print(stderr, "usage: qv590box play FILE\n");
      return kExitUsage;
    }
    return Play(*port, args[1]);
  }
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return SendCommand(*port, text);
}
