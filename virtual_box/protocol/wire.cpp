#include "virtual_box/protocol/wire.h"

#include "virtual_box/protocol/text.h"

namespace qv590::box {

std::optional<std::uint16_t> PortSetting(const char* value) {
  if (value == nullptr || *value == '\0') return kDefaultPort;
  const auto port = ParseInteger(value, 1, 65535);
  if (!port) return std::nullopt;
  return static_cast<std::uint16_t>(*port);
}

}  // namespace qv590::box
