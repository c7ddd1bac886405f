/*
 * Implements the same socket primitives with Winsock. Sockets are created through NewTcpSocket,
 * which starts Winsock first, or come from a listener made that way. Errors are read with
 * WSAGetLastError straight after the failing call and turned into the portable results. Waiting is
 * done by WSAPoll, except for a pending connection, which WaitConnected follows with select.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "virtual_box/net/socket.h"
#include "virtual_box/net/socket_platform.h"

namespace qv590::box {
namespace {

SOCKET Raw(const Socket& socket) { return static_cast<SOCKET>(socket.Handle()); }

// Winsock needs starting once per process before the first socket; it stays up until the process ends.
void StartWinsock() {
  static std::once_flag started;
  // Several threads may open their first socket together; call_once makes the others wait until
  // the startup has finished.
  std::call_once(started, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

// Translates Winsock's failure value into an empty Socket, so that callers need only Valid().
Socket Wrap(SOCKET raw) { return raw == INVALID_SOCKET ? Socket() : Socket(static_cast<std::intptr_t>(raw)); }

Socket NewTcpSocket() {
  StartWinsock();
  // Not inherited: the box's clients and the programs it might start must not hold our sockets open.
  return Wrap(WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
}

void NoDelay(const Socket& socket) {
  const BOOL yes = TRUE;
  setsockopt(Raw(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
}

}  // namespace

void Socket::Close() {
  if (Valid()) closesocket(static_cast<SOCKET>(Release()));
}

void Socket::Shutdown() const {
  if (Valid()) shutdown(static_cast<SOCKET>(handle_), SD_BOTH);
}

Socket Listen(std::uint16_t port) {
  Socket socket = NewTcpSocket();
  if (!socket.Valid()) return {};
  // Two boxes must never share a port by accident.
  const BOOL yes = TRUE;
  // Has to be set before bind. On Windows SO_REUSEADDR would do the opposite and let a second
  // socket take a port in use.
  setsockopt(Raw(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in address = LoopbackAddress(port);
  if (bind(Raw(socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
  if (listen(Raw(socket), 64) != 0) return {};
  if (!SetNonBlocking(socket)) return {};
  return socket;
}

std::uint16_t LocalPort(const Socket& socket) {
  sockaddr_in address{};
  int length = sizeof address;
  if (getsockname(Raw(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

Socket Accept(const Socket& listener) {
  Socket client = Wrap(accept(Raw(listener), nullptr, nullptr));
  if (client.Valid()) {
    SetNonBlocking(client);
    NoDelay(client);
  }
  return client;
}

Socket Connect(std::uint16_t port) {
  Socket socket = NewTcpSocket();
  if (!socket.Valid()) return {};
  sockaddr_in address = LoopbackAddress(port);
  if (connect(Raw(socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
  NoDelay(socket);
  return socket;
}

Socket StartConnect(std::uint16_t port) {
  Socket socket = NewTcpSocket();
  // Must come before connect, which would otherwise block until the connection is made or refused.
  if (!socket.Valid() || !SetNonBlocking(socket)) return {};
  NoDelay(socket);
  sockaddr_in address = LoopbackAddress(port);
  // WSAEWOULDBLOCK is the normal answer of a non-blocking connect: the attempt is under way.
  if (connect(Raw(socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      WSAGetLastError() != WSAEWOULDBLOCK)
    return {};
  return socket;
}

bool WaitConnected(const Socket& socket, int timeoutMs, const Socket* cancel) {
  // select reports a connection that was made in the write set and one that failed in the except
  // set, so the socket is put in both. The cancel socket is watched for reading.
  fd_set made, failed, cancelled;
  FD_ZERO(&made);
  FD_ZERO(&failed);
  FD_ZERO(&cancelled);
  FD_SET(Raw(socket), &made);
  FD_SET(Raw(socket), &failed);
  if (cancel != nullptr) FD_SET(Raw(*cancel), &cancelled);
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. A negative
  // timeout passes no timeval at all, which makes select wait without limit.
  timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  // Winsock ignores the first argument. 0 is a timeout and a negative result a failure; both count
  // as not connected.
  if (select(0, &cancelled, &made, &failed, timeoutMs < 0 ? nullptr : &wait) <= 0) return false;
  // A cancel that arrives together with the connection still gives false.
  return FD_ISSET(Raw(socket), &made) && !FD_ISSET(Raw(socket), &failed) &&
         !(cancel != nullptr && FD_ISSET(Raw(*cancel), &cancelled));
}

bool SetNonBlocking(const Socket& socket) {
  u_long on = 1;
  return ioctlsocket(Raw(socket), FIONBIO, &on) == 0;
}

long Send(const Socket& socket, const char* data, std::size_t size) {
  const int sent = send(Raw(socket), data, static_cast<int>(size), 0);
  if (sent != SOCKET_ERROR) return sent;
  return WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

long Receive(const Socket& socket, char* buffer, std::size_t size) {
  const int received = recv(Raw(socket), buffer, static_cast<int>(size), 0);
  // 0 is passed on as it is: the peer has closed its side.
  if (received != SOCKET_ERROR) return received;
  return WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

bool Poll(std::vector<PollEntry>& entries, int timeoutMs) {
  // WSAPoll rejects POLLHUP, POLLERR and POLLNVAL as requested events but may report them, so they
  // appear only where the results are read.
  std::vector<WSAPOLLFD> fds = PollFds<WSAPOLLFD, SHORT>(entries, POLLRDNORM, POLLWRNORM, Raw);
  if (WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeoutMs) == SOCKET_ERROR) return false;
  // A hang-up or an error counts as readable, so that Receive reports it.
  TakePollResults<WSAPOLLFD, SHORT>(fds, POLLRDNORM | POLLHUP | POLLERR | POLLNVAL, POLLWRNORM, entries);
  return true;
}

}  // namespace qv590::box
