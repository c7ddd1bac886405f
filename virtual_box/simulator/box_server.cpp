#include "virtual_box/simulator/box_server.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "virtual_box/protocol/limits_and_port.h"
#include "virtual_box/protocol/text.h"
#include "virtual_box/simulator/scenario_file.h"

namespace qv590::box {
namespace {

constexpr std::size_t kReadChunk = 4096;
// Library clients hear from the box at least this often, so that they notice a box that vanished without
// closing its connections (a process killed mid-call under Wine, a hung box).
constexpr auto kHeartbeatInterval = std::chrono::milliseconds(kHeartbeatMs);

}  // namespace

BoxServer::BoxServer(std::uint16_t port, std::string scenarioFolder, BoxLimits limits)
    : listener_(Listen(port)), wake_(MakeWakePair()), scenarioFolder_(std::move(scenarioFolder)), limits_(limits) {
  if (!wake_.reader.Valid()) listener_.Close();  // without a way to stop it, the box does not serve
  if (listener_.Valid()) port_ = LocalPort(listener_);
}

void BoxServer::Stop() {
  stopping_ = true;
  const char wake = 1;
  Send(wake_.writer, &wake, 1);
}

void BoxServer::Run() {
  constexpr std::size_t kFirstClient = 2;  // after the listener and the wake socket
  std::vector<PollEntry> entries;
  while (!stopping_ && listener_.Valid()) {
    entries.assign({{&listener_, false, false, false}, {&wake_.reader, false, false, false}});
    for (const Client& client : clients_) entries.push_back({&client.socket, !client.output.empty(), false, false});
    const bool polled = Poll(entries, MsUntilNextTimer());
    PlayDueSteps();
    SendHeartbeats();
    if (!polled) continue;
    if (entries[1].readable) {
      char drained[64];
      while (Receive(wake_.reader, drained, sizeof drained) > 0) {
      }
    }
    std::size_t index = kFirstClient;
    for (Client& client : clients_) {
      const PollEntry& entry = entries[index++];
      if (entry.readable) ReadFrom(client);
      if (entry.writable && !client.closing) WriteTo(client);
    }
    clients_.remove_if([](const Client& client) { return client.closing; });
    if (entries[0].readable && listener_.Valid()) AcceptClients();
  }
  clients_.clear();
  if (vanished_) WaitForStop();
}

void BoxServer::WaitForStop() {
  std::vector<PollEntry> entries;
  while (!stopping_) {
    entries.assign({{&wake_.reader, false, false, false}});
    if (!Poll(entries, -1)) return;
    char drained[64];
    while (Receive(wake_.reader, drained, sizeof drained) > 0) {
    }
  }
}

void BoxServer::AcceptClients() {
  for (Socket socket = Accept(listener_); socket.Valid(); socket = Accept(listener_)) {
    if (clients_.size() >= limits_.maxClients) continue;  // closed as it goes out of scope
    clients_.push_back(Client{std::move(socket), {}, {}, false, false, false, "?"});
  }
}

void BoxServer::ReadFrom(Client& client) {
  char chunk[kReadChunk];
  const long received = Receive(client.socket, chunk, sizeof chunk);
  if (received == kWouldBlock) return;
  if (received <= 0) {
    // Gone, perhaps mid-line: what it had not finished is dropped unseen.
    client.closing = true;
    return;
  }
  for (const char c : std::string_view(chunk, static_cast<std::size_t>(received))) {
    if (client.closing) return;
    if (c == '\n') {
      if (!client.discarding) {
        std::string line = std::move(client.input);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLineLength)
          RefuseLongLine(client, line);
        else
          OnLine(client, line);
      }
      client.input.clear();
      client.discarding = false;
    } else if (!client.discarding) {
      client.input += c;
      if (client.input.size() > kMaxLineLength + 1) {  // +1: room for a CR before the newline
        client.discarding = true;
        RefuseLongLine(client, client.input);
      }
    }
  }
  WriteTo(client);
}

// The line is dropped unread; the connection goes on with the next one if the line began as a message.
void BoxServer::RefuseLongLine(Client& client, std::string_view start) {
  if (!StartsAsClientMessage(start)) return HangUp(client);
  client.input.clear();
  SendAnswer(client, false, Cat({"line longer than ", std::to_string(kMaxLineLength), " bytes refused"}));
}

