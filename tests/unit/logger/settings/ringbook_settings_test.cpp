/*
 * Checks that one ini text yields the settings of all features together, and what happens when it
 * is absent, empty or in an unknown encoding. The helper parses the bytes once and hands the
 * result over with a fixed computer name and program folder. The desk's name depends on more than
 * its key: it is taken from [mqtt] only while MQTT is on, and is the computer's name otherwise.
 */
#include "logger/settings/ringbook_settings.h"

#include <gtest/gtest.h>

#include <utility>

namespace qv590::logger {
namespace {

// Lets no protected password be recovered; the texts here contain none.
std::optional<std::string> NoUnprotect(const std::wstring&) { return std::nullopt; }

RingbookSettings Read(std::optional<std::string_view> bytes) {
  std::optional<IniText> ini;
  // No bytes at all means there is no file; an empty text is a file that is present with nothing
  // in it. The two differ in "present".
  if (bytes) ini.emplace(*bytes);
  return ReadRingbookSettings(ini, L"PC-7", L"C:\\Ringbook", NoUnprotect);
}

TEST(RingbookSettings, WithoutTheFileEveryFeatureIsOffAndTheDeskIsTheComputer) {
  const RingbookSettings settings = Read(std::nullopt);
  EXPECT_FALSE(settings.present);
  EXPECT_EQ(settings.Desk(), "PC-7");
  EXPECT_EQ(settings.mqtt.outcome, SettingsReading::Outcome::Off);
  EXPECT_TRUE(settings.phonebook.files.empty());
  EXPECT_FALSE(settings.phonebook.balloon);
}

TEST(RingbookSettings, OneTextGivesEachFeatureItsSectionAndTheDeskComesFromMqttOnlyWhileItIsOn) {
  // The third and the last row both give desk=front, but port 0 makes the last one unusable, so
  // its desk falls back to PC-7.
  const struct {
    const char* text;
    SettingsReading::Outcome mqtt;
    const char* desk;
  } cases[] = {
      {"", SettingsReading::Outcome::Off, "PC-7"},
      {"[mqtt]\r\ndesk=front\r\n", SettingsReading::Outcome::Off, "PC-7"},  // no broker: MQTT off
      {"[mqtt]\r\nbroker=mqtt.lan\r\ndesk=front\r\n", SettingsReading::Outcome::On, "front"},
      {"[mqtt]\r\nbroker=mqtt.lan\r\n", SettingsReading::Outcome::On, "PC-7"},
      {"[mqtt]\r\nbroker=mqtt.lan:0\r\ndesk=front\r\n", SettingsReading::Outcome::Unusable, "PC-7"},
  };
  for (const auto& c : cases) {
    const RingbookSettings settings = Read(c.text);
    EXPECT_TRUE(settings.present) << c.text;
    EXPECT_EQ(settings.mqtt.outcome, c.mqtt) << c.text;
    EXPECT_EQ(settings.Desk(), c.desk) << c.text;
  }
  // The balloon would be on by default with a phonebook file, so its being off shows that [notify]
  // was read as well.
  const RingbookSettings both = Read("[phonebook]\nfile=a.csv\ncountry=44\n[notify]\nballoon=0\n[mqtt]\nbroker=h\n");
  EXPECT_EQ(both.phonebook.files, std::vector<std::wstring>{L"C:\\Ringbook\\a.csv"});
  EXPECT_EQ(both.phonebook.rules.country, "44");
  EXPECT_FALSE(both.phonebook.balloon);
  EXPECT_EQ(both.mqtt.settings.host, "h");
}

TEST(RingbookSettings, AFileInNoEncodingRingbookReadsIsNamedForMqttAndGivesNoPhonebook) {
  const RingbookSettings settings = Read(std::string_view("\xFE\xFF\0[\0p", 6));  // UTF-16 big-endian
  EXPECT_TRUE(settings.present);
  EXPECT_EQ(settings.mqtt.outcome, SettingsReading::Outcome::Unusable);
  // The unreadable file is reported once, under MQTT; the phonebook stays empty without adding a
  // problem of its own.
  ASSERT_EQ(settings.mqtt.problems.size(), 1u);
  EXPECT_TRUE(settings.phonebook.files.empty());
  EXPECT_TRUE(settings.phonebook.problems.empty());
}

TEST(RingbookSettings, AMovedReadingLeavesNoPasswordWhereItWas) {
  RingbookSettings settings = Read("[mqtt]\nbroker=h\nusername=u\npassword=hunter2\n");
  // Both must hold a password before the move, or the last two checks would pass without proving
  // anything.
  ASSERT_TRUE(settings.mqtt.passwordInClear);
  ASSERT_TRUE(settings.mqtt.settings.password);
  SettingsReading moved(std::move(settings.mqtt));
  EXPECT_EQ(moved.passwordInClear, "hunter2");
  EXPECT_EQ(moved.settings.password, "hunter2");
  EXPECT_FALSE(settings.mqtt.passwordInClear);    // NOLINT(bugprone-use-after-move): what stays behind is the point
  EXPECT_FALSE(settings.mqtt.settings.password);  // a plain move would leave both engaged, their bytes in place
}

}  // namespace
}  // namespace qv590::logger
