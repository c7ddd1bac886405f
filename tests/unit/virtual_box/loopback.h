#pragma once
// A real box server on an ephemeral loopback port, and a raw protocol client for it.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "virtual_box/net/line_reader.h"
#include "virtual_box/net/socket.h"
#include "virtual_box/simulator/box_server.h"

namespace qv590::testing {

class RunningBox {
 public:
  // Plays the files of the test's temporary folder.
  explicit RunningBox(std::uint16_t port = 0, box::BoxLimits limits = {})
      : server_(port, ::testing::TempDir(), limits) {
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
  box::BoxServer server_;
  std::thread thread_;
};

class RawClient {
 public:
  explicit RawClient(std::uint16_t port) : socket_(box::Connect(port)), reader_(1 << 16) {}
  bool Connected() const { return socket_.Valid(); }
  bool Send(const std::string& bytes) { return box::SendAll(socket_, bytes.data(), bytes.size()); }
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
      case box::LineReader::Status::Line: return line;
      case box::LineReader::Status::Timeout: return "<timeout>";
      case box::LineReader::Status::Closed: return "<closed>";
      case box::LineReader::Status::Cancelled: return "<cancelled>";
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
  box::Socket socket_;
  box::LineReader reader_;
};

}  // namespace qv590::testing
