/*
 * Keeps the latest values of each line and, per text field, how many announcements the program has
 * not read yet. Apply overwrites values without touching the counts; announcing raises a count and
 * reading lowers it, and EventDelivery holds a line's next text while its count is above zero.
 * There is no lock here: EventDelivery calls in with its own mutex held.
 */
#include "virtual_box/library/line_store.h"

#include "device/device_event.h"
#include "device/library_text.h"

namespace qv590::box {
namespace {

std::size_t Index(Field field) { return static_cast<std::size_t>(field); }

}  // namespace

// Events without a text field give nullopt, so they never cause a hold.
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

void LineStore::Apply(const BoxMessage& message) {
  if (const auto* text = std::get_if<TextMessage>(&message)) {
    Line& line = lines_[text->line];
    switch (text->field) {
      case Field::CallerId: line.callerId.Assign(text->text); break;
      case Field::Digits: line.digits.Assign(text->text); break;
      case Field::Collateral: line.collateral.Assign(text->text); break;
      case Field::Version: line.version.Assign(text->text); break;
      case Field::Id: line.id.Assign(text->text); break;
    }
  } else if (const auto* ring = std::get_if<RingMessage>(&message)) {
    lines_[ring->line].ringIndex = ring->rings;
  } else if (const auto* parameters = std::get_if<ParametersMessage>(&message)) {
    lines_[parameters->line].parameters = parameters->parameters;
  }
}

const LineStore::Line* LineStore::Find(int line) const {
  const auto found = lines_.find(line);
  return found == lines_.end() ? nullptr : &found->second;
}

// The view refers to stored text, so it must be used before the next Apply. An unknown line reads
// as empty and gets no entry.
std::string_view LineStore::Text(int line, Field field) const {
  const Line* stored = Find(line);
  if (stored == nullptr) return {};
  switch (field) {
    case Field::CallerId: return stored->callerId.View();
    case Field::Digits: return stored->digits.View();
    case Field::Collateral: return stored->collateral.View();
    case Field::Version: return stored->version.View();
    case Field::Id: return stored->id.View();
  }
  return {};
}

std::size_t LineStore::CopyText(int line, Field field, char* buffer, std::size_t size) const {
  // The box:: prefix is needed: the member of the same name hides the free function.
  return box::CopyText(Text(line, field), buffer, size);
}

int LineStore::RingIndex(int line) const {
  const Line* stored = Find(line);
  return stored ? stored->ringIndex : 0;
}

DeviceParameters LineStore::Parameters(int line) const {
  const Line* stored = Find(line);
  return stored ? stored->parameters : DeviceParameters{};
}

// Two caller ID events before any read make the count 2; one read leaves 1, so the next value
// still waits.
void LineStore::MarkAnnounced(int line, Field field) {
  std::uint32_t& unread = lines_[line].unread[Index(field)];
  // Stops at the maximum, since wrapping to 0 would look like everything was read.
  if (unread != UINT32_MAX) ++unread;
}

void LineStore::MarkRead(int line, Field field) {
  const auto found = lines_.find(line);
  if (found == lines_.end()) return;
  std::uint32_t& unread = found->second.unread[Index(field)];
  if (unread > 0) --unread;
}

// The stored texts stay readable; only the counts are cleared.
void LineStore::MarkAllRead(int line) {
  const auto found = lines_.find(line);
  if (found != lines_.end()) found->second.unread = {};
}

void LineStore::ForgetAnnounced(Field field) {
  // Covers every line because EventDelivery lets a field go for all lines at once.
  for (auto& [index, line] : lines_) line.unread[Index(field)] = 0;
}

bool LineStore::Unread(int line, Field field) const {
  const Line* stored = Find(line);
  return stored != nullptr && stored->unread[Index(field)] > 0;
}

std::size_t CopyText(std::string_view text, char* buffer, std::size_t size) {
  return qv590::WriteLibraryText(text, buffer, size);
}

}  // namespace qv590::box
