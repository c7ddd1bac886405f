#pragma once
// The box on the network: accepts library clients and command clients on 127.0.0.1, one thread that waits on
// its sockets and its next timer (a scenario step, the heartbeat) and on nothing else: idle, it sleeps.
// A slow or dead client never stalls the others: sockets are non-blocking and each send queue is bounded.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <string_view>

#include "virtual_box/net/socket.h"
#include "virtual_box/protocol/box_messages.h"
#include "virtual_box/protocol/client_messages.h"
#include "virtual_box/simulator/box_state.h"
#include "virtual_box/simulator/scenario.h"

namespace qv590::box {

// What the box keeps for its clients is bounded, whatever they send.
struct BoxLimits {
  std::size_t maxQueuedBytes = 4 << 20;  // a client that lets this much pile up is dropped
  std::size_t maxClients = 64;           // a connection beyond them is closed at once
  std::size_t maxPendingSteps = 100000;  // scenario steps waiting to be played; a play past them is refused
};

class BoxServer {
 public:
  // Listens at once; port 0 picks a free port (see Port()). "play" takes files inside scenarioFolder only
  // (none when it is empty).
  explicit BoxServer(std::uint16_t port, std::string scenarioFolder = {}, BoxLimits limits = {});
  bool Listening() const { return listener_.Valid(); }
  std::uint16_t Port() const { return port_; }

  // Serves until Stop(); after "vanish" it serves nothing and waits for Stop(). Stop may be called from any thread.
  void Run();
  void Stop();

 private:
  struct Client {
    Socket socket;
    std::string input;
    std::string output;
    bool discarding = false;  // the rest of an over-long line is being skipped
    bool library = false;
    bool closing = false;
    std::string exeName = "?";
  };

  void AcceptClients();
  void ReadFrom(Client& client);
  void WriteTo(Client& client);
  void RefuseLongLine(Client& client, std::string_view start);
  void HangUp(Client& client);
  void OnLine(Client& client, std::string_view line);
  void OnHello(Client& client, const HelloMessage& hello);
  void OnCall(Client& client, const LibraryCall& call);
  void OnCommand(Client& client, const CommandMessage& command);
  void OnPlay(Client& client, const std::string& path);
  // Closes the port and every connection itself, which frees the port at once (a killed box's port may stay
  // taken under Wine). The asker, if any, hears the answer first and its connection closes last.
  void Vanish(Client* asker);
  void WaitForStop();
  // A command for the box, or for the server itself (the library connections).
  Outcome Execute(const Command& command);
  void PlayDueSteps();
  void SendHeartbeats();
  // How long the loop may sleep: until the next scenario step or heartbeat; -1 when nothing is due.
  int MsUntilNextTimer() const;
  bool HasLibraryClient() const;
  void Queue(Client& client, std::string_view line);
  void SendAnswer(Client& client, bool ok, std::string_view text);
  void Broadcast(const std::vector<BoxMessage>& messages);

  Socket listener_;
  WakePair wake_;  // Stop() sends a byte here
  std::uint16_t port_ = 0;
  std::string scenarioFolder_;
  BoxLimits limits_;
  std::atomic<bool> stopping_{false};
  std::list<Client> clients_;
  Box box_;
  bool refusingLibraries_ = false;  // after "disconnect", until "connect"
  bool vanished_ = false;
  // Scenario steps played by the box itself ("play FILE" from a client), in order, paced by their sleeps.
  std::deque<ScenarioStep> playing_;
  std::chrono::steady_clock::time_point nextStepAt_;
  std::chrono::steady_clock::time_point nextHeartbeatAt_;
};

}  // namespace qv590::box
