#include <windows.h>

#include <string>

#include "virtual_box/simulator/program_folder.h"

namespace qv590::box {

std::string ProgramFolder() {
  // Room for the longest path the system allows; the box opens files with the same 8-bit names.
  std::string path(32768, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace qv590::box
