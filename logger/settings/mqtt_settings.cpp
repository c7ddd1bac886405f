/*
 * Turns the text a lookup callback returns for each key into an MqttSettings, collecting a problem
 * for each value it refuses. ReadMqttSettings drives it: the clear password is taken first, then
 * the broker decides whether to go on, then the other keys are read through one SectionReader. The
 * helpers share the SettingsReading's problem list and carry on after a refusal, so one pass can
 * report several mistakes. The outcome is drawn from that list at the end, and the special members
 * keep the passwords from outliving the reading.
 */
#include "logger/settings/mqtt_settings.h"

#include "base/decimal_text.h"
#include "base/port_number.h"
#include "base/printable_text.h"
#include "base/utf8.h"
#include "base/wipe.h"

namespace qv590::logger {

namespace {

constexpr char kNotText[] = "not UTF-8 text: save ringbook.ini as UTF-8 (or as Unicode)";

// ASCII only; std::to_wstring would bring the C runtime's wide printf into the program.
std::wstring Widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Colon, slash and brackets are outside the set, so a bracketed IPv6 address or a path after the
// host is refused by ReadBroker.
bool IsHostCharacter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' || c == L'-' ||
         c == L'_';
}

class SectionReader {
 public:
  // Both are held by reference and must outlive the reader. ReadPassword also looks at the same
  // reading's problem list directly.
  SectionReader(const SettingTextLookup& lookup, SettingsReading& reading) : lookup_(lookup), reading_(reading) {}

  // The value, with an over-long one or one that is not text reported; nullopt when absent or empty.
  std::optional<std::wstring> Value(const wchar_t* key, bool secret = false,
                                    std::size_t maxLength = kMaxSettingLength) {
    std::optional<SettingText> value = lookup_(key);
    if (!value || value->text.empty()) return std::nullopt;
    if (!value->readable) {
      // A secret is reported with an empty value, so the message names the key without showing
      // what was typed. The text read is wiped before it is dropped.
      Problem(key, secret ? L"" : value->text, kNotText);
      WipeString(value->text);
      return std::nullopt;
    }
    if (value->text.size() > maxLength) {
      // The first 40 characters are enough to recognise the value without filling the message box.
      TooLong(key, secret ? L"" : value->text.substr(0, 40) + L"...", maxLength);
      WipeString(value->text);
      return std::nullopt;
    }
    return std::move(value->text);
  }

  void TooLong(const wchar_t* key, std::wstring_view shown, std::size_t maxLength) {
    std::string reason = "longer than ";
    // With the usual limit the reason reads "longer than 255 characters".
    AppendDecimal(reason, static_cast<long long>(maxLength)) += " characters";
    Problem(key, shown, reason);
  }

  // The reason is ASCII, kept narrow until here: half the bytes in the program.
  void Problem(const wchar_t* key, std::wstring_view value, std::string_view reason) {
    reading_.problems.push_back({key, std::wstring(value), Widen(reason)});
  }

