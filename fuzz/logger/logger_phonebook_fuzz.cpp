// Any bytes as a phonebook file, loaded and looked up under each kind of number rules an office writes: the
// text decodes to UTF-8, a missing file beside it is named, every number of a kept contact finds the first
// contact with that number, and numbers cut from the input have one form that comes back from its E.164 form.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "fuzz/require.h"
#include "logger/phonebook/csv_table.h"
#include "logger/phonebook/phone_number.h"
#include "logger/phonebook/phonebook.h"
#include "logger/phonebook/phonebook_files.h"
#include "logger/phonebook/quoted_printable.h"
#include "logger/phonebook/text_decoding.h"

namespace {

using qv590::phonebook::CanonicalNumber;
using qv590::phonebook::NumberRules;
using qv590::testing::Require;

// The code page's part: each byte is its own code point, as in ISO-8859-1.
std::string Latin1ToUtf8(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) qv590::AppendUtf8(text, static_cast<unsigned char>(c));
  return text;
}

bool AllDigits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A prefix of 0 to maximum digits, as the settings allow, from one byte.
std::string Digits(std::uint8_t byte, std::size_t minimum, std::size_t maximum) {
  const std::size_t count = minimum + byte % (maximum - minimum + 1);
  std::string digits;
  for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + (byte >> (i + 2)) % 10);
  return digits;
}

// What Canonical promises of any text: digits only; the E.164 form exactly when the calling code is known and
// there are 1 to 15 digits, and that form read again is the same number.
void CheckNumber(std::string_view written, const NumberRules& rules) {
  const CanonicalNumber number = qv590::phonebook::Canonical(written, rules);
  Require(AllDigits(number.digits));
  const std::string e164 = qv590::phonebook::E164(number);
  Require(e164.empty() == (!number.withCountry || number.digits.empty() || number.digits.size() > 15));
  if (e164.empty()) return;
  Require(e164 == "+" + number.digits);
  const CanonicalNumber again = qv590::phonebook::Canonical(e164, rules);
  Require(again.withCountry && again.digits == number.digits);
}

void CheckLoad(const std::string& bytes, const NumberRules& rules) {
  const auto read = [&](const std::wstring& path) -> std::optional<std::string> {
    if (path == L"missing.csv") return std::nullopt;
    return bytes;
  };
  const qv590::phonebook::FileContacts file = qv590::phonebook::ContactsFromFile(bytes, Latin1ToUtf8);
  const qv590::phonebook::LoadedPhonebook loaded =
      qv590::phonebook::LoadPhonebook({L"a.csv", L"missing.csv"}, rules, read, Latin1ToUtf8);
  std::vector<std::wstring> broken;
  if (file.broken) broken.push_back(L"a.csv");
  broken.push_back(L"missing.csv");
  Require(loaded.brokenFiles == broken);

  // The first contact with each number, as the lookup must find it.
  std::map<std::string, std::string> first;
  for (const qv590::phonebook::Contact& contact : file.contacts) {
    Require(qv590::IsValidUtf8(contact.name));
    for (const std::string& written : contact.numbers) {
      Require(qv590::IsValidUtf8(written));
      CheckNumber(written, rules);
      const CanonicalNumber number = qv590::phonebook::Canonical(written, rules);
      if (!number.digits.empty() && number.digits.size() <= 18) first.emplace(number.digits, contact.name);
    }
  }
  for (const qv590::phonebook::Contact& contact : file.contacts) {
    for (const std::string& written : contact.numbers) {
      const CanonicalNumber number = qv590::phonebook::Canonical(written, rules);
      const auto name = loaded.phonebook.Find(written);
      const auto expected = first.find(number.digits);
      if (expected == first.end())
        Require(!name);  // no digits, or more than any number has
      else
        Require(name && *name == expected->second);
    }
  }
  Require(loaded.phonebook.NumberCount() >= first.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // A few bytes from the end choose an office's own setting and where numbers are cut from the file.
  const NumberRules own{Digits(input.ConsumeIntegral<std::uint8_t>(), 0, 3),
                        Digits(input.ConsumeIntegral<std::uint8_t>(), 0, 4),
                        Digits(input.ConsumeIntegral<std::uint8_t>(), 1, 4)};
  std::size_t cuts[4][2];
  for (auto& cut : cuts)
    cut[0] = input.ConsumeIntegral<std::uint16_t>(), cut[1] = input.ConsumeIntegral<std::uint8_t>();
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  const std::string text = qv590::phonebook::DecodeFileText(bytes, Latin1ToUtf8);
  Require(qv590::IsValidUtf8(text));
  Require(qv590::phonebook::DecodeQuotedPrintable(bytes).size() <= bytes.size());
  const char separator = qv590::phonebook::CsvSeparator(text);
  Require(separator == ',' || separator == ';');
  (void)qv590::phonebook::ParseCsv(text);

  const NumberRules settings[] = {
      {"44", "0", "00"}, {"1", "", "011"}, {"39", "", "00"}, {"", "0", "00"}, {"", "", "00"}, own,
  };
  for (const NumberRules& rules : settings) {
    CheckLoad(bytes, rules);
    for (const auto& cut : cuts) {
      const std::size_t at = bytes.empty() ? 0 : cut[0] % bytes.size();
      CheckNumber(std::string_view(bytes).substr(at, cut[1] % 40), rules);
    }
  }
  return 0;
}
