#pragma once
// What socket_posix.cpp and socket_win.cpp share, written once. For those two files only, after their
// platform's socket headers, which both declare sockaddr_in, htons, htonl and a poll structure with the
// members fd, events and revents (pollfd, WSAPOLLFD).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "virtual_box/net/socket.h"

namespace qv590::box {

// 127.0.0.1:port, the only address the box's sockets use.
inline sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// The platform's poll array for the entries: each waits for readEvents, and for writeEvents as well when it
// wants to write.
template <typename PollFd, typename Events, typename Handle>
std::vector<PollFd> PollFds(const std::vector<PollEntry>& entries, Events readEvents, Events writeEvents,
                            Handle (*handle)(const Socket&)) {
  std::vector<PollFd> fds;
  fds.reserve(entries.size());
  for (const PollEntry& entry : entries) {
    fds.push_back(
        PollFd{handle(*entry.socket), static_cast<Events>(readEvents | (entry.wantWrite ? writeEvents : 0)), 0});
  }
  return fds;
}

// Copies what the poll found back into the entries.
template <typename PollFd, typename Events>
void TakePollResults(const std::vector<PollFd>& fds, Events readable, Events writable,
                     std::vector<PollEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].readable = (fds[i].revents & readable) != 0;
    entries[i].writable = (fds[i].revents & writable) != 0;
  }
}

}  // namespace qv590::box
