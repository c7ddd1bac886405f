/*
 * Checks how the [mqtt] section becomes settings with one of three outcomes: Off without a broker,
 * On when every value can be used, and Unusable with a list of problems naming key, value and
 * reason. Tests pass a map of keys, the computer's name and a function that recovers a protected
 * password, so no file or platform protection is needed. Passwords run through much of it: one in
 * clear text is handed on to be protected whatever the outcome, and none may show up in a problem
 * or a message.
 */
#include <gtest/gtest.h>

#include <map>

#include "logger/settings/mqtt_settings.h"

namespace qv590::logger {
namespace {

using Section = std::map<std::wstring, std::wstring>;

// Stands in for the platform's protection: "sealed:<password>" unprotects, anything else does not.
std::optional<std::string> Unseal(const std::wstring& stored) {
  // Looking backwards from position 0 tests the start of the text only.
  if (stored.rfind(L"sealed:", 0) != 0) return std::nullopt;
  // Skips the seven characters of "sealed:". Copying them one by one into a narrow string is
  // enough for the ASCII passwords used here.
  return std::string(stored.begin() + 7, stored.end());
}

// The computer's name takes the place of a desk that is not given. Both it and the unprotecting
// function can be replaced by tests that need other behaviour.
SettingsReading Read(const Section& section, const std::wstring& computer = L"PC-7",
                     const PasswordUnprotect& unprotect = Unseal) {
  return ReadMqttSettings(
      [&](const wchar_t* key) -> std::optional<std::wstring> {
        const auto found = section.find(key);
        // A missing key gives no value at all, which is not the same as a key with an empty one.
        if (found == section.end()) return std::nullopt;
        return found->second;
      },
      computer, unprotect);
}

TEST(MqttSettings, NoBrokerMeansOffWhateverElseIsThere) {
  EXPECT_EQ(Read({}).outcome, SettingsReading::Outcome::Off);
  // An empty broker counts as none, and the bad "publish" is not held against a section that is
  // switched off.
  EXPECT_EQ(Read({{L"broker", L""}, {L"publish", L"maybe"}}).outcome, SettingsReading::Outcome::Off);
}

TEST(MqttSettings, DefaultsFillWhatIsNotGiven) {
  // With nothing but a broker given, each value below is the default of its key.
  const auto reading = Read({{L"broker", L"mqtt.office"}});
  ASSERT_EQ(reading.outcome, SettingsReading::Outcome::On);
  EXPECT_EQ(reading.settings.host, "mqtt.office");
  EXPECT_EQ(reading.settings.port, 1883);
  EXPECT_EQ(reading.settings.topic, "qv590");
  EXPECT_EQ(reading.settings.desk, "PC-7");
  EXPECT_FALSE(reading.settings.username);
  EXPECT_FALSE(reading.settings.password);
  EXPECT_TRUE(reading.settings.publish);
  EXPECT_FALSE(reading.settings.subscribe);
  EXPECT_FALSE(reading.settings.boundSenders) << "calls from any desk, as desks of earlier versions send them";
  EXPECT_TRUE(Read({{L"broker", L"h"}, {L"senders", L"bound"}}).settings.boundSenders);
  // "any" spells out the default, so it gives the same as leaving the key out.
  EXPECT_FALSE(Read({{L"broker", L"h"}, {L"senders", L"any"}}).settings.boundSenders);
}

TEST(MqttSettings, EveryKeyIsRead) {
  const auto reading = Read({{L"broker", L"127.0.0.1:65535"},
                             {L"topic", L"office/phones"},
                             {L"desk", L"Front desk \u00e9"},
                             {L"username", L"ring"},
                             {L"password", L"s3cret"},
                             {L"publish", L"0"},
                             {L"subscribe", L"1"}});
  ASSERT_EQ(reading.outcome, SettingsReading::Outcome::On);
  EXPECT_EQ(reading.settings.host, "127.0.0.1");
  EXPECT_EQ(reading.settings.port, 65535);
  EXPECT_EQ(reading.settings.topic, "office/phones");
  EXPECT_EQ(reading.settings.desk, "Front desk \xC3\xA9");
  EXPECT_EQ(reading.settings.username, std::optional<std::string>("ring"));
  EXPECT_EQ(reading.settings.password, std::optional<std::string>("s3cret"));
  EXPECT_FALSE(reading.settings.publish);
  EXPECT_TRUE(reading.settings.subscribe);
}

TEST(MqttSettings, DiscoveryIsOffUnlessAPrefixIsGivenAndLegacyOnlyWhenAsked) {
  struct Case {
    Section section;
    std::string prefix;
    bool legacy;
  };
  // An empty prefix or legacy value means the same as none, and the legacy flag is read whether or
  // not there is a prefix. 255 characters are the longest prefix accepted; 256 are refused further
  // down. The expected "d\xC3\xA9" and "couverte" are separate literals because a hex escape runs
  // on over every hex digit that follows, and "c" is one.
  const Case cases[] = {
      {{{L"broker", L"h"}}, "", false},
      {{{L"broker", L"h"}, {L"discovery", L""}, {L"discovery_legacy", L""}}, "", false},
      {{{L"broker", L"h"}, {L"discovery", L"homeassistant"}}, "homeassistant", false},
      {{{L"broker", L"h"}, {L"discovery", L"hubs/home assistant"}}, "hubs/home assistant", false},
      {{{L"broker", L"h"}, {L"discovery", L"d\u00e9couverte"}},
       "d\xC3\xA9"
       "couverte",
       false},
      {{{L"broker", L"h"}, {L"discovery", L"homeassistant"}, {L"discovery_legacy", L"1"}}, "homeassistant", true},
      {{{L"broker", L"h"}, {L"discovery", L"homeassistant"}, {L"discovery_legacy", L"0"}}, "homeassistant", false},
      {{{L"broker", L"h"}, {L"discovery_legacy", L"1"}}, "", true},
      {{{L"broker", L"h"}, {L"discovery", std::wstring(255, L'h')}}, std::string(255, 'h'), false},
  };
  for (const Case& c : cases) {
    const auto reading = Read(c.section);
    ASSERT_EQ(reading.outcome, SettingsReading::Outcome::On) << c.prefix;
    EXPECT_EQ(reading.settings.discovery, c.prefix);
    EXPECT_EQ(reading.settings.discoveryLegacy, c.legacy) << c.prefix;
  }
}

TEST(MqttSettings, TheBrokersSchemeChoosesTlsAndItsDefaultPort) {
  struct Case {
    std::wstring broker;
    std::string host;
    std::uint16_t port;
    bool tls;
  };
  const Case cases[] = {
      {L"mqtt.office", "mqtt.office", 1883, false},           {L"mqtt.office:1884", "mqtt.office", 1884, false},
      {L"mqtt://mqtt.office", "mqtt.office", 1883, false},    {L"mqtt://10.0.0.2:2000", "10.0.0.2", 2000, false},
      {L"mqtts://mqtt.office", "mqtt.office", 8883, true},    {L"mqtts://mqtt.office:1883", "mqtt.office", 1883, true},
      {L"mqtts://127.0.0.1:65535", "127.0.0.1", 65535, true},
  };
  for (const Case& c : cases) {
    const auto reading = Read({{L"broker", c.broker}});
    ASSERT_EQ(reading.outcome, SettingsReading::Outcome::On) << c.host;
    EXPECT_EQ(reading.settings.host, c.host);
    EXPECT_EQ(reading.settings.port, c.port) << c.host;
    EXPECT_EQ(reading.settings.tls, c.tls) << c.host;
    // No certificate file is assumed by default, with TLS or without.
    EXPECT_EQ(reading.settings.caFile, L"");
  }
  // The path is kept as written, including the blank in it.
  const auto withAuthority = Read({{L"broker", L"mqtts://h"}, {L"cafile", L"C:\\Office CA\\ca.pem"}});
  ASSERT_EQ(withAuthority.outcome, SettingsReading::Outcome::On);
  EXPECT_EQ(withAuthority.settings.caFile, L"C:\\Office CA\\ca.pem");
}

TEST(MqttSettings, UnusableValuesAreNamedWithTheirKeyAndValue) {
  struct Case {
    Section section;
    std::wstring key, value;
  };
  // Each section has a single bad value, and exactly one problem has to come out, with the value
  // as the user wrote it. A broker needs a host without blanks or a path, a scheme in lower case
  // if any, and a port from 1 to 65535 with nothing after it. Switches take 0 or 1, and "senders"
  // minds its case. The MQTT wildcards + and # are refused in names; a desk may hold no slash, and
  // a discovery prefix no empty level, so no slash at either end.
  const Case cases[] = {
      {{{L"broker", L"host:0"}}, L"broker", L"host:0"},
      {{{L"broker", L"host:65536"}}, L"broker", L"host:65536"},
      {{{L"broker", L"host:1883x"}}, L"broker", L"host:1883x"},
      {{{L"broker", L"host:"}}, L"broker", L"host:"},
      {{{L"broker", L":1883"}}, L"broker", L":1883"},
      {{{L"broker", L"my host"}}, L"broker", L"my host"},
      {{{L"broker", L"ws://host"}}, L"broker", L"ws://host"},
      {{{L"broker", L"MQTTS://host"}}, L"broker", L"MQTTS://host"},
      {{{L"broker", L"mqtts://"}}, L"broker", L"mqtts://"},
      {{{L"broker", L"mqtts://:8883"}}, L"broker", L"mqtts://:8883"},
      {{{L"broker", L"mqtts://host:0"}}, L"broker", L"mqtts://host:0"},
      {{{L"broker", L"mqtts://host/"}}, L"broker", L"mqtts://host/"},
      {{{L"broker", L"mqtt://mqtts://host"}}, L"broker", L"mqtt://mqtts://host"},
      {{{L"broker", L"h"}, {L"publish", L"maybe"}}, L"publish", L"maybe"},
      {{{L"broker", L"h"}, {L"subscribe", L"yes"}}, L"subscribe", L"yes"},
      {{{L"broker", L"h"}, {L"topic", L"a/#"}}, L"topic", L"a/#"},
      {{{L"broker", L"h"}, {L"desk", L"a/b"}}, L"desk", L"a/b"},
      {{{L"broker", L"h"}, {L"desk", L"a+"}}, L"desk", L"a+"},
      {{{L"broker", L"h"}, {L"discovery", L"home+"}}, L"discovery", L"home+"},
      {{{L"broker", L"h"}, {L"discovery", L"ha/#"}}, L"discovery", L"ha/#"},
      {{{L"broker", L"h"}, {L"discovery", L"/ha"}}, L"discovery", L"/ha"},
      {{{L"broker", L"h"}, {L"discovery", L"ha/"}}, L"discovery", L"ha/"},
      {{{L"broker", L"h"}, {L"discovery", L"a//b"}}, L"discovery", L"a//b"},
      {{{L"broker", L"h"}, {L"discovery", L"/"}}, L"discovery", L"/"},
      {{{L"broker", L"h"}, {L"discovery", L"ha\tx"}}, L"discovery", L"ha\tx"},
      {{{L"broker", L"h"}, {L"discovery_legacy", L"yes"}}, L"discovery_legacy", L"yes"},
      {{{L"broker", L"h"}, {L"discovery", L"ha"}, {L"discovery_legacy", L"2"}}, L"discovery_legacy", L"2"},
      {{{L"broker", L"h"}, {L"senders", L"Bound"}}, L"senders", L"Bound"},
      {{{L"broker", L"h"}, {L"senders", L"1"}}, L"senders", L"1"},
  };
  for (const Case& c : cases) {
    const auto reading = Read(c.section);
    EXPECT_EQ(reading.outcome, SettingsReading::Outcome::Unusable) << c.value;
    // Stops before problems[0] is read from a list that might be empty.
    ASSERT_EQ(reading.problems.size(), 1u) << c.value;
    EXPECT_EQ(reading.problems[0].key, c.key);
    EXPECT_EQ(reading.problems[0].value, c.value);
  }
  // The desk falls back to the computer's name, so when that is empty too nothing is left to use.
  EXPECT_EQ(Read({{L"broker", L"h"}}, L"").outcome, SettingsReading::Outcome::Unusable) << "no desk name at all";
  // One character over the limit; 255 passed in the test of the prefix above.
  const auto longPrefix = Read({{L"broker", L"h"}, {L"discovery", std::wstring(256, L'h')}});
  EXPECT_EQ(longPrefix.outcome, SettingsReading::Outcome::Unusable);
  ASSERT_EQ(longPrefix.problems.size(), 1u);
  EXPECT_EQ(longPrefix.problems[0].key, L"discovery");
  // The broker is bound by a length limit as well, even when its characters are all usable.
  EXPECT_EQ(Read({{L"broker", std::wstring(300, L'h')}}).outcome, SettingsReading::Outcome::Unusable);
}

TEST(MqttSettings, ThePasswordNeverAppearsInTheMessage) {
  // Three problems at once: a port above 65535, a "publish" that is neither 0 nor 1, and a
  // password without a username.
  const auto reading =
      Read({{L"broker", L"h:99999"}, {L"password", L"TopSecret1"}, {L"publish", L"2"}});  // and no username
  ASSERT_EQ(reading.outcome, SettingsReading::Outcome::Unusable);
  ASSERT_EQ(reading.problems.size(), 3u);
  const std::wstring text = SettingProblemsText(L"C:\\Ringbook\\ringbook.ini", reading.problems);
  EXPECT_NE(text.find(L"C:\\Ringbook\\ringbook.ini"), std::wstring::npos);
  EXPECT_NE(text.find(L"broker=h:99999"), std::wstring::npos);
  EXPECT_NE(text.find(L"publish=2"), std::wstring::npos);
  // The key has to be named so that the user knows what to mend, while the value must stay out of
  // the text.
  EXPECT_NE(text.find(L"password"), std::wstring::npos);
  EXPECT_EQ(text.find(L"TopSecret1"), std::wstring::npos);
  const auto longSecret = Read({{L"broker", L"h"}, {L"username", L"u"}, {L"password", std::wstring(300, L'S')}});
  ASSERT_EQ(longSecret.problems.size(), 1u);
  // A problem with another key would carry its value here. For a password the field stays empty
  // and the reason alone explains it.
  EXPECT_EQ(longSecret.problems[0].value, L"");
  EXPECT_EQ(longSecret.problems[0].reason, L"longer than 255 characters");
}

TEST(MqttSettings, TheClearPasswordWinsAndIsHandedOnToBeProtected) {
  struct Case {
    const char* what;
    Section passwordKeys;
    std::optional<std::string> password, inClear;
  };
  // "inClear" is set only when the password came from the clear key, which tells the caller that
  // it still has to be protected. A clear password also makes the protected one irrelevant: even
  // "junk" there causes no problem.
  const Case cases[] = {
      {"clear only", {{L"password", L"New-1"}}, "New-1", "New-1"},
      {"both: the administrator changed it",
       {{L"password", L"New-1"}, {L"password_protected", L"sealed:Old-0"}},
       "New-1",
       "New-1"},
      {"clear beside a damaged protected one",
       {{L"password", L"New-1"}, {L"password_protected", L"junk"}},
       "New-1",
       "New-1"},
      {"protected only", {{L"password_protected", L"sealed:Old-0"}}, "Old-0", std::nullopt},
      {"neither", {}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // A copy, to which the broker and username are added; without a username, a password would
    // make the section unusable.
    Section section = c.passwordKeys;
    section[L"broker"] = L"h";
    section[L"username"] = L"u";
    const auto reading = Read(section);
    ASSERT_EQ(reading.outcome, SettingsReading::Outcome::On) << c.what;
    EXPECT_EQ(reading.settings.password, c.password) << c.what;
    EXPECT_EQ(reading.passwordInClear, c.inClear) << c.what;
  }
  // The fault lies in "publish" and must not keep the password from being handed on.
  const auto otherwiseUnusable =
      Read({{L"broker", L"h"}, {L"username", L"u"}, {L"password", L"New-1"}, {L"publish", L"2"}});
  EXPECT_EQ(otherwiseUnusable.outcome, SettingsReading::Outcome::Unusable);
  EXPECT_EQ(otherwiseUnusable.passwordInClear, std::optional<std::string>("New-1")) << "protected even so";
}

// The clear password is handed on to be protected whenever it is there, whatever else the section holds.
TEST(MqttSettings, TheClearPasswordIsProtectedWhateverElseTheSectionHolds) {
  // Above the limit of 255 characters, to show that even a password too long to use gets
  // protected.
  const std::wstring longPassword(300, L'P');
  struct Case {
    const char* what;
    Section section;
    SettingsReading::Outcome outcome;
  };
  // None of these sections gives an outcome of On, yet the clear password must be handed on from
  // each.
  const Case cases[] = {
      {"no broker", {{L"password", L"Pw-1"}}, SettingsReading::Outcome::Off},
      {"an empty broker",
       {{L"broker", L""}, {L"username", L"u"}, {L"password", L"Pw-1"}},
       SettingsReading::Outcome::Off},
      {"a bad broker",
       {{L"broker", L"h:0"}, {L"username", L"u"}, {L"password", L"Pw-1"}},
       SettingsReading::Outcome::Unusable},
      {"an over-long broker",
       {{L"broker", std::wstring(300, L'h')}, {L"username", L"u"}, {L"password", L"Pw-1"}},
       SettingsReading::Outcome::Unusable},
      {"no username", {{L"broker", L"h"}, {L"password", L"Pw-1"}}, SettingsReading::Outcome::Unusable},
  };
  for (const Case& c : cases) {
    const auto reading = Read(c.section);
    EXPECT_EQ(reading.outcome, c.outcome) << c.what;
    EXPECT_EQ(reading.passwordInClear, std::optional<std::string>("Pw-1")) << c.what;
  }
  // Over 255 characters: protected too, and named without its value, now and once it is read back.
  const auto tooLong = Read({{L"broker", L"h"}, {L"username", L"u"}, {L"password", longPassword}});
  EXPECT_EQ(tooLong.passwordInClear, std::optional<std::string>(std::string(300, 'P')));
  ASSERT_EQ(tooLong.problems.size(), 1u);
  EXPECT_EQ(tooLong.problems[0].key, L"password");
  EXPECT_EQ(tooLong.problems[0].value, L"");
  // Unsealing gives the 300 characters back, and the limit applies to that result. The problem is
  // therefore named under "password", although the value came from "password_protected".
  const auto readBack =
      Read({{L"broker", L"h"}, {L"username", L"u"}, {L"password_protected", L"sealed:" + longPassword}});
  ASSERT_EQ(readBack.problems.size(), 1u);
  EXPECT_EQ(readBack.problems[0].key, L"password");
  EXPECT_EQ(readBack.problems[0].reason, L"longer than 255 characters");
  // This function ignores the stored text and returns 255 euro signs of three bytes each: 765
  // bytes, but within the limit of 255 characters.
  const auto manyBytes = Read({{L"broker", L"h"}, {L"username", L"u"}, {L"password_protected", L"sealed:x"}}, L"PC-7",
                              [&](const std::wstring&) -> std::optional<std::string> {
                                std::string utf8;
                                for (int i = 0; i < 255; ++i) utf8 += "\xE2\x82\xAC";
                                return utf8;
                              });
  EXPECT_EQ(manyBytes.outcome, SettingsReading::Outcome::On) << "characters are counted, not bytes";
}

// A value the file's bytes do not hold as text: named with what can be read of it (never the password's).
TEST(MqttSettings, AValueThatIsNotTextIsNamed) {
  // Calls ReadMqttSettings directly, since the map used by Read cannot say that a value is
  // unreadable. The second argument of SettingText, false, says so here.
  const auto read = [](const wchar_t* badKey) {
    return ReadMqttSettings(
        [&](const wchar_t* key) -> std::optional<SettingText> {
          // Tested first, so that the bad value also replaces the good broker or username below.
          // Those two are given so that the bad key is the only problem in each round.
          if (std::wstring(key) == badKey) return SettingText(L"Caf\uFFFD", false);
          if (std::wstring(key) == L"broker") return SettingText(L"h");
          if (std::wstring(key) == L"username") return SettingText(L"u");
          return std::nullopt;
        },
        L"PC-7", Unseal);
  };
  for (const wchar_t* key : {L"broker", L"desk", L"topic", L"username", L"password"}) {
    const auto reading = read(key);
    EXPECT_EQ(reading.outcome, SettingsReading::Outcome::Unusable) << key;
    ASSERT_EQ(reading.problems.size(), 1u);
    EXPECT_EQ(reading.problems[0].key, key);
    // What could be read is shown for each key but the password, which stays out even when
    // damaged.
    EXPECT_EQ(reading.problems[0].value, std::wstring(key) == L"password" ? L"" : L"Caf\uFFFD");
    EXPECT_NE(reading.problems[0].reason.find(L"UTF-8"), std::wstring::npos);
    // An unreadable password must not be handed on either: the text with U+FFFD in it is not the
    // password, and protecting it would put the wrong one in its place.
    EXPECT_FALSE(reading.passwordInClear);
  }
  // The reading for a file whose encoding is not recognised at all, where there is no single key
  // to blame.
  const auto whole = UnreadableSettings();
  EXPECT_EQ(whole.outcome, SettingsReading::Outcome::Unusable);
  const std::wstring text = SettingProblemsText(L"C:\\Ringbook\\ringbook.ini", whole.problems);
  EXPECT_NE(text.find(L"neither UTF-8 nor UTF-16"), std::wstring::npos);
}

TEST(MqttSettings, TheProtectedValueIsWhatGoesToUnprotect) {
  std::vector<std::wstring> given;
  // Exactly at the limit for stored values, so it must be accepted; the limit of 255 does not
  // apply to the protected form.
  const std::wstring stored(kMaxProtectedPasswordLength, L'7');  // far longer than any clear value may be
  const auto reading = Read({{L"broker", L"h"}, {L"username", L"u"}, {L"password_protected", stored}}, L"PC-7",
                            [&](const std::wstring& value) -> std::optional<std::string> {
                              given.push_back(value);
                              return "Pass \xC3\xA9";
                            });
  ASSERT_EQ(reading.outcome, SettingsReading::Outcome::On);
  // One entry, equal to what was stored: the function is called once, with the value uncut.
  EXPECT_EQ(given, std::vector<std::wstring>{stored});
  EXPECT_EQ(reading.settings.password, std::optional<std::string>("Pass \xC3\xA9"));
}

TEST(MqttSettings, AProtectedPasswordThatCannotBeUnprotectedIsNamedWithoutItsValue) {
  // The digit 1 stands where "sealed:" has an l, so Unseal does not recognise the prefix and
  // returns nothing.
  const std::wstring damaged = L"sea1ed:Old-0";
  const auto reading = Read({{L"broker", L"h"}, {L"username", L"u"}, {L"password_protected", damaged}});
  ASSERT_EQ(reading.outcome, SettingsReading::Outcome::Unusable);
  ASSERT_EQ(reading.problems.size(), 1u);
  EXPECT_EQ(reading.problems[0].key, L"password_protected");
  EXPECT_EQ(reading.problems[0].value, L"");
  EXPECT_FALSE(reading.passwordInClear);
  const std::wstring text = SettingProblemsText(L"C:\\Ringbook\\ringbook.ini", reading.problems);
  EXPECT_NE(text.find(L"C:\\Ringbook\\ringbook.ini"), std::wstring::npos);
  EXPECT_NE(text.find(L"password_protected"), std::wstring::npos);
  // Neither the stored form nor the password inside it may be shown; the key and the file are
  // enough to find the place.
  EXPECT_EQ(text.find(damaged), std::wstring::npos);
  EXPECT_EQ(text.find(L"Old-0"), std::wstring::npos);

  // The prefix makes this seven characters longer than allowed. Unseal would accept it, and a
  // limit applied only to its result would name "password"; the key checked below shows that the
  // stored value itself was refused.
  const auto tooLong = Read({{L"broker", L"h"},
                             {L"username", L"u"},
                             {L"password_protected", L"sealed:" + std::wstring(kMaxProtectedPasswordLength, L'S')}});
  ASSERT_EQ(tooLong.problems.size(), 1u);
  EXPECT_EQ(tooLong.problems[0].key, L"password_protected");
  EXPECT_EQ(tooLong.problems[0].value, L"");
}

}  // namespace
}  // namespace qv590::logger
