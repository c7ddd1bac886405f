#pragma once
// 127.0.0.1:port, the only address the box's sockets use. For socket_posix.cpp and socket_win.cpp only, after
// their platform's socket headers, which both declare sockaddr_in, htons and htonl.
#include <cstdint>

namespace qv590::box {

inline sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace qv590::box
