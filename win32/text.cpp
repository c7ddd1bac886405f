#include "text.h"

#include <windows.h>

namespace win32 {
namespace {

std::wstring Widen(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace

std::wstring WidenAnsi(std::string_view text) { return Widen(CP_ACP, text); }
std::string NarrowAnsi(std::wstring_view text) { return Narrow(CP_ACP, text); }
std::wstring WidenUtf8(std::string_view text) { return Widen(CP_UTF8, text); }
std::string NarrowUtf8(std::wstring_view text) { return Narrow(CP_UTF8, text); }

}  // namespace win32
