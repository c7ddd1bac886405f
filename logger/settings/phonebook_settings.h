#pragma once
// The [phonebook] and [notify] sections of ringbook.ini, read at start:
//   [phonebook] file=a.csv;C:\Shared\office.vcf  country=44  trunk=0  international=00
//   [notify]    balloon=1
// Without a file the phonebook is off; the call notice is on with a phonebook and off without, unless
// balloon= says otherwise.
#include <string>
#include <vector>

#include "logger/settings/mqtt_settings.h"
#include "logger/settings/number_rules.h"

namespace qv590::phonebook {

inline constexpr char kPhonebookSection[] = "phonebook";
inline constexpr char kNotifySection[] = "notify";

struct PhonebookSettings {
  std::vector<std::wstring> files;  // full paths, in the order written; empty: no phonebook
  NumberRules rules;
  bool balloon = false;
  std::vector<logger::SettingProblem> problems;  // a value that cannot be used turns its section off
};

// The message naming the settings of these two sections that cannot be used, and what Ringbook does meanwhile.
std::wstring PhonebookProblemsText(const std::wstring& settingsPath, const PhonebookSettings& settings);

// appDirectory: the program's folder, which relative paths are beside.
PhonebookSettings ReadPhonebookSettings(const logger::SettingLookup& phonebook, const logger::SettingLookup& notify,
                                        const std::wstring& appDirectory);

}  // namespace qv590::phonebook
