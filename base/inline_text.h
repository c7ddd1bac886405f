#pragma once
// A short text kept in place, never on the heap: a table cell written on every event, a line's text in the
// device library. At most Capacity bytes; a longer text is cut there.
#include <array>
#include <cstddef>
#include <string_view>

namespace qv590 {

template <std::size_t Capacity>
class InlineText {
 public:
  static constexpr std::size_t kCapacity = Capacity;

  std::string_view View() const { return {text_.data(), length_}; }
  // A plain loop: these texts are short, and most writes repeat the text already held.
  bool Holds(std::string_view text) const {
    text = text.substr(0, Capacity);  // as Assign keeps it
    if (text.size() != length_) return false;
    for (std::size_t i = 0; i < length_; ++i) {
      if (text_[i] != text[i]) return false;
    }
    return true;
  }
  void Assign(std::string_view text) {
    length_ = text.size() < Capacity ? text.size() : Capacity;
    for (std::size_t i = 0; i < length_; ++i) text_[i] = text[i];
  }

 private:
  std::array<char, Capacity> text_{};
  std::size_t length_ = 0;
};

}  // namespace qv590
