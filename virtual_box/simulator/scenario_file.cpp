#include "virtual_box/simulator/scenario_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "virtual_box/protocol/text.h"

namespace qv590::box {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool HasDrive(std::string_view path) { return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':'; }

bool IsAbsolute(std::string_view path) {
  return (!path.empty() && IsSeparator(path[0])) || (HasDrive(path) && path.size() >= 3 && IsSeparator(path[2]));
}

// The name parts between separators, without empty ones and ".".
std::vector<std::string_view> Parts(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    const std::string_view part = path.substr(start, i - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = i + 1;
  }
  return parts;
}

bool SamePart(std::string_view a, std::string_view b, bool ignoreCase) {
  if (!ignoreCase) return a == b;
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

// CON, COM1, "nul.txt", "Aux  .log": Windows opens the device whatever follows the first dot.
bool IsDeviceName(std::string_view part) {
  std::string_view base = part.substr(0, part.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  static constexpr std::array<std::string_view, 7> kNames = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  if (std::find(kNames.begin(), kNames.end(), upper) != kNames.end()) return true;
  if (upper.size() != 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) return false;
  const auto last = static_cast<unsigned char>(upper[3]);
  return (last >= '0' && last <= '9') || last == 0xB9 || last == 0xB2 || last == 0xB3;  // also 1, 2, 3 raised
}

// Why the part cannot name a file inside the folder; empty when it can.
std::string_view PartRefusal(std::string_view part) {
  if (part.find(':') != std::string_view::npos) return "a drive, stream or device (':') is refused";
  if (part.back() == '.' || part.back() == ' ') return "'..' and names ending in a dot or a blank are refused";
  if (IsDeviceName(part)) return "device names are refused";
  return {};
}

ScenarioPath Refused(std::string_view why, std::string_view requested) { return {{}, Cat({why, ": ", requested})}; }

// Whether path lies inside folder, both as the file system has them once links are followed.
bool LiesInside(const fs::path& folder, const fs::path& path) {
  std::error_code error;
  const fs::path realFolder = fs::canonical(folder, error);
  if (error) return false;
  const fs::path realPath = fs::canonical(path, error);
  if (error) return false;
  const auto mismatch = std::mismatch(realFolder.begin(), realFolder.end(), realPath.begin(), realPath.end());
  return mismatch.first == realFolder.end() && mismatch.second != realPath.end();
}

}  // namespace

ScenarioPath CheckScenarioPath(std::string_view folder, std::string_view requested) {
  if (requested.empty()) return {{}, "no file named"};
  if (requested.size() >= 2 && IsSeparator(requested[0]) && IsSeparator(requested[1]))
    return Refused("network and device paths are refused", requested);
  if (HasDrive(requested) && !IsAbsolute(requested)) return Refused("a path relative to a drive is refused", requested);
  std::vector<std::string_view> parts = Parts(requested);
  if (IsAbsolute(requested)) {
    // Only a path that starts with the folder itself.
    const std::vector<std::string_view> folderParts = Parts(folder);
    const bool ignoreCase = HasDrive(folder);
    const bool inside =
        parts.size() > folderParts.size() &&
        std::equal(folderParts.begin(), folderParts.end(), parts.begin(),
                   [ignoreCase](std::string_view a, std::string_view b) { return SamePart(a, b, ignoreCase); }) &&
        (HasDrive(folder) == HasDrive(requested));
    if (!inside) return Refused("only files inside the scenario folder are played", requested);
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(folderParts.size()));
  }
  if (parts.empty()) return Refused("names no file", requested);
  const char separator = folder.find('\\') != std::string_view::npos ? '\\' : '/';
  std::string path(folder);
  while (!path.empty() && IsSeparator(path.back())) path.pop_back();
  for (const std::string_view part : parts) {
    if (const std::string_view why = PartRefusal(part); !why.empty()) return Refused(why, requested);
    path += separator;
    path += part;
  }
  return {std::move(path), {}};
}

ScenarioText ReadBoxScenario(const std::string& folder, std::string_view requested) {
  const ScenarioPath checked = CheckScenarioPath(folder, requested);
  if (checked.path.empty()) return {std::nullopt, checked.error};
  const std::string cannotRead = Cat({"cannot read ", requested});
  std::error_code error;
  // Not a pipe or anything else that may keep the box waiting.
  if (!fs::is_regular_file(checked.path, error) || !LiesInside(folder, checked.path)) return {std::nullopt, cannotRead};
  const std::string tooLarge = Cat({requested, " is larger than ", std::to_string(kMaxScenarioBytes), " bytes"});
  const std::uintmax_t size = fs::file_size(checked.path, error);
  if (error) return {std::nullopt, cannotRead};
  if (size > kMaxScenarioBytes) return {std::nullopt, tooLarge};
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(checked.path.c_str(), "rb"), &std::fclose);
  if (!file) return {std::nullopt, cannotRead};
  std::string text(kMaxScenarioBytes + 1, '\0');  // one byte more shows a file that grew meanwhile
  const std::size_t read = std::fread(text.data(), 1, text.size(), file.get());
  if (std::ferror(file.get())) return {std::nullopt, cannotRead};
  if (read > kMaxScenarioBytes) return {std::nullopt, tooLarge};
  text.resize(read);
  return {std::move(text), {}};
}

}  // namespace qv590::box
