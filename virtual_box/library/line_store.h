#pragma once
// What the library has heard about each line, kept so that every getter answers at once, without asking the
// box, and copies straight into the caller's buffer. Not locked: its owner (EventDelivery) guards it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "base/inline_text.h"
#include "virtual_box/protocol/box_messages.h"

namespace qv590::box {

// A text kept in place, at most Size-1 bytes: the size of the program's buffer for it, with its NUL.
template <std::size_t Size>
using StoredText = InlineText<Size - 1>;

// The text field an event tells the program to read (caller ID for code 9, ...), if any.
std::optional<Field> AnnouncedField(int code);

inline constexpr std::size_t kFieldCount = 5;
static_assert(static_cast<std::size_t>(Field::Id) + 1 == kFieldCount, "one count per Field");

class LineStore {
 public:
  // A value from the box (an event is not stored).
  void Apply(const BoxMessage& message);

  // Copies the field's text into buffer (at most size-1 bytes, then a NUL); returns the bytes copied. A line
  // never heard of has empty texts and zeros.
  std::size_t CopyText(int line, Field field, char* buffer, std::size_t size) const;
  std::string_view Text(int line, Field field) const;
  int RingIndex(int line) const;
  DeviceParameters Parameters(int line) const;

  // An event told the program to read the field; it stays unread until the program has read it once for each
  // such event (two events may announce one value: the value waits for both reads).
  void MarkAnnounced(int line, Field field);
  void MarkRead(int line, Field field);
  void MarkAllRead(int line);
  // Every line: the field's announcements so far are void.
  void ForgetAnnounced(Field field);
  bool Unread(int line, Field field) const;

 private:
  struct Line {
    StoredText<qv590::kLongTextBufferSize> callerId;
    StoredText<qv590::kLongTextBufferSize> digits;
    StoredText<qv590::kLongTextBufferSize> collateral;
    StoredText<qv590::kShortTextBufferSize> version;
    StoredText<qv590::kShortTextBufferSize> id;
    int ringIndex = 0;
    DeviceParameters parameters{};
    std::array<std::uint32_t, kFieldCount> unread{};  // per Field: its events the program has not read yet
  };
  const Line* Find(int line) const;

  std::map<int, Line> lines_;  // any raw index the box names, not only 0-3
};

// Copies text into a caller's buffer: at most size-1 bytes, then a NUL. Returns the bytes copied.
std::size_t CopyText(std::string_view text, char* buffer, std::size_t size);

}  // namespace qv590::box
