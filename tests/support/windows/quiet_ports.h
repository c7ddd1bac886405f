#pragma once
// Ports on 127.0.0.1 where a server fails its client without refusing it: one that takes connections and never
// says a word, and one that never even answers a connection, as an address nobody has (or a hung server).
#include <winsock2.h>

#include <cstdint>
#include <vector>

namespace qv590::testing {

// The system completes each connection; nobody accepts or answers it.
class SilentPort {
 public:
  explicit SilentPort(std::uint16_t port = 0);  // 0: any free port
  ~SilentPort();
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  std::uint16_t Port() const { return port_; }  // 0: no port could be had

 private:
  SOCKET listener_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
};

// A listener whose queue of unaccepted connections is full: the system drops every further connection
// request, so a connect waits, retrying, exactly as for an address that never answers.
class UnansweredPort {
 public:
  explicit UnansweredPort(std::uint16_t port = 0);  // 0: any free port
  ~UnansweredPort();
  UnansweredPort(const UnansweredPort&) = delete;
  UnansweredPort& operator=(const UnansweredPort&) = delete;

  // 0 until a probe connection went unanswered.
  std::uint16_t Port() const { return port_; }

 private:
  SOCKET listener_ = INVALID_SOCKET;
  std::vector<SOCKET> queued_;
  std::uint16_t port_ = 0;
};

}  // namespace qv590::testing
