/*
 * Implements the socket primitives with POSIX calls. A descriptor goes into a Socket as soon as it
 * is created, so every early return closes it. Failures come back as an invalid Socket, false or
 * one of the negative results, and errno is read right after the call that set it, before another
 * call can change it.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "virtual_box/net/socket.h"
#include "virtual_box/net/socket_platform.h"

namespace qv590::box {
namespace {

int Fd(const Socket& socket) { return static_cast<int>(socket.Handle()); }

// A failed socket call returns -1, which is just the value Socket holds as invalid, so no
// translation is needed. SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
Socket NewTcpSocket() { return Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

}  // namespace

void Socket::Close() {
  // Release marks the Socket invalid before the descriptor is closed, so a second Close does
  // nothing and cannot hit a reused number.
  if (Valid()) ::close(static_cast<int>(Release()));
}

void Socket::Shutdown() const {
  if (Valid()) ::shutdown(static_cast<int>(handle_), SHUT_RDWR);
}

Socket Listen(std::uint16_t port) {
  Socket socket = NewTcpSocket();
  if (!socket.Valid()) return {};
  // Lets a restarted box bind while connections of the previous one are still in TIME_WAIT.
  const int yes = 1;
  ::setsockopt(Fd(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address = LoopbackAddress(port);
  if (::bind(Fd(socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
  if (::listen(Fd(socket), 64) != 0) return {};
  // A client may vanish between the poll and the accept; a blocking listener would then hang in
  // Accept.
  if (!SetNonBlocking(socket)) return {};
  return socket;
}

std::uint16_t LocalPort(const Socket& socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

Socket Accept(const Socket& listener) {
  // An accepted socket does not take over the listener's flags on Linux, so both are asked for
  // here.
  Socket client(::accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (client.Valid()) {
    const int yes = 1;
    ::setsockopt(Fd(client), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  }
  return client;
}

Socket Connect(std::uint16_t port) {
  Socket socket = NewTcpSocket();
  if (!socket.Valid()) return {};
  sockaddr_in address = LoopbackAddress(port);
  if (::connect(Fd(socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
  const int yes = 1;
  ::setsockopt(Fd(socket), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return socket;
}

Socket StartConnect(std::uint16_t port) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.Valid()) return {};
  const int yes = 1;
  ::setsockopt(Fd(socket), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  sockaddr_in address = LoopbackAddress(port);
  // EINPROGRESS means the connection has been started; WaitConnected learns how it ends.
  if (::connect(Fd(socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS)
    return {};
  return socket;
}

bool WaitConnected(const Socket& socket, int timeoutMs, const Socket* cancel) {
  if (WaitReady(socket, true, timeoutMs, cancel) != Readiness::Ready) return false;
  int error = 0;
  socklen_t length = sizeof error;
  // Readiness only says that the attempt is over. SO_ERROR holds its result, 0 when the connection
  // was made.
  return ::getsockopt(Fd(socket), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool SetNonBlocking(const Socket& socket) {
  const int flags = ::fcntl(Fd(socket), F_GETFL, 0);
  return flags >= 0 && ::fcntl(Fd(socket), F_SETFL, flags | O_NONBLOCK) == 0;
}

long Send(const Socket& socket, const char* data, std::size_t size) {
  // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
  // ends the process by default.
  const ssize_t sent = ::send(Fd(socket), data, size, MSG_NOSIGNAL);
  if (sent >= 0) return static_cast<long>(sent);
  return WouldBlock() ? kWouldBlock : kFailed;
}

long Receive(const Socket& socket, char* buffer, std::size_t size) {
  const ssize_t received = ::recv(Fd(socket), buffer, size, 0);
  if (received >= 0) return static_cast<long>(received);
  return WouldBlock() ? kWouldBlock : kFailed;
}

bool Poll(std::vector<PollEntry>& entries, int timeoutMs) {
  std::vector<pollfd> fds = PollFds<pollfd, short>(entries, POLLIN, POLLOUT, Fd);
  int ready;
  do {
    ready = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), timeoutMs);
  } while (ready < 0 && errno == EINTR);
  // A timeout gives 0, not a failure: the call returns true with no entry marked.
  if (ready < 0) return false;
  // A hang-up or an error counts as readable, so that Receive reports it.
  TakePollResults<pollfd, short>(fds, POLLIN | POLLHUP | POLLERR | POLLNVAL, POLLOUT, entries);
  return true;
}

}  // namespace qv590::box
