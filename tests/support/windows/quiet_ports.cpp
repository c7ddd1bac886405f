#include "tests/support/windows/quiet_ports.h"

namespace qv590::testing {
namespace {

// A listener on 127.0.0.1:wanted (0: any port) with the given queue length; its port through port (0 on
// failure).
SOCKET LoopbackListener(std::uint16_t wanted, int backlog, std::uint16_t& port) {
  port = 0;
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) return listener;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(wanted);
  int length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener, backlog) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  return listener;
}

// Starts a connection to port and waits up to waitMs for it to complete; the socket when it did, else
// INVALID_SOCKET (the attempt is abandoned).
SOCKET ConnectWithin(std::uint16_t port, long waitMs) {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(s, &writable);
  fd_set failed = writable;
  timeval timeout{waitMs / 1000, (waitMs % 1000) * 1000};
  if (select(0, nullptr, &writable, &failed, &timeout) == 1 && FD_ISSET(s, &writable)) return s;
  closesocket(s);
  return INVALID_SOCKET;
}

}  // namespace

SilentPort::SilentPort(std::uint16_t port) { listener_ = LoopbackListener(port, 64, port_); }

SilentPort::~SilentPort() {
  if (listener_ != INVALID_SOCKET) closesocket(listener_);
}

UnansweredPort::UnansweredPort(std::uint16_t wanted) {
  std::uint16_t port = 0;
  listener_ = LoopbackListener(wanted, 1, port);
  if (port == 0) return;
  // Fill the queue; the first connection left unanswered shows it is full.
  for (int i = 0; i < 64; ++i) {
    const SOCKET queued = ConnectWithin(port, 500);
    if (queued == INVALID_SOCKET) {
      port_ = port;
      return;
    }
    queued_.push_back(queued);
  }
}

UnansweredPort::~UnansweredPort() {
  for (SOCKET s : queued_) closesocket(s);
  if (listener_ != INVALID_SOCKET) closesocket(listener_);
}

}  // namespace qv590::testing
