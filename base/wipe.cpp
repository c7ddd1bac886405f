#include "base/wipe.h"

#include <algorithm>
#include <cstring>

#if defined(__GLIBC__)
#include <string.h>  // explicit_bzero
#endif

namespace qv590 {

void WipeBytes(void* data, std::size_t size) {
#if defined(__GLIBC__)
  explicit_bzero(data, size);
#else
  // What SecureZeroMemory does: every store goes through a volatile pointer, so none is removed.
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  while (size-- > 0) *bytes++ = 0;
#endif
}

namespace {

template <typename Char>
void WipeWhole(std::basic_string<Char>& text) {
  text.resize(text.capacity());  // the bytes of a longer value it held before are in the storage too
  WipeBytes(text.data(), text.size() * sizeof(Char));
  text.clear();
}

}  // namespace

void WipeString(std::string& text) { WipeWhole(text); }
void WipeString(std::wstring& text) { WipeWhole(text); }

void EraseFrontWiped(std::string& text, std::size_t count) {
  count = std::min(count, text.size());
  const std::size_t rest = text.size() - count;
  std::memmove(text.data(), text.data() + count, rest);
  WipeBytes(text.data() + rest, count);
  text.resize(rest);
}

void ReserveWiped(std::string& text, std::size_t capacity) {
  if (capacity <= text.capacity()) return;
  std::string grown;
  grown.reserve(std::max(capacity, 2 * text.capacity()));
  grown.append(text);
  WipeString(text);
  text.swap(grown);  // grown now has the old storage, wiped, and frees it
}

void AppendWiped(std::string& text, std::string_view bytes) {
  ReserveWiped(text, text.size() + bytes.size());
  text.append(bytes);
}

}  // namespace qv590
