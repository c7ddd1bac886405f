/*
 * Reads the phonebook's file list and number prefixes and the call notice switch through two
 * lookups, one for each section. Unusable values are gathered in the settings' problem list, and a
 * bad prefix also empties the file list. The balloon default follows from that list, so it is
 * worked out last. PhonebookProblemsText later tells from the problem keys which section to name.
 */
#include "logger/settings/phonebook_settings.h"

namespace qv590::phonebook {
namespace {

std::wstring Trim(std::wstring_view text) {
  while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.remove_suffix(1);
  return std::wstring(text);
}

// A drive letter with a colon, or a leading slash or backslash, which also covers network paths
// such as \\server\share.
bool IsAbsolute(std::wstring_view path) {
  return (path.size() >= 2 && path[1] == L':') || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

// A prefix or calling code: only digits, as many as the key allows.
bool TakeDigits(const logger::SettingLookup& lookup, const wchar_t* key, std::size_t minimum, std::size_t maximum,
                const wchar_t* reason, std::string& out, std::vector<logger::SettingProblem>& problems) {
  const std::optional<std::wstring> value = lookup(key);
  // An absent key is no error: out keeps its default from NumberRules.
  if (!value) return true;
  const std::wstring text = Trim(*value);
  // With a minimum of 0, as for trunk, empty text is accepted and clears the default "0". With a
  // minimum of 1 it is a problem.
  bool usable = text.size() >= minimum && text.size() <= maximum;
  for (const wchar_t c : text) usable = usable && c >= L'0' && c <= L'9';
  if (!usable) {
    problems.push_back({key, *value, reason});
    return false;
  }
  // Narrowing each wide character is lossless here because the loop above let only '0' to '9'
  // through.
  out.assign(text.begin(), text.end());
  return true;
}

}  // namespace

PhonebookSettings ReadPhonebookSettings(const logger::SettingLookup& phonebook, const logger::SettingLookup& notify,
                                        const std::wstring& appDirectory) {
  PhonebookSettings settings;
  if (const std::optional<std::wstring> files = phonebook(L"file")) {
    std::wstring_view rest = *files;
    // "a.csv; ;C:\b.vcf" gives two files: the blank entry is skipped, a.csv is put under
    // appDirectory and C:\b.vcf is kept as written.
    while (!rest.empty()) {
      const std::size_t end = rest.find(L';');
      const std::wstring path = Trim(rest.substr(0, end));
      if (!path.empty()) settings.files.push_back(IsAbsolute(path) ? path : appDirectory + L"\\" + path);
      if (end == std::wstring_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  bool usable = TakeDigits(phonebook, L"country", 1, 3, L"not a calling code of 1 to 3 digits", settings.rules.country,
                           settings.problems);
  // TakeDigits stands left of && so that it runs even when an earlier key failed; otherwise a
  // second bad prefix would go unreported.
  usable = TakeDigits(phonebook, L"trunk", 0, 4, L"not a prefix of at most 4 digits", settings.rules.trunk,
                      settings.problems) &&
           usable;
  usable = TakeDigits(phonebook, L"international", 1, 4, L"not a prefix of 1 to 4 digits", settings.rules.international,
                      settings.problems) &&
           usable;
  // Must come before the balloon default below, so that a phonebook turned off by a bad prefix
  // also turns the notice off unless balloon= is 1.
  if (!usable) settings.files.clear();

  settings.balloon = !settings.files.empty();
  if (const std::optional<std::wstring> balloon = notify(L"balloon")) {
    const std::wstring value = Trim(*balloon);
    if (value == L"0" || value == L"1")
      settings.balloon = value == L"1";
    else
      settings.problems.push_back({L"balloon", *balloon, L"not 0 or 1"});
  }
  return settings;
}

std::wstring PhonebookProblemsText(const std::wstring& settingsPath, const PhonebookSettings& settings) {
  bool phonebook = false, notify = false;
  // Every key other than balloon belongs to [phonebook]. With an empty problem list the text would
  // name [notify], so call this only when there are problems.
  for (const logger::SettingProblem& problem : settings.problems)
    (problem.key == L"balloon" ? notify : phonebook) = true;
  const wchar_t* sections = phonebook && notify ? L"sections [phonebook] and [notify]"
                            : phonebook         ? L"section [phonebook]"
                                                : L"section [notify]";
  // When both sections have problems, only the phonebook's consequence is given.
  const wchar_t* consequence = phonebook ? L"Ringbook runs without the phonebook until the file is corrected."
                                         : L"Ringbook gives the call notice as if balloon= were not written until the "
                                           L"file is corrected.";
  return logger::SettingProblemsText(settingsPath, sections, settings.problems, consequence);
}

}  // namespace qv590::phonebook
