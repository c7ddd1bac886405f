#pragma once
// Wiping memory that held a secret (the broker password) before it is freed or reused, with writes the
// compiler may not leave out because the memory is about to die.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv590 {

void WipeBytes(void* data, std::size_t size);
// Zeroes every byte the string holds or held within its storage, then empties it.
void WipeString(std::string& text);
void WipeString(std::wstring& text);
// Removes the first count bytes, zeroing the bytes that the move down leaves behind in the storage.
void EraseFrontWiped(std::string& text, std::size_t count);
// Makes room for at least capacity bytes. When that takes new storage, the old storage is wiped before it is
// freed: a growing buffer that holds a secret leaves no copy of it behind.
void ReserveWiped(std::string& text, std::size_t capacity);
// Appends bytes (not a part of text itself), growing the storage (at least twofold) through ReserveWiped.
void AppendWiped(std::string& text, std::string_view bytes);

}  // namespace qv590