 private:
  const SettingTextLookup& lookup_;
  SettingsReading& reading_;
};

// host[:port], mqtt://host[:port] (plain) or mqtts://host[:port] (TLS, port 8883 unless given).
void ReadBroker(SectionReader& section, const std::wstring& broker, MqttSettings& settings) {
  std::wstring_view address = broker;
  constexpr std::wstring_view kPlain = L"mqtt://", kTls = L"mqtts://";
  if (address.starts_with(kTls)) {
    settings.tls = true;
    settings.port = kDefaultTlsPort;
    address.remove_prefix(kTls.size());
  } else if (address.starts_with(kPlain)) {
    address.remove_prefix(kPlain.size());
  } else if (address.find(L"://") != std::wstring_view::npos) {
    section.Problem(L"broker", broker, "the address must be host[:port], mqtt://host[:port] or mqtts://host[:port]");
    return;
  }
  // The last colon splits host from port: "broker:1884" gives "broker" and "1884". Without a
  // colon, rfind returns npos and substr takes the whole address. In "::1" the host part would be
  // ":", which the character check refuses.
  const std::size_t colon = address.rfind(L':');
  const std::wstring_view host = address.substr(0, colon);
  bool hostOk = !host.empty();
  for (const wchar_t c : host) hostOk = hostOk && IsHostCharacter(c);
  if (!hostOk) {
    section.Problem(L"broker", broker, "the host must be a name or an IPv4 address (letters, digits, '.', '-')");
    return;
  }
  settings.host = Utf8FromWide(host);
  // No port was written, so the one already in settings stays: 1883 by default, or 8883 if the
  // mqtts branch set it.
  if (colon == std::wstring_view::npos) return;
  const std::optional<std::uint16_t> port = ParsePort(address.substr(colon + 1));
  if (!port) {
    section.Problem(L"broker", broker, "the port must be a number from 1 to 65535");
    return;
  }
  settings.port = *port;
}

// A topic prefix or desk name: no wildcards, no control characters; a desk also no '/'.
void ReadTopicPart(SectionReader& section, const wchar_t* key, const std::wstring& value, bool isDesk,
                   std::string& out) {
  const bool wildcard = value.find_first_of(L"+#") != std::wstring::npos;
  if (wildcard || !IsPrintableText(value) || (isDesk && value.find(L'/') != std::wstring::npos)) {
    section.Problem(key, value,
                    isDesk ? "a desk name cannot hold '/', '+', '#' or control characters"
                           : "a topic cannot hold '+', '#' or control characters");
    return;
  }
  out = Utf8FromWide(value);
}

// A hub's discovery prefix: topic levels that are neither empty nor wildcards, no control characters.
void ReadDiscoveryPrefix(SectionReader& section, const std::wstring& value, std::string& out) {
  // front and back need a non-empty value, which Value guarantees by returning nullopt for empty
  // text. "/ha", "ha/" and "a//b" each hold an empty level.
  const bool emptyLevel = value.front() == L'/' || value.back() == L'/' || value.find(L"//") != std::wstring::npos;
  if (emptyLevel || value.find_first_of(L"+#") != std::wstring::npos || !IsPrintableText(value)) {
    section.Problem(L"discovery", value,
                    "a discovery prefix cannot hold '+', '#', empty levels ('//', a '/' at either end) or control "
                    "characters");
    return;
  }
  out = Utf8FromWide(value);
}

// Characters, not UTF-8 bytes.
std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. The two bytes C3 A9
  // therefore count as one character: C3 & C0 is C0, A9 & C0 is 80.
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The password in clear as written, taken before anything else is looked at: it is protected whatever else
// the section holds, however long it is.
void TakePasswordInClear(const SettingTextLookup& lookup, SettingsReading& reading) {
  std::optional<SettingText> clear = lookup(kPasswordKey);
  // No length check here: a password that ReadPassword later finds too long is still handed on.
  // One that is not text is left out, and ReadPassword reports it.
  if (clear && clear->readable && !clear->text.empty()) reading.passwordInClear = Utf8FromWide(clear->text);
  // The wide copy is wiped whether or not it was taken.
  if (clear) WipeString(clear->text);
}

// The clear password wins; else the protected one, which must unprotect. Neither value is ever shown.
std::optional<std::string> ReadPassword(SectionReader& section, const PasswordUnprotect& unprotect,
                                        SettingsReading& reading) {
  std::optional<std::string> password;
  if (reading.passwordInClear) {
    password = reading.passwordInClear;
  } else {
    // Not taken in clear: absent, empty, or not text, which Value names.
    const std::size_t problems = reading.problems.size();
    // Called only for the problem it may add. Value returns nullopt both for an absent key and for
    // one that is not text, so the size of the problem list tells the two apart. A clear password
    // that cannot be read must not fall back silently to the older protected one.
    section.Value(kPasswordKey, true);
    if (reading.problems.size() != problems) return std::nullopt;
    std::optional<std::wstring> stored = section.Value(kProtectedPasswordKey, true, kMaxProtectedPasswordLength);
    if (!stored) return std::nullopt;
    password = unprotect(*stored);
    if (!password) {
      section.Problem(kProtectedPasswordKey, L"",
                      "cannot be read back by this Windows user on this computer: write the password again as "
                      "password=... (Ringbook protects it at start)");
      return std::nullopt;
    }
  }
  // Applies to both sources. The protected text has its own, larger limit above, so the password
  // that comes out of it is measured here.
  if (CharacterCount(*password) > kMaxSettingLength) {
    section.TooLong(kPasswordKey, L"", kMaxSettingLength);
    WipeString(*password);
    return std::nullopt;
  }
  return password;
}

// An absent or empty key leaves out untouched, which keeps the default from MqttSettings. Other
// spellings such as "yes" or "01" are problems.
void ReadSwitch(SectionReader& section, const wchar_t* key, bool& out) {
  const std::optional<std::wstring> value = section.Value(key);
  if (!value) return;
  if (*value == L"1")
    out = true;
  else if (*value == L"0")
    out = false;
  else
    section.Problem(key, *value, "must be 1 (on) or 0 (off)");
}

}  // namespace

