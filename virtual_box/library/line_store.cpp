#include "line_store.h"

#include <algorithm>
#include <cstring>

namespace qv590box {

void LineStore::Apply(const StoreMessage& message) {
  std::lock_guard lock(mutex_);
  LineData& line = lines_[message.line];
  switch (message.field) {
    case Field::CallerId: line.callerId = message.value; break;
    case Field::Digits: line.digits = message.value; break;
    case Field::Collateral: line.collateral = message.value; break;
    case Field::Version: line.version = message.value; break;
    case Field::Id: line.id = message.value; break;
    case Field::Ring:
      line.ringIndex = static_cast<int>(ParseInteger(message.value, 0, INT32_MAX).value_or(0));
      break;
    case Field::Parameters:
      if (const auto parameters = ParseParameters(message.value)) line.parameters = *parameters;
      break;
  }
}

LineData LineStore::Get(int line) const {
  std::lock_guard lock(mutex_);
  const auto found = lines_.find(line);
  return found == lines_.end() ? LineData{} : found->second;
}

std::size_t CopyText(std::string_view text, char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return length;
}

}  // namespace qv590box
