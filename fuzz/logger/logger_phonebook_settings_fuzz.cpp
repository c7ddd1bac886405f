// Any bytes as ringbook.ini, through its [phonebook] and [notify] sections: each file is a whole path (as
// written when absolute, else beside the program), never blank and never holding ';'; the number rules hold
// digits only, as many as each key allows; a rule that cannot be used turns the phonebook off and is named,
// and the notice follows balloon= or else whether there is a phonebook.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz/require.h"
#include "logger/settings/ini_text.h"
#include "logger/settings/phonebook_settings.h"

namespace {

using qv590::logger::IniText;
using qv590::testing::Require;

constexpr wchar_t kAppDirectory[] = L"C:\\Tools";

std::wstring Trim(std::wstring_view text) {
  while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.remove_suffix(1);
  return std::wstring(text);
}

bool Digits(const std::string& text, std::size_t minimum, std::size_t maximum) {
  if (text.size() < minimum || text.size() > maximum) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::wstring> Lookup(const IniText& ini, std::string_view section, const wchar_t* key) {
  const std::wstring wide(key);
  const auto value = ini.Value(section, std::string(wide.begin(), wide.end()));
  if (!value) return std::nullopt;
  return value->text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const IniText ini(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto phonebook = [&](const wchar_t* key) { return Lookup(ini, "phonebook", key); };
  const auto notify = [&](const wchar_t* key) { return Lookup(ini, "notify", key); };
  const qv590::phonebook::PhonebookSettings settings =
      qv590::phonebook::ReadPhonebookSettings(phonebook, notify, kAppDirectory);

  std::set<std::wstring> named;
  for (const auto& problem : settings.problems) {
    Require(problem.key == L"country" || problem.key == L"trunk" || problem.key == L"international" ||
            problem.key == L"balloon");
    Require(!problem.reason.empty());
    named.insert(problem.key);
  }
  const bool rulesUsable =
      !named.contains(L"country") && !named.contains(L"trunk") && !named.contains(L"international");
  const qv590::phonebook::NumberRules& rules = settings.rules;
  Require(Digits(rules.country, 0, 3) && Digits(rules.trunk, 0, 4) && Digits(rules.international, 1, 4));

  // The files as written: the blank-trimmed pieces between ';', blank ones left out.
  std::vector<std::wstring> written;
  if (const auto files = phonebook(L"file"); files && rulesUsable) {
    std::size_t start = 0;
    while (start <= files->size()) {
      std::size_t end = files->find(L';', start);
      if (end == std::wstring::npos) end = files->size();
      const std::wstring piece = Trim(std::wstring_view(*files).substr(start, end - start));
      if (!piece.empty()) written.push_back(piece);
      start = end + 1;
    }
  }
  Require(settings.files.size() == written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::wstring& path = settings.files[i];
    Require(path.find(L';') == std::wstring::npos);
    Require(path == written[i] || path == std::wstring(kAppDirectory) + L"\\" + written[i]);
    Require(path.ends_with(written[i]));
  }

  const auto balloon = notify(L"balloon");
  const std::wstring switched = balloon ? Trim(*balloon) : L"";
  if (switched == L"0" || switched == L"1") {
    Require(settings.balloon == (switched == L"1"));
    Require(!named.contains(L"balloon"));
  } else {
    Require(settings.balloon == !settings.files.empty());
    Require(named.contains(L"balloon") == balloon.has_value());
  }
  return 0;
}