SettingsReading ReadMqttSettings(const SettingTextLookup& lookup, const std::wstring& computerName,
                                 const PasswordUnprotect& unprotect) {
  SettingsReading reading;
  // Must come before the broker is looked at: the return for a missing broker below still has to
  // carry the clear password to the caller.
  TakePasswordInClear(lookup, reading);
  SectionReader section(lookup, reading);
  const std::optional<std::wstring> broker = section.Value(L"broker");
  if (!broker) {
    // An over-long broker is a problem to show; an empty or absent one means MQTT is off.
    reading.outcome = reading.problems.empty() ? SettingsReading::Outcome::Off : SettingsReading::Outcome::Unusable;
    return reading;
  }
  MqttSettings& settings = reading.settings;
  // A refused broker does not stop the reading; the remaining keys are checked so that their
  // problems show in the same message.
  ReadBroker(section, *broker, settings);
  if (const auto topic = section.Value(L"topic")) ReadTopicPart(section, L"topic", *topic, false, settings.topic);
  const std::optional<std::wstring> desk = section.Value(L"desk");
  // The computer's name goes through the same check as a written desk, so one holding a forbidden
  // character is reported under the desk key.
  const std::wstring deskName = desk ? *desk : computerName;
  if (deskName.empty())
    section.Problem(L"desk", L"", "no desk name, and the computer's name could not be read");
  else
    ReadTopicPart(section, L"desk", deskName, true, settings.desk);
  if (const auto username = section.Value(L"username")) settings.username = Utf8FromWide(*username);
  if (auto password = ReadPassword(section, unprotect, reading)) {
    if (settings.username)
      settings.password = std::move(password);
    else
      section.Problem(kPasswordKey, L"", "a password needs a username");
    // Moving from the optional leaves it engaged with a moved-from string that may still hold its
    // bytes, and in the other branch the password is there whole. Both are wiped here.
    if (password) WipeString(*password);
  }
  if (const auto caFile = section.Value(L"cafile")) settings.caFile = *caFile;
  ReadSwitch(section, L"publish", settings.publish);
  ReadSwitch(section, L"subscribe", settings.subscribe);
  if (const auto prefix = section.Value(L"discovery")) ReadDiscoveryPrefix(section, *prefix, settings.discovery);
  ReadSwitch(section, L"discovery_legacy", settings.discoveryLegacy);
  if (const auto senders = section.Value(L"senders")) {
    if (*senders == L"bound" || *senders == L"any")
      settings.boundSenders = *senders == L"bound";
    else
      section.Problem(L"senders", *senders,
                      "must be any (calls from any client) or bound (each desk under its own level)");
  }
  // One problem is enough for Unusable. The settings may be partly filled by then, so callers must
  // look at the outcome before using them.
  reading.outcome = reading.problems.empty() ? SettingsReading::Outcome::On : SettingsReading::Outcome::Unusable;
  return reading;
}

// The single problem has neither key nor value, so SettingProblemsText prints only its reason
// after the dash.
SettingsReading UnreadableSettings() {
  SettingsReading reading;
  reading.outcome = SettingsReading::Outcome::Unusable;
  reading.problems.push_back(
      {L"", L"", L"the file is neither UTF-8 nor UTF-16 with a byte order mark: save it as UTF-8 (or as Unicode)"});
  return reading;
}

// Only the problems are really moved. The settings and the clear password are copied, then wiped
// in the source, which keeps its outcome but no password.
SettingsReading::SettingsReading(SettingsReading&& other) noexcept
    : outcome(other.outcome),
      settings(other.settings),
      problems(std::move(other.problems)),
      passwordInClear(other.passwordInClear) {
  other.WipePasswords();
}

SettingsReading& SettingsReading::operator=(SettingsReading&& other) noexcept {
  if (this == &other) return *this;
  // The old passwords are wiped before the assignments, which could otherwise release their
  // buffers with the bytes still in them. The self-assignment test above keeps this from
  // destroying the only copy.
  WipePasswords();
  outcome = other.outcome;
  settings = other.settings;
  problems = std::move(other.problems);
  passwordInClear = other.passwordInClear;
  other.WipePasswords();
  return *this;
}

SettingsReading::~SettingsReading() { WipePasswords(); }

// Wiping comes before reset, since reset alone frees the string without clearing it. Afterwards
// both optionals are empty, so a second call does nothing.
void SettingsReading::WipePasswords() {
  if (passwordInClear) WipeString(*passwordInClear);
  if (settings.password) WipeString(*settings.password);
  passwordInClear.reset();
  settings.password.reset();
}

// Each problem becomes one line: key "senders" with value "all" starts "senders=all  - ". With an
// empty value, as for a password, it is "password  - " and the reason.
std::wstring SettingProblemsText(const std::wstring& settingsPath, std::wstring_view sections,
                                 const std::vector<SettingProblem>& problems, std::wstring_view consequence) {
  std::wstring text = L"Ringbook cannot use these settings in " + settingsPath + L", ";
  text.append(sections).append(L":\n");
  for (const SettingProblem& problem : problems) {
    text += L"\n" + problem.key;
    if (!problem.value.empty()) text += L"=" + problem.value;
    text += (problem.key.empty() ? L"" : L"  ") + std::wstring(L"- ") + problem.reason;
  }
  return text.append(L"\n\n").append(consequence);
}

std::wstring SettingProblemsText(const std::wstring& settingsPath, const std::vector<SettingProblem>& problems) {
  return SettingProblemsText(settingsPath, L"section [mqtt]", problems,
                             L"Ringbook runs without MQTT until the file is corrected.");
}

}  // namespace qv590::logger
