#pragma once
// The [mqtt] section of ringbook.ini, read once at start: checked whole, so Ringbook either uses every
// setting or none of them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/function_ref.h"
#include "logger/settings/ini_text.h"

namespace qv590::logger {

inline constexpr wchar_t kSettingsFileName[] = L"ringbook.ini";
inline constexpr wchar_t kSettingsSection[] = L"mqtt";
inline constexpr std::uint16_t kDefaultPort = 1883;
inline constexpr std::uint16_t kDefaultTlsPort = 8883;  // broker=mqtts://host
inline constexpr std::size_t kMaxSettingLength = 255;   // characters of any one value
// The administrator writes the password in clear under kPasswordKey; Ringbook then keeps it only in the
// platform's per-user protected form under kProtectedPasswordKey, which is longer than any plain value.
inline constexpr wchar_t kPasswordKey[] = L"password";
inline constexpr wchar_t kProtectedPasswordKey[] = L"password_protected";
inline constexpr std::size_t kMaxProtectedPasswordLength = 4000;

struct MqttSettings {
  std::string host;  // UTF-8 like every text below
  std::uint16_t port = kDefaultPort;
  bool tls = false;     // broker=mqtts://...
  std::wstring caFile;  // the office's own authority for TLS, as written; empty: the system's trusted roots
  std::string topic = "qv590";
  std::string desk;
  std::optional<std::string> username;
  std::optional<std::string> password;
  bool publish = true;
  bool subscribe = false;
  std::string discovery;         // a hub's discovery prefix (homeassistant); empty: no discovery
  bool discoveryLegacy = false;  // one config message per entity instead of one for the device
  // senders=bound: a call from another desk counts only under <topic>/desk/<its desk>/call, a level the broker's
  // access list binds to the sender's user; senders=any (the default): also <topic>/call, from any client.
  bool boundSenders = false;
};

struct SettingProblem {
  std::wstring key;
  std::wstring value;  // as written; never the password's
  std::wstring reason;
};

struct SettingsReading {
  enum class Outcome { Off, On, Unusable };
  Outcome outcome = Outcome::Off;
  MqttSettings settings;                 // Outcome::On only
  std::vector<SettingProblem> problems;  // Outcome::Unusable only
  // The password as written in clear (UTF-8), whatever the outcome and whatever else the section holds: to be
  // protected and the clear key removed.
  std::optional<std::string> passwordInClear;

  SettingsReading() = default;
  SettingsReading(const SettingsReading&) = delete;
  SettingsReading& operator=(const SettingsReading&) = delete;
  // A move copies the password and wipes it where it was: a moved string may keep its bytes in place.
  SettingsReading(SettingsReading&& other) noexcept;
  SettingsReading& operator=(SettingsReading&& other) noexcept;
  ~SettingsReading();  // wipes the password

 private:
  void WipePasswords();
};

// A key's value in the section, or nullopt when the key is absent.
using SettingLookup = FunctionRef<std::optional<std::wstring>(const wchar_t* key)>;
// The same with whether the value is text in the file's encoding.
using SettingTextLookup = FunctionRef<std::optional<SettingText>(const wchar_t* key)>;

// The password (UTF-8) back from its protected form, or nullopt when it cannot be (another user, another
// computer, a damaged value).
using PasswordUnprotect = FunctionRef<std::optional<std::string>(const std::wstring& stored)>;

// broker empty or absent: Off, whatever else the section holds. computerName is the default desk. The password
// in clear wins over a protected one (the administrator has just changed it); it is handed on to be protected
// even when nothing else can be used. A value that is not text in the file's encoding cannot be used.
SettingsReading ReadMqttSettings(const SettingTextLookup& lookup, const std::wstring& computerName,
                                 const PasswordUnprotect& unprotect);

// A file that is not text in any encoding Ringbook reads: unusable, with one problem saying so.
SettingsReading UnreadableSettings();

// The one message shown at start for settings of a feature that cannot be used: the file and the sections, then
// each key with its value and why, then what Ringbook does meanwhile.
std::wstring SettingProblemsText(const std::wstring& settingsPath, std::wstring_view sections,
                                 const std::vector<SettingProblem>& problems, std::wstring_view consequence);
// The message for [mqtt].
std::wstring SettingProblemsText(const std::wstring& settingsPath, const std::vector<SettingProblem>& problems);

}  // namespace qv590::logger
