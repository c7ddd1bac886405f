/*
 * Finds the folder from the text alone: "C:\Apps\x.exe" gives "C:\Apps", "C:\x.exe" gives "C:".
 */
#include "app_directory.h"

namespace qv590 {

std::wstring AppDirectory(std::wstring_view modulePath) {
  const auto separator = modulePath.rfind(L'\\');
  if (separator == std::wstring_view::npos) return {};
  return std::wstring(modulePath.substr(0, separator));
}

}  // namespace qv590
