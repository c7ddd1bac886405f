/*
 * Collects received bytes in one buffer and hands them out a line at a time. Bytes behind a
 * returned line stay in the buffer for the next call, so a reader must stay with one connection.
 */
#include "virtual_box/net/line_reader.h"

namespace qv590::box {

bool LineReader::TakeLine(std::string& line) {
  const std::size_t end = buffer_.find('\n');
  if (end == std::string::npos) {
    if (buffer_.size() < maxLine_) return false;
    line = buffer_.substr(0, maxLine_);
    buffer_.erase(0, maxLine_);
    return true;
  }
  line = buffer_.substr(0, end);
  buffer_.erase(0, end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

LineReader::Status LineReader::Next(const Socket& socket, std::string& line, int timeoutMs, const Socket* cancel) {
  // One receive may bring several lines; waiting before searching the buffer would hold them back
  // until the peer sends more.
  while (!TakeLine(line)) {
    const Readiness readiness = WaitReady(socket, false, timeoutMs, cancel);
    if (readiness == Readiness::Cancelled) return Status::Cancelled;
    if (readiness != Readiness::Ready) return Status::Timeout;
    char chunk[4096];
    const long received = Receive(socket, chunk, sizeof chunk);
    if (received == kWouldBlock) continue;
    if (received <= 0) return Status::Closed;
    buffer_.append(chunk, static_cast<std::size_t>(received));
  }
  return Status::Line;
}

}  // namespace qv590::box
