#pragma once
// A command client of a running box: sends one command, waits for its reply.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "virtual_box/net/line_reader.h"
#include "virtual_box/net/socket.h"

namespace qv590::box {

struct Reply {
  bool ok = false;
  std::string message;
  std::vector<std::string> data;  // journal or status lines
};

class BoxClient {
 public:
  BoxClient();
  bool Connect(std::uint16_t port);
  // nullopt when the box cannot be reached or does not answer within timeoutMs.
  std::optional<Reply> Send(std::string_view command, int timeoutMs = 5000);

 private:
  Socket socket_;
  LineReader reader_;
};

}  // namespace qv590::box
