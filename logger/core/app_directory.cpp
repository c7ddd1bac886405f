/*
 * Splits and varies Windows paths purely as text, without asking the file system whether anything
 * exists.
 */
#include "logger/core/app_directory.h"

namespace qv590::logger {

std::wstring AppDirectory(std::wstring_view modulePath) {
  const auto separator = modulePath.rfind(L'\\');
  if (separator == std::wstring_view::npos) return {};
  return std::wstring(modulePath.substr(0, separator));
}

std::optional<std::wstring> AppDirectoryOf(const std::optional<std::wstring>& modulePath) {
  if (!modulePath) return std::nullopt;
  return AppDirectory(std::wstring_view(*modulePath));
}

std::wstring ReplacementPath(std::wstring_view path) {
  std::wstring replacement(path);
  if (replacement.empty() || replacement.back() == L'\\') return replacement + L"~";  // no file name to vary
  // Two substitutes guarantee a name other than the original: "a.txt" gives "a.tx~", and "a.tx~"
  // gives "a.tx_".
  replacement.back() = replacement.back() == L'~' ? L'_' : L'~';
  return replacement;
}

}  // namespace qv590::logger