// A line of another protocol (a web page posting to this port) ends the connection before anything after it is
// read: nothing a page puts in its body reaches the box.
void BoxServer::HangUp(Client& client) {
  SendAnswer(client, false, "not a message of the box protocol; closing the connection");
  WriteTo(client);
  client.closing = true;
}

void BoxServer::WriteTo(Client& client) {
  while (!client.output.empty()) {
    const long sent = Send(client.socket, client.output.data(), client.output.size());
    if (sent == kWouldBlock) return;
    if (sent <= 0) {
      client.closing = true;
      return;
    }
    client.output.erase(0, static_cast<std::size_t>(sent));
  }
}

void BoxServer::OnLine(Client& client, std::string_view line) {
  const ParsedClientMessage parsed = ParseClientMessage(line);
  if (parsed.foreign) return HangUp(client);
  if (!parsed.message) return SendAnswer(client, false, parsed.error);
  if (const auto* hello = std::get_if<HelloMessage>(&*parsed.message)) return OnHello(client, *hello);
  if (const auto* call = std::get_if<LibraryCall>(&*parsed.message)) return OnCall(client, *call);
  OnCommand(client, std::get<CommandMessage>(*parsed.message));
}

void BoxServer::OnHello(Client& client, const HelloMessage& hello) {
  if (refusingLibraries_) return SendAnswer(client, false, "the box is disconnected");
  if (!box_.Plugged()) return SendAnswer(client, false, "the box is unplugged");
  // The first library client starts the heartbeat a full interval from now.
  if (!HasLibraryClient()) nextHeartbeatAt_ = std::chrono::steady_clock::now() + kHeartbeatInterval;
  client.library = true;
  client.exeName = hello.exeName;
  Queue(client, Encode(Greeting(client.exeName)));
  for (const BoxMessage& message : box_.UnitsOnline()) Queue(client, Encode(message));
}

void BoxServer::OnCall(Client& client, const LibraryCall& call) {
  for (const BoxMessage& message : box_.RecordCall(client.exeName, call)) Queue(client, Encode(message));
}

void BoxServer::OnCommand(Client& client, const CommandMessage& request) {
  const ParsedCommand parsed = ParseCommand(request.command);
  if (!parsed.command) return SendAnswer(client, false, parsed.error);
  if (parsed.command->verb == Verb::Play) return OnPlay(client, parsed.command->text);
  if (parsed.command->verb == Verb::Vanish) return Vanish(&client);
  const Outcome outcome = Execute(*parsed.command);
  for (const std::string& line : outcome.data) Queue(client, Encode(DataLine{line}));
  SendAnswer(client, outcome.ok, outcome.message);
  Broadcast(outcome.broadcast);
}

// "disconnect" drops the library connections as a box that vanished would, but the process and its port stay,
// so that the same box comes back at once on "connect".
Outcome BoxServer::Execute(const Command& command) {
  if (command.verb == Verb::Disconnect) {
    refusingLibraries_ = true;
    std::size_t dropped = 0;
    for (Client& client : clients_) {
      if (!client.library) continue;
      client.closing = true;
      ++dropped;
    }
    return Outcome{true, Cat({"disconnected ", std::to_string(dropped)}), {}, {}};
  }
  if (command.verb == Verb::Vanish) {  // a scenario's step; a client's command goes straight to Vanish
    Vanish(nullptr);
    return Outcome{true, "vanished", {}, {}};
  }
  if (command.verb == Verb::Connect) {
    refusingLibraries_ = false;
    return Outcome{true, "connecting", {}, {}};
  }
  // A program is listed until the box has read its connection to the end: every call it made is journalled.
  if (command.verb == Verb::Programs) {
    Outcome outcome{true, {}, {}, {}};
    for (const Client& client : clients_) {
      if (client.library && !client.closing) outcome.data.push_back(client.exeName);
    }
    outcome.message = Cat({std::to_string(outcome.data.size()), " programs"});
    return outcome;
  }
  return box_.Execute(command);
}

