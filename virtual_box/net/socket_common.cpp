/*
 * Builds the sending, waiting and connecting helpers on the primitives that each platform
 * supplies, so nothing here calls the system directly. The waits end in Poll, and a cancel socket,
 * where given, is simply a second entry in it.
 */
#include "virtual_box/net/socket.h"

namespace qv590::box {

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.Release();
  }
  return *this;
}

bool SendAll(const Socket& socket, const char* data, std::size_t size, const Socket* cancel) {
  // Send may take only a part: if it takes 4 of 10 bytes, the next round offers the 6 from data +
  // 4.
  while (size > 0) {
    const long sent = Send(socket, data, size);
    if (sent == kWouldBlock) {
      if (WaitReady(socket, true, -1, cancel) != Readiness::Ready) return false;
      continue;
    }
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

Readiness WaitReady(const Socket& socket, bool forWrite, int timeoutMs, const Socket* cancel) {
  std::vector<PollEntry> entries{{&socket, forWrite, false, false}};
  if (cancel != nullptr) entries.push_back({cancel, false, false, false});
  if (!Poll(entries, timeoutMs)) return Readiness::Failed;
  // Looked at first, so a cancel wins even when the socket is ready as well.
  if (cancel != nullptr && entries[1].readable) return Readiness::Cancelled;
  return entries[0].readable || entries[0].writable ? Readiness::Ready : Readiness::Timeout;
}

Socket ConnectWithin(std::uint16_t port, int timeoutMs, const Socket* cancel) {
  Socket socket = StartConnect(port);
  if (!socket.Valid() || !WaitConnected(socket, timeoutMs, cancel)) return {};
  return socket;
}

WakePair MakeWakePair() {
  const Socket listener = Listen(0);
  if (!listener.Valid()) return {};
  WakePair pair;
  pair.writer = Connect(LocalPort(listener));
  if (!pair.writer.Valid() || !WaitReadable(listener, 5000)) return {};
  pair.reader = Accept(listener);
  // Accept's socket is non-blocking already, Connect's is not. Without this a thread could block
  // on writer once unread wake bytes fill the connection.
  if (!pair.reader.Valid() || !SetNonBlocking(pair.writer)) return {};
  return pair;
}

bool WaitReadable(const Socket& socket, int timeoutMs) {
  std::vector<PollEntry> entries{{&socket, false, false, false}};
  return Poll(entries, timeoutMs) && entries[0].readable;
}

}  // namespace qv590::box
