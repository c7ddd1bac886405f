// Any bytes as ringbook.ini, through its [mqtt] section and the broker's address: settings that are used are
// whole and safe to put on the wire (a host of letters, digits, '.', '-', '_', a port, topics without wildcards,
// a desk without '/'), settings that are not are named, never with a password's value, and the password in
// clear is handed on exactly as written.
#include <cstdint>
#include <optional>
#include <string>

#include "base/printable_text.h"
#include "base/utf8.h"
#include "fuzz/require.h"
#include "logger/desk/desk_link.h"
#include "logger/desk/desk_topics.h"
#include "logger/settings/ini_text.h"
#include "logger/settings/mqtt_settings.h"

namespace {

using qv590::logger::IniText;
using qv590::logger::SettingsReading;
using qv590::testing::Require;

constexpr wchar_t kProtectedMark[] = L"protected:";

std::string Narrow(const wchar_t* key) {
  const std::wstring wide(key);
  return std::string(wide.begin(), wide.end());
}

bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

bool NoWildcard(const std::string& topic) { return topic.find_first_of("+#") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte names the computer, which is the desk's name unless desk= gives one.
  const std::wstring computers[] = {L"DESK-1", L"", L"a/b", L"D+#"};
  const std::wstring& computer = computers[data[0] % 4];
  const IniText ini(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const auto lookup = [&](const wchar_t* key) { return ini.Value("mqtt", Narrow(key)); };
  // The platform's protection stands in as a mark in front of the password.
  const auto unprotect = [&](const std::wstring& stored) -> std::optional<std::string> {
    if (!stored.starts_with(kProtectedMark)) return std::nullopt;
    return qv590::Utf8FromWide(std::wstring_view(stored).substr(std::size(kProtectedMark) - 1));
  };
  const SettingsReading reading = qv590::logger::ReadMqttSettings(lookup, computer, unprotect);

  const auto clear = lookup(qv590::logger::kPasswordKey);
  if (clear && clear->readable && !clear->text.empty())
    Require(reading.passwordInClear == qv590::Utf8FromWide(clear->text));
  else
    Require(!reading.passwordInClear);
  for (const auto& problem : reading.problems) {
    Require(!problem.reason.empty());
    if (problem.key == qv590::logger::kPasswordKey || problem.key == qv590::logger::kProtectedPasswordKey)
      Require(problem.value.empty());
  }

  using Outcome = SettingsReading::Outcome;
  const auto broker = lookup(L"broker");
  switch (reading.outcome) {
    case Outcome::Off:
      Require(reading.problems.empty());
      Require(!broker || broker->text.empty());
      return 0;
    case Outcome::Unusable: Require(!reading.problems.empty()); return 0;
    case Outcome::On: break;
  }
  Require(reading.problems.empty() && broker && broker->readable);
  const qv590::logger::MqttSettings& settings = reading.settings;
  Require(!settings.host.empty());
  for (const char c : settings.host) Require(IsHostCharacter(c));
  Require(settings.port != 0);
  Require(settings.tls == broker->text.starts_with(L"mqtts://"));
  Require(broker->text.find(qv590::WideFromUtf8(settings.host).value_or(L"?")) != std::wstring::npos);
  Require(qv590::IsValidUtf8(settings.topic) && NoWildcard(settings.topic) && qv590::IsPrintableText(settings.topic));
  Require(!settings.desk.empty() && NoWildcard(settings.desk) && settings.desk.find('/') == std::string::npos);
  Require(qv590::IsPrintableText(settings.desk));
  Require(!settings.password || settings.username);
  if (!lookup(L"desk") || lookup(L"desk")->text.empty()) Require(qv590::WideFromUtf8(settings.desk) == computer);

  const qv590::logger::DeskTopics topics(settings);
  Require(topics.call == settings.topic + "/call");
  for (const std::string* topic : {&topics.call, &topics.box, &topics.status, &topics.event})
    Require(NoWildcard(*topic) && qv590::IsValidUtf8(*topic));
  const auto options = qv590::logger::DeskClientOptions(settings, topics);
  Require(options.connect.clientId == "ringbook-" + settings.desk);
  return 0;
}
