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
// Appends more; when the storage must grow, the old storage is wiped before it is freed.
void AppendWiped(std::string& text, std::string_view more);
// Removes the first count bytes, zeroing the bytes that the move down leaves behind in the storage.
void EraseFrontWiped(std::string& text, std::size_t count);

}  // namespace qv590
