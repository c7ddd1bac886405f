/*
 * Checks how the history's switch and its number of months follow from optional raw values, and
 * how a window place is written as four numbers and read back.
 */
#include "logger/settings/history_settings.h"

#include <gtest/gtest.h>

namespace qv590::history {
namespace {

TEST(HistorySettings, OnWithTheFileOffWithKeepZero) {
  using O = std::optional<std::string_view>;
  // History is on only with the ini file present and keep not "0". Months count from 1 to 1200,
  // with blanks around them ignored; 0, 1201 or "12x" fall back to 24 without switching anything
  // off.
  const struct {
    bool ini;
    O keep, months;
    bool on;
    int kept;
  } cases[] = {
      {false, {}, {}, false, 24},   {true, {}, {}, true, 24},       {true, "0", {}, false, 24},
      {true, " 0 ", {}, false, 24}, {true, "1", {}, true, 24},      {false, "1", {}, false, 24},
      {true, {}, "1", true, 1},     {true, {}, "1200", true, 1200}, {true, {}, "1201", true, 24},
      {true, {}, "0", true, 24},    {true, {}, "-3", true, 24},     {true, {}, "12x", true, 24},
      {true, {}, " 36 ", true, 36},
  };
  for (const auto& c : cases) {
    const HistorySettings settings = HistorySettingsOf(c.ini, c.keep, c.months, std::nullopt);
    EXPECT_EQ(settings.on, c.on) << c.ini << " " << c.keep.value_or("-") << " " << c.months.value_or("-");
    EXPECT_EQ(settings.months, c.kept) << c.months.value_or("-");
  }
}

TEST(HistorySettings, WindowPlace) {
  const WindowPlace place{-1920, 20, 900, 600};
  EXPECT_EQ(WindowPlaceText(place), "-1920,20,900,600");
  EXPECT_EQ(ParseWindowPlace("-1920,20,900,600"), place);
  EXPECT_EQ(ParseWindowPlace(" 1 , 2 , 3 , 4 "), (WindowPlace{1, 2, 3, 4}));
  // The outermost values accepted: positions may be negative, while width and height start at 1.
  EXPECT_EQ(ParseWindowPlace("-32768,32767,32767,1"), (WindowPlace{-32768, 32767, 32767, 1}));
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,2,0,4", "1,2,3,-4", "-32769,0,1,1", "a,b,c,d", "1,,3,4"})
    EXPECT_FALSE(ParseWindowPlace(bad)) << bad;
}

}  // namespace
}  // namespace qv590::history
