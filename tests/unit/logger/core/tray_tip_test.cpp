/*
 * Checks the text of the tray icon's tip, which has up to three lines: the title, a broker line
 * and "No box". The init result and the USB events after it act on one shared state, the lines now
 * enabled, and "No box" shows while there are none. The whole text has a fixed greatest length, so
 * a long broker line is cut to make room for the others.
 */
#include "logger/core/tray_tip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv590::logger {
namespace {

DeviceEvent Usb(int line, bool enabled) { return {line, enabled ? qv590::EVT_USB_ENABLE : qv590::EVT_USB_DISABLE, 0}; }

// Whether the tip says "No box" after the init's result and then each event, in turn.
TEST(TrayTip, SaysNoBoxWhileNoLineOfTheBoxIsEnabled) {
  struct Case {
    const char* name;
    int initResult;
    std::vector<DeviceEvent> events;
    std::wstring text;
  };
  // An init result of 1 counts all four lines, 0 to 3, as enabled. It therefore takes four disable
  // events to reach "No box", and after three the tip still shows a box. Numbers such as -1 and
  // 65535 must be ignored, not wrapped onto a real line.
  const Case cases[] = {
      {"a box at start", 1, {}, L"Ringbook"},
      {"no box at start", 0, {}, L"Ringbook\nNo box"},
      {"a box plugged in later", 0, {Usb(0, true), Usb(1, true), Usb(2, true), Usb(3, true)}, L"Ringbook"},
      {"one line enabled is a box", 0, {Usb(3, true)}, L"Ringbook"},
      {"a box lost", 1, {Usb(0, false), Usb(1, false), Usb(2, false), Usb(3, false)}, L"Ringbook\nNo box"},
      {"three lines lost of four", 1, {Usb(0, false), Usb(1, false), Usb(2, false)}, L"Ringbook"},
      {"lost and back", 1, {Usb(0, false), Usb(1, false), Usb(2, false), Usb(3, false), Usb(0, true)}, L"Ringbook"},
      {"a line outside the box enables nothing",
       0,
       {Usb(4, true), Usb(-1, true), Usb(65535, true)},
       L"Ringbook\nNo box"},
      {"a line outside the box disables nothing", 1, {Usb(4, false), Usb(-1, false)}, L"Ringbook"},
      {"other codes change nothing",
       0,
       {{0, qv590::EVT_DEVICE_ENABLE, 0}, {0, qv590::EVT_CALLER_ID, 0}},
       L"Ringbook\nNo box"},
      {"another init result than 1 is success too", 2, {}, L"Ringbook"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrayTip tip(L"Ringbook");
    tip.SetInitResult(c.initResult);
    for (const DeviceEvent& event : c.events) tip.OnDeviceEvent(event);
    EXPECT_EQ(tip.Text(), c.text);
  }
}

TEST(TrayTip, TellsWhenTheTextChanged) {
  TrayTip tip(L"Ringbook");
  tip.SetInitResult(0);
  // The result tells whether the text differs, not whether a line did. Enabling line index 2 after
  // index 1 changes the state but not the tip, and a repeated disable changes neither.
  EXPECT_TRUE(tip.OnDeviceEvent(Usb(1, true)));
  EXPECT_FALSE(tip.OnDeviceEvent(Usb(2, true))) << "a box already";
  EXPECT_FALSE(tip.OnDeviceEvent(Usb(1, false))) << "line 3 still enabled";
  EXPECT_TRUE(tip.OnDeviceEvent(Usb(2, false)));
  EXPECT_FALSE(tip.OnDeviceEvent(Usb(2, false)));
}

TEST(TrayTip, TheBrokerLineComesBeforeNoBoxAndIsCutSoThatNoBoxStaysWhole) {
  const std::wstring prefix = L"MQTT: cannot reach ";
  struct Case {
    const char* name;
    std::wstring brokerLine;
    bool box;
    std::wstring text;
  };
  // "Ringbook\n" is 9 characters and "\nNo box" 7: 111 are left for the broker's line.
  const std::wstring fits(111, L'h');
  const std::wstring oneTooMany(112, L'h');
  // A character beyond 16 bits as Windows holds it: a surrogate pair, whose halves the cut falls between.
  const std::wstring surrogateAtTheCut = std::wstring(110, L'h') + wchar_t{0xD83D} + wchar_t{0xDCDE};
  // Without a box the longest tip is 9 + 111 + 7 = 127 characters; with one, the last 7 go to the
  // broker's line, hence 118. The text with the pair has 112, so a cut at 111 would keep half of
  // the pair, and the cut steps back to 110.
  const Case cases[] = {
      {"with a box", L"MQTT: connected", true, L"Ringbook\nMQTT: connected"},
      {"without a box", L"MQTT: connected", false, L"Ringbook\nMQTT: connected\nNo box"},
      {"the longest line kept whole", fits, false, L"Ringbook\n" + fits + L"\nNo box"},
      {"the first line cut", oneTooMany, false, L"Ringbook\n" + fits + L"\nNo box"},
      {"a long line with a box", std::wstring(200, L'h'), true, L"Ringbook\n" + std::wstring(118, L'h')},
      {"no pair cut in half", surrogateAtTheCut, false, L"Ringbook\n" + std::wstring(110, L'h') + L"\nNo box"},
      {"no broker line", L"", false, L"Ringbook\nNo box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrayTip tip(L"Ringbook");
    tip.SetInitResult(c.box ? 1 : 0);
    tip.SetBrokerLine(c.brokerLine);
    const std::wstring text = tip.Text();
    EXPECT_EQ(text, c.text);
    EXPECT_LE(text.size(), kMaxTrayTipLength);
  }
}

}  // namespace
}  // namespace qv590::logger
