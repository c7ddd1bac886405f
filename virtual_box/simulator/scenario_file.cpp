/*
 * Decides which file a play request may name and reads it. CheckScenarioPath works on the text
 * alone: it splits the request into parts, removes the folder's own parts from an absolute path,
 * refuses parts that could lead elsewhere, and joins the rest to the folder. ReadBoxScenario
 * passes the accepted path on to be read, with a size limit, and turns each failure into a message
 * for the user.
 */
#include "virtual_box/simulator/scenario_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "virtual_box/protocol/text.h"

namespace qv590::box {
namespace {

// Both kinds count on every platform, so a request is split the same way wherever the box runs.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool HasDrive(std::string_view path) { return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':'; }

// "/a" and "C:\a" are absolute; "C:a" is not, because Windows resolves it against the current
// folder of that drive.
bool IsAbsolute(std::string_view path) {
  return (!path.empty() && IsSeparator(path[0])) || (HasDrive(path) && path.size() >= 3 && IsSeparator(path[2]));
}

// The name parts between separators, without empty ones and ".".
std::vector<std::string_view> Parts(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one step past the end so that the last part is stored too: "a//./b" gives "a" and "b". A
  // ".." is kept as a part for PartRefusal to turn down.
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
  // Without a dot, find gives npos and the whole part is the base.
  std::string_view base = part.substr(0, part.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  static constexpr std::array<std::string_view, 7> kNames = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  if (std::find(kNames.begin(), kNames.end(), upper) != kNames.end()) return true;
  // Only a prefix and exactly one more character make a port name: "COM1" goes on to the digit
  // check, "COM10" is an ordinary name.
  if (upper.size() != 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) return false;
  const auto last = static_cast<unsigned char>(upper[3]);
  return (last >= '0' && last <= '9') || last == 0xB9 || last == 0xB2 || last == 0xB3;  // also 1, 2, 3 raised
}

// Why the part cannot name a file inside the folder; empty when it can.
std::string_view PartRefusal(std::string_view part) {
  // The drive of an accepted absolute path is not seen here, since it was removed with the
  // folder's parts.
  if (part.find(':') != std::string_view::npos) return "a drive, stream or device (':') is refused";
  // back() needs a part that is not empty, which Parts ensures. Windows drops dots and blanks at
  // the end of a name, so such a name would open a different file.
  if (part.back() == '.' || part.back() == ' ') return "'..' and names ending in a dot or a blank are refused";
  if (IsDeviceName(part)) return "device names are refused";
  return {};
}

ScenarioPath Refused(std::string_view why, std::string_view requested) { return {{}, Cat({why, ": ", requested})}; }

}  // namespace

ScenarioPath CheckScenarioPath(std::string_view folder, std::string_view requested) {
  if (requested.empty()) return {{}, "no file named"};
  // Must come before the split: Parts drops empty parts, so "//host/a" would look the same as
  // "/host/a".
  if (requested.size() >= 2 && IsSeparator(requested[0]) && IsSeparator(requested[1]))
    return Refused("network and device paths are refused", requested);
  if (HasDrive(requested) && !IsAbsolute(requested)) return Refused("a path relative to a drive is refused", requested);
  std::vector<std::string_view> parts = Parts(requested);
  if (IsAbsolute(requested)) {
    // Only a path that starts with the folder itself.
    const std::vector<std::string_view> folderParts = Parts(folder);
    // A drive letter marks a Windows folder, where names differing only in case are the same.
    const bool ignoreCase = HasDrive(folder);
    // The size test must come first, as std::equal reads as many parts from the request as the
    // folder has. It asks for more, not the same number, because the folder itself is no file.
    const bool inside =
        parts.size() > folderParts.size() &&
        std::equal(folderParts.begin(), folderParts.end(), parts.begin(),
                   [ignoreCase](std::string_view a, std::string_view b) { return SamePart(a, b, ignoreCase); }) &&
        (HasDrive(folder) == HasDrive(requested));
    if (!inside) return Refused("only files inside the scenario folder are played", requested);
    // With folder "C:\box\scenarios", the request "c:/BOX/scenarios/a.txt" leaves "a.txt", which
    // is then joined to the folder as the box spells it.
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(folderParts.size()));
  }
  // Reached by requests such as "." or "./", whose parts were all dropped.
  if (parts.empty()) return Refused("names no file", requested);
  // Follows the folder's own style, so a request typed with the other separator still gives a
  // uniform path.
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
  // An empty path marks a refusal; an accepted one holds at least one part and so is not empty.
  if (checked.path.empty()) return {std::nullopt, checked.error};
  std::string text;
  switch (ReadRegularFileInside(folder, checked.path, kMaxScenarioBytes, text)) {
    case FileRead::Read: return {std::move(text), {}};
    case FileRead::TooLarge:
      return {std::nullopt, Cat({requested, " is larger than ", std::to_string(kMaxScenarioBytes), " bytes"})};
    case FileRead::CannotRead: break;
  }
  return {std::nullopt, Cat({"cannot read ", requested})};
}

}  // namespace qv590::box
