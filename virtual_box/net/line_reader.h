#pragma once
// Splits what arrives on a socket into newline-ended lines (a CR before the newline is dropped).
#include <string>

#include "virtual_box/net/socket.h"

namespace qv590::box {

class LineReader {
 public:
  enum class Status { Line, Closed, Timeout, Cancelled };

  explicit LineReader(std::size_t maxLine) : maxLine_(maxLine) {}
  // Waits up to timeoutMs (negative: for ever) for the next line; works on blocking and non-blocking sockets. A line
  // longer than maxLine is cut there; its rest arrives as the next line, so the reader's memory stays bounded whatever
  // the peer sends.
  // Stops waiting at once when cancel (if given) becomes readable.
  Status Next(const Socket& socket, std::string& line, int timeoutMs, const Socket* cancel = nullptr);

 private:
  bool TakeLine(std::string& line);

  std::size_t maxLine_;
  std::string buffer_;
};

}  // namespace qv590::box
