#include "virtual_box/net/socket.h"

namespace qv590::box {

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.Release();
  }
  return *this;
}

bool SendAll(const Socket& socket, const char* data, std::size_t size, const std::atomic<bool>* abandon) {
  constexpr int kCheckAbandonMs = 100;
  while (size > 0) {
    if (abandon != nullptr && *abandon) return false;
    const long sent = Send(socket, data, size);
    if (sent == kWouldBlock) {
      std::vector<PollEntry> entries{{&socket, true, false, false}};
      if (!Poll(entries, kCheckAbandonMs)) return false;
      continue;
    }
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

WakePair MakeWakePair() {
  const Socket listener = Listen(0);
  if (!listener.Valid()) return {};
  WakePair pair;
  pair.writer = Connect(LocalPort(listener));
  if (!pair.writer.Valid() || !WaitReadable(listener, 5000)) return {};
  pair.reader = Accept(listener);
  if (!pair.reader.Valid() || !SetNonBlocking(pair.writer)) return {};
  return pair;
}

bool WaitReadable(const Socket& socket, int timeoutMs) {
  std::vector<PollEntry> entries{{&socket, false, false, false}};
  return Poll(entries, timeoutMs) && entries[0].readable;
}

}  // namespace qv590::box
