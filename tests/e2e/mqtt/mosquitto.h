#pragma once
// Debian's mosquitto for one test, on 127.0.0.1 and a free port, with its own config file: messages for a
// kept session survive a stop and start (persistence), and a password file can be required. Stopped at the
// end. Watchers are mosquitto_sub sessions that the broker keeps while they are away, so a test collects
// exactly what was published, in order, whenever it likes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/mqtt/linux_side.h"

namespace qv590::e2e {

struct Credentials {
  std::string username;
  std::string password;
};

class Mosquitto {
 public:
  explicit Mosquitto(std::optional<Credentials> required = std::nullopt);
  ~Mosquitto();
  Mosquitto(const Mosquitto&) = delete;
  Mosquitto& operator=(const Mosquitto&) = delete;

  // Adds a TLS listener on a free port serving the certificate and key in the given files of folder() (PEM);
  // before Start. Returns the port.
  std::uint16_t AddTlsListener(const std::string& certificate, const std::string& key);

  // Another user the broker knows (the required credentials first), and the broker's access list (Mosquitto's
  // acl_file text); before Start.
  void AddUser(Credentials user);
  void UseAccessList(const std::string& acl);

  bool Start();  // true once it listens
  bool Stop();   // true once it has saved its sessions and stopped listening
  std::uint16_t Port() const { return port_; }
  std::string Log() const;  // its log file

  // Registers a kept session `id` subscribed to topic at QoS 1 and leaves.
  bool Watch(const std::string& id, const std::string& topic);
  // Connects as watcher id and returns "topic payload" lines: up to count, waiting at most seconds.
  std::vector<std::string> Collect(const std::string& id, const std::string& topic, int count, int seconds);
  // The same without the copies of retained messages that the broker sends again at each subscription (every
  // Collect subscribes): only what was published while the watcher was registered.
  std::vector<std::string> CollectPublished(const std::string& id, const std::string& topic, int count, int seconds);
  // The retained messages under topic (a filter), as "topic payload" lines.
  std::vector<std::string> Retained(const std::string& topicFilter);
  // Publishes payload (any bytes) to topic at QoS 1, retained when asked.
  bool Publish(const std::string& topic, const std::string& payload, bool retain = false);
  // The same as another of its users.
  bool PublishAs(const Credentials& user, const std::string& topic, const std::string& payload);

  const SharedFolder& folder() const { return folder_; }

 private:
  std::string Client(const std::string& program) const;  // the program with host, port and credentials
  std::vector<std::string> CollectAs(const std::string& id, const std::string& topic, int count, int seconds,
                                     const std::string& options);

  SharedFolder folder_;
  std::uint16_t port_ = 0;
  std::optional<Credentials> credentials_;
  std::vector<Credentials> users_;
  bool running_ = false;
  int outputs_ = 0;
};

}  // namespace qv590::e2e