void BoxServer::OnPlay(Client& client, const std::string& path) {
  if (scenarioFolder_.empty()) return SendAnswer(client, false, "play: this box has no scenario folder");
  const ScenarioText text = ReadBoxScenario(scenarioFolder_, path);
  if (!text.text) return SendAnswer(client, false, Cat({"play: ", text.error}));
  const Scenario scenario = ParseScenario(*text.text);
  if (!scenario.error.empty()) return SendAnswer(client, false, Cat({path, ": ", scenario.error}));
  if (scenario.steps.size() > limits_.maxPendingSteps - std::min(playing_.size(), limits_.maxPendingSteps)) {
    return SendAnswer(client, false,
                      Cat({"play: more than ", std::to_string(limits_.maxPendingSteps), " steps would wait"}));
  }
  if (playing_.empty()) nextStepAt_ = std::chrono::steady_clock::now();
  playing_.insert(playing_.end(), scenario.steps.begin(), scenario.steps.end());
  SendAnswer(client, true, Cat({"playing ", std::to_string(scenario.steps.size()), " steps"}));
}

// The sockets close here, not when the loop drops their clients: once the asker reads its answer, nothing of the
// box holds the port but the asker's own connection, which closes right after.
void BoxServer::Vanish(Client* asker) {
  vanished_ = true;
  listener_.Close();
  playing_.clear();
  for (Client& client : clients_) {
    if (&client == asker) continue;
    client.socket.Close();
    client.closing = true;
  }
  if (asker == nullptr) return;
  SendAnswer(*asker, true, Cat({"vanished from port ", std::to_string(port_)}));
  WriteTo(*asker);
  asker->socket.Close();
  asker->closing = true;
}

void BoxServer::PlayDueSteps() {
  while (!playing_.empty() && std::chrono::steady_clock::now() >= nextStepAt_) {
    const ScenarioStep step = playing_.front();
    playing_.pop_front();
    if (step.sleepMs >= 0) {
      nextStepAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.sleepMs);
      continue;
    }
    const Outcome outcome = Execute(*ParseCommand(step.command).command);
    Broadcast(outcome.broadcast);
    if (!outcome.ok) {
      const std::string report =
          Cat({"qv590box: play stopped at line ", std::to_string(step.lineNumber), ": ", outcome.message, "\n"});
      std::fputs(report.c_str(), stderr);
      playing_.clear();
    }
  }
}

void BoxServer::SendHeartbeats() {
  const auto now = std::chrono::steady_clock::now();
  if (now < nextHeartbeatAt_) return;
  nextHeartbeatAt_ = now + kHeartbeatInterval;
  for (Client& client : clients_) {
    if (!client.library || !client.output.empty()) continue;  // a client with data waiting hears enough
    Queue(client, kHeartbeat);
    WriteTo(client);
  }
}

int BoxServer::MsUntilNextTimer() const {
  std::optional<std::chrono::steady_clock::time_point> next;
  if (!playing_.empty()) next = nextStepAt_;
  if (HasLibraryClient() && (!next || nextHeartbeatAt_ < *next)) next = nextHeartbeatAt_;
  if (!next) return -1;
  // Rounded up, so that the loop does not wake just before the timer and spin.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, INT32_MAX));
}

bool BoxServer::HasLibraryClient() const {
  return std::any_of(clients_.begin(), clients_.end(), [](const Client& client) { return client.library; });
}

void BoxServer::Queue(Client& client, std::string_view line) {
  if (client.closing) return;
  if (client.output.size() + line.size() + 1 > limits_.maxQueuedBytes) {
    client.closing = true;  // it stopped reading; keeping it would grow without bound
    return;
  }
  client.output.append(line);
  client.output += '\n';
}

void BoxServer::SendAnswer(Client& client, bool ok, std::string_view text) {
  Queue(client, Encode(Answer{ok, std::string(text)}));
}

void BoxServer::Broadcast(const std::vector<BoxMessage>& messages) {
  for (Client& client : clients_) {
    if (!client.library) continue;
    for (const BoxMessage& message : messages) Queue(client, Encode(message));
    WriteTo(client);
  }
}

}  // namespace qv590::box
