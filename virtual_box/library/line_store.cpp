#include "line_store.h"

#include "device/device_event.h"
#include "device/library_text.h"

namespace qv590box {
namespace {

unsigned Bit(Field field) { return 1u << static_cast<unsigned>(field); }

}  // namespace

std::optional<Field> AnnouncedField(int code) {
  switch (code) {
    case qv590::EVT_DEVICE_ENABLE:
    case qv590::EVT_DEVICE_ENABLE_2: return Field::Version;
    case qv590::EVT_CALLER_ID: return Field::CallerId;
    case qv590::EVT_DIAL_DIGIT: return Field::Digits;
    case qv590::EVT_DEVICE_ID: return Field::Id;
    case qv590::EVT_COLLATERAL_DIGIT: return Field::Collateral;
    default: return std::nullopt;
  }
}

void LineStore::Apply(const StoreMessage& message) {
  Line& line = lines_[message.line];
  switch (message.field) {
    case Field::CallerId: line.callerId.Assign(message.value); break;
    case Field::Digits: line.digits.Assign(message.value); break;
    case Field::Collateral: line.collateral.Assign(message.value); break;
    case Field::Version: line.version.Assign(message.value); break;
    case Field::Id: line.id.Assign(message.value); break;
    case Field::Ring: line.ringIndex = static_cast<int>(ParseInteger(message.value, 0, INT32_MAX).value_or(0)); break;
    case Field::Parameters:
      if (const auto parameters = ParseParameters(message.value)) line.parameters = *parameters;
      break;
  }
}

const LineStore::Line* LineStore::Find(int line) const {
  const auto found = lines_.find(line);
  return found == lines_.end() ? nullptr : &found->second;
}

std::string_view LineStore::Text(int line, Field field) const {
  const Line* stored = Find(line);
  if (stored == nullptr) return {};
  switch (field) {
    case Field::CallerId: return stored->callerId.View();
    case Field::Digits: return stored->digits.View();
    case Field::Collateral: return stored->collateral.View();
    case Field::Version: return stored->version.View();
    case Field::Id: return stored->id.View();
    default: return {};
  }
}

std::size_t LineStore::CopyText(int line, Field field, char* buffer, std::size_t size) const {
  return qv590box::CopyText(Text(line, field), buffer, size);
}

int LineStore::RingIndex(int line) const {
  const Line* stored = Find(line);
  return stored ? stored->ringIndex : 0;
}

DeviceParameters LineStore::Parameters(int line) const {
  const Line* stored = Find(line);
  return stored ? stored->parameters : DeviceParameters{};
}

void LineStore::MarkAnnounced(int line, Field field) { lines_[line].unread |= Bit(field); }

void LineStore::MarkRead(int line, Field field) {
  const auto found = lines_.find(line);
  if (found != lines_.end()) found->second.unread &= ~Bit(field);
}

void LineStore::MarkAllRead(int line) {
  const auto found = lines_.find(line);
  if (found != lines_.end()) found->second.unread = 0;
}

bool LineStore::Unread(int line, Field field) const {
  const Line* stored = Find(line);
  return stored != nullptr && (stored->unread & Bit(field)) != 0;
}

std::size_t CopyText(std::string_view text, char* buffer, std::size_t size) {
  return qv590::WriteLibraryText(text, buffer, size);
}

}  // namespace qv590box
