#pragma once
// A real box server on an ephemeral loopback port, and a raw protocol client for it.
#include <string>
#include <thread>

#include "box_server.h"
#include "net/line_reader.h"
#include "net/socket.h"

namespace qv590box {

class RunningBox {
 public:
  explicit RunningBox(std::uint16_t port = 0, std::size_t maxQueuedBytes = BoxServer::kMaxQueuedBytes)
      : server_(port, maxQueuedBytes) {
    if (server_.Listening()) thread_ = std::thread([this] { server_.Run(); });
  }
  ~RunningBox() { Stop(); }
  bool Listening() const { return server_.Listening(); }
  std::uint16_t Port() const { return server_.Port(); }
  void Stop() {
    server_.Stop();
    if (thread_.joinable()) thread_.join();
  }

 private:
  BoxServer server_;
  std::thread thread_;
};

class RawClient {
 public:
  explicit RawClient(std::uint16_t port) : socket_(box_net::Connect(port)), reader_(1 << 16) {}
  bool Connected() const { return socket_.Valid(); }
  bool Send(const std::string& bytes) { return box_net::SendAll(socket_, bytes.data(), bytes.size()); }
  // The next line other than the box's heartbeat PING, or "<timeout>" / "<closed>".
  std::string ReadLine(int timeoutMs = 5000) {
    std::string line;
    do line = ReadAnyLine(timeoutMs);
    while (line == "PING");
    return line;
  }
  std::string ReadAnyLine(int timeoutMs = 5000) {
    std::string line;
    switch (reader_.Next(socket_, line, timeoutMs)) {
      case box_net::LineReader::Status::Line: return line;
      case box_net::LineReader::Status::Timeout: return "<timeout>";
      case box_net::LineReader::Status::Closed: return "<closed>";
    }
    return {};
  }
  // Sends a command and returns its final OK/ERR line.
  std::string Command(const std::string& text) {
    Send("COMMAND " + text + "\n");
    for (;;) {
      const std::string line = ReadLine();
      if (!line.starts_with("DATA ")) return line;
    }
  }
  void Close() { socket_.Close(); }

 private:
  box_net::Socket socket_;
  box_net::LineReader reader_;
};

}  // namespace qv590box
