#include "win32/text.h"

#include <windows.h>

namespace qv590::win32 {
namespace {

std::wstring Widen(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

struct Narrowed {
  std::string text;
  bool exact;
};

// Best-fit mapping would turn a character into a look-alike ("１" into "1") and so smuggle it past checks:
// it is switched off. UTF-8 takes neither that flag nor the default-character report, and holds everything.
Narrowed Narrow(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {{}, true};
  const bool utf8 = codePage == CP_UTF8 || (codePage == CP_ACP && GetACP() == CP_UTF8);
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultReport = utf8 ? nullptr : &usedDefault;
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(codePage, flags, text.data(), size, narrow.data(), length, nullptr, usedDefaultReport);
  }
  return {std::move(narrow), length > 0 && usedDefault == FALSE};
}

}  // namespace

std::wstring WidenAnsi(std::string_view text) { return Widen(CP_ACP, text); }
std::string NarrowAnsi(std::wstring_view text) { return Narrow(CP_ACP, text).text; }
std::optional<std::string> NarrowAnsiExact(std::wstring_view text) {
  Narrowed narrowed = Narrow(CP_ACP, text);
  if (!narrowed.exact) return std::nullopt;
  return std::move(narrowed.text);
}

}  // namespace qv590::win32
