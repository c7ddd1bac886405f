/*
 * Turns the text of the history settings into checked values, and a window place back into text.
 * ReadHistorySettings fetches the raw strings and HistorySettingsOf decides what they mean,
 * keeping the defaults where a value does not parse. Numbers go through NumberIn, so one rule
 * covers blanks, sign, length and range.
 */
#include "logger/settings/history_settings.h"

#include "base/decimal_text.h"
#include "base/utf8.h"

namespace qv590::history {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A whole number within [low, high], an optional minus sign before its digits.
std::optional<int> NumberIn(std::string_view text, int low, int high) {
  text = Trimmed(text);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // At most six digits keep the value within 999999, so the int cannot overflow before the range
  // is checked.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

HistorySettings HistorySettingsOf(bool iniFound, std::optional<std::string_view> keep,
                                  std::optional<std::string_view> months, std::optional<std::string_view> window) {
  HistorySettings settings;
  // Only "0", blanks aside, turns the history off in an existing file; "00" or "no" leaves it on.
  settings.on = iniFound && !(keep && Trimmed(*keep) == "0");
  if (months)
    if (const std::optional<int> value = NumberIn(*months, 1, kMaxMonths)) settings.months = *value;
  if (window) settings.place = ParseWindowPlace(*window);
  return settings;
}

std::string WindowPlaceText(const WindowPlace& place) {
  std::string text;
  AppendDecimal(text, place.left) += ',';
  AppendDecimal(text, place.top) += ',';
  AppendDecimal(text, place.width) += ',';
  AppendDecimal(text, place.height);
  return text;
}

HistorySettings ReadHistorySettings(const std::optional<logger::IniText>& file) {
  if (!file) return HistorySettingsOf(false, std::nullopt, std::nullopt, std::nullopt);
  // The views in found point into these strings, which therefore have to live until
  // HistorySettingsOf returns.
  std::string values[3];
  std::optional<std::string_view> found[3];
  const char* const keys[] = {"keep", "months", "window"};
  for (int i = 0; i < 3; ++i) {
    const std::optional<logger::SettingText> value = file->Value("history", keys[i]);
    if (!value || !value->readable) continue;
    values[i] = Utf8FromWide(value->text);
    found[i] = values[i];
  }
  return HistorySettingsOf(true, found[0], found[1], found[2]);
}

std::optional<WindowPlace> ParseWindowPlace(std::string_view text) {
  int values[4] = {};
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = text.find(',');
    // A comma must follow each of the first three fields and not the fourth, so "1,2,3" and
    // "1,2,3,4,5" are both refused.
    if ((comma == std::string_view::npos) != (i == 3)) return std::nullopt;
    // Left and top may be negative, as on a screen left of the main one; width and height start at
    // 1.
    const std::optional<int> value =
        i < 2 ? NumberIn(text.substr(0, comma), -32768, 32767) : NumberIn(text.substr(0, comma), 1, 32767);
    if (!value) return std::nullopt;
    values[i] = *value;
    if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
  }
  return WindowPlace{values[0], values[1], values[2], values[3]};
}

}  // namespace qv590::history
