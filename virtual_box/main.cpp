// qv590box: the virtual caller-ID box, and the command-line client that drives a running one.
#include <fstream>
#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "box_client.h"
#include "box_server.h"
#include "command.h"
#include "demo.h"
#include "protocol.h"
#include "scenario.h"

namespace {

using namespace qv590box;

// The exit status tells a script the outcomes apart: 1 when the box refuses a command or a
// scenario does not play through, 2 when arguments or an input file cannot be used, 3 when no box
// answers or the port cannot be had.
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnreachable = 3;

void PrintUsage(std::ostream& out) {
  out << "usage: qv590box [--port N]                 serve and play the demo calls (Ctrl+C ends)\n"
         "       qv590box [--port N] serve           serve only\n"
         "       qv590box [--port N] play FILE       play a scenario file on a running box\n"
         "       qv590box [--port N] COMMAND ...     drive a running box; lines are 1-4\n"
         "commands:\n"
      << CommandUsage() << "The port is QV590_BOX_PORT, else " << kDefaultPort << ".\n";
}

int Serve(std::uint16_t port, bool withDemo) {
  // A box that was just ended may still hold the port for a moment (under Wine, until its last I/O is
  // cleaned up), so a restarted box waits for it a little.
  std::unique_ptr<BoxServer> server;
  // Fifty attempts with 100 ms after each give an old box about 5 seconds to let go of the port.
  // Port 0 names no particular port that could come free, so it gets a single attempt.
  for (int attempt = 0; attempt < 50; ++attempt) {
    server = std::make_unique<BoxServer>(port);
    if (server->Listening() || port == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!server->Listening()) {
    std::cerr << "qv590box: cannot listen on 127.0.0.1:" << port << "\n";
    return kExitUnreachable;
  }
  // Prints the server's own port, since the requested one may be 0. The flush lets a program that
  // reads this output through a pipe see the line at once.
  std::cout << "qv590box listening on 127.0.0.1:" << server->Port() << std::endl;
  if (withDemo) {
    // The demo drives the box like any other client and lives as long as the process. It plays on past
    // steps the box refuses, since a user may drive the same lines by hand meanwhile.
    std::thread([port = server->Port()] {
      BoxClient client;
      const Scenario demo = ParseScenario(DemoScenario());
      std::ostringstream quiet;
      // The server already listens when this thread starts, so the first connection need not wait
      // for Run. Each pass opens a new connection for one full demo, and the loop ends at the
      // first connection that fails.
      while (client.Connect(port)) {
        PlayScenario(client, demo, quiet, std::cerr, OnRefusal::KeepGoing);
        // Drops the collected output; the demo repeats without end and the text would otherwise
        // keep growing.
        quiet.str({});
      }
    }).detach();
  }
  server->Run();
  return 0;
}

// Reports the failure itself, so that callers only have to return kExitUnreachable.
std::optional<BoxClient> ConnectedClient(std::uint16_t port) {
  BoxClient client;
  if (client.Connect(port)) return client;
  std::cerr << "qv590box: no box listens on 127.0.0.1:" << port << "\n";
  return std::nullopt;
}

int Play(std::uint16_t port, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "qv590box: cannot read " << path << "\n";
    return kExitUsage;
  }
  std::ostringstream text;
  text << file.rdbuf();
  // The whole file is parsed before connecting, so a scenario with an error in it leaves the box
  // untouched.
  const Scenario scenario = ParseScenario(text.str());
  if (!scenario.error.empty()) {
    std::cerr << "qv590box: " << path << ": " << scenario.error << "\n";
    return kExitUsage;
  }
  auto client = ConnectedClient(port);
  if (!client) return kExitUnreachable;
  return PlayScenario(*client, scenario, std::cout, std::cerr) ? 0 : kExitRefused;
}

int SendCommand(std::uint16_t port, const std::string& text) {
  // Checked here first: a mistyped command ends with the usage status even when no box is running.
  // What goes to the box is still the original text, not the parsed form.
  const ParsedCommand parsed = ParseCommand(text);
  if (!parsed.command) {
    std::cerr << "qv590box: " << parsed.error << "\n";
    return kExitUsage;
  }
  auto client = ConnectedClient(port);
  if (!client) return kExitUnreachable;
  const auto reply = client->Send(text);
  if (!reply) {
    std::cerr << "qv590box: the box does not answer\n";
    return kExitUnreachable;
  }
  // Data lines are printed before the verdict is looked at, so those that come with a refusal are
  // shown too.
  for (const std::string& line : reply->data) std::cout << line << "\n";
  if (!reply->ok) {
    std::cerr << "qv590box: " << reply->message << "\n";
    return kExitRefused;
  }
  // For these two verbs the data lines are the answer, and the closing message is left out of the
  // output.
  const bool listing = parsed.command->verb == Verb::Journal || parsed.command->verb == Verb::Status;
  if (!listing) std::cout << reply->message << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<std::uint16_t> port = PortFromEnvironment();
  if (!port) {
    std::cerr << "qv590box: " << kPortVariable << " is not a port number (1-65535)\n";
    return kExitUsage;
  }
  // --port may come first, or after "serve".
  const bool serve = !args.empty() && args[0] == "serve";
  const std::size_t portAt = serve ? 1 : 0;
  if (args.size() > portAt && args[portAt] == "--port") {
    // A missing value is treated like a bad one. 0 is accepted here, while PortFromEnvironment
    // starts at 1.
    const auto value = args.size() > portAt + 1 ? ParseInteger(args[portAt + 1], 0, 65535) : std::nullopt;
    if (!value) {
      std::cerr << "qv590box: --port takes a port number (0-65535)\n";
      return kExitUsage;
    }
    port = static_cast<std::uint16_t>(*value);
    // Removes the option and its value together: "--port 6000 status" leaves "status".
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(portAt), args.begin() + static_cast<std::ptrdiff_t>(portAt) + 2);
  }
  if (args.empty()) return Serve(*port, true);
  if (serve && args.size() == 1) return Serve(*port, false);
  if (args[0] == "help" || args[0] == "--help" || args[0] == "-h" || serve) {
    PrintUsage(serve ? std::cerr : std::cout);
    return serve ? kExitUsage : 0;
  }
  if (args[0] == "play") {
    if (args.size() != 2) {
      std::cerr << "usage: qv590box play FILE\n";
      return kExitUsage;
    }
    return Play(*port, args[1]);
  }
  std::string text;
  // Joins the arguments with single spaces into one command line, so quoting in the shell makes no
  // difference: "a b" and a b give the same text.
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return SendCommand(*port, text);
}
