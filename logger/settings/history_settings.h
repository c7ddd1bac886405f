#pragma once
// The [history] section of ringbook.ini: the history is on whenever the file exists, off with keep=0; months=N
// (1-1200, default 24) calendar months are kept; window=left,top,width,height is where its window was last.
#include <optional>
#include <string>
#include <string_view>

#include "logger/settings/ini_text.h"

namespace qv590::history {

inline constexpr int kDefaultMonths = 24;
inline constexpr int kMaxMonths = 1200;

struct WindowPlace {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const WindowPlace&) const = default;
};

struct HistorySettings {
  bool on = false;
  int months = kDefaultMonths;
  std::optional<WindowPlace> place;
};

// iniFound: ringbook.ini exists beside the program. A value that is not one of the above counts as absent.
HistorySettings HistorySettingsOf(bool iniFound, std::optional<std::string_view> keep,
                                  std::optional<std::string_view> months, std::optional<std::string_view> window);
// "left,top,width,height", as window= holds it.
std::string WindowPlaceText(const WindowPlace& place);
std::optional<WindowPlace> ParseWindowPlace(std::string_view text);

// The [history] section of a file of that text (nullopt: there is no file).
HistorySettings ReadHistorySettings(const std::optional<logger::IniText>& file);

}  // namespace qv590::history
