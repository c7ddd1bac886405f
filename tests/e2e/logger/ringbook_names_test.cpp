// Ringbook with a phonebook: the name in the call notice (recorded by a stand-in taskbar) and in a templated
// address, for each kind of phonebook file; edits and broken files while it runs.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/logger/browser_log.h"
#include "tests/e2e/logger/ringbook_process.h"
#include "tests/e2e/logger/shell_tray.h"
#include "tests/support/file_bytes.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/wait.h"

namespace qv590::e2e {
namespace {

using namespace qv590::testing;  // the shared test helpers
using namespace std::chrono_literals;

constexpr char kTemplate[] =
    "http://crm.test/pop?n={number}&e={number_e164}&w={name}&l={line}&d={calldate}&k={desk}"
    "&i={id}";
constexpr wchar_t kPhonebookTitle[] = L"Phonebook";

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The address form of a value: every byte but A-Z a-z 0-9 - . _ ~ as %XX.
std::string Encoded(std::string_view utf8) {
  std::string text;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      text += c;
    } else {
      char hex[4] = {};
      std::snprintf(hex, sizeof(hex), "%%%02X", byte);
      text += hex;
    }
  }
  return text;
}

std::wstring Wide(std::string_view utf8) {
  std::wstring text(utf8.size(), L'\0');
  text.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                           text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  GetComputerNameW(name, &length);
  return Narrow(std::wstring(name, length));
}

class RingbookNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.Running()) << "the virtual box did not start";
    ASSERT_TRUE(taskbar_.active()) << "the stand-in taskbar is not the one the shell finds";
    ASSERT_FALSE(browser_.path().empty()) << "no Windows path for the browser recorder's file";
    fixtures_ = WindowsPathOf(QV590_PHONEBOOK_FIXTURES);
    ASSERT_FALSE(fixtures_.empty());
  }

  void CopyFixture(const char* name, const char* as = nullptr) {
    WriteWholeFile(folder_.path() / (as != nullptr ? as : name), ReadWholeFile(fixtures_ / name));
  }

  void Start(const std::string& ini, const std::string& url) {
    if (!ini.empty()) WriteWholeFile(folder_.path() / "ringbook.ini", ini);
    WriteWholeFile(folder_.path() / "url.usb", url);
    ASSERT_TRUE(ringbook_.Start()) << "Ringbook's dialog did not appear";
    ASSERT_TRUE(box_.WaitForJournalLine("Ringbook.exe QV590_InitDevice"));
  }

  // The balloons shown so far with this title (a call's is "Line N").
  std::vector<TrayRequest> Balloons(std::wstring_view title = {}) const {
    std::vector<TrayRequest> balloons;
    for (const TrayRequest& request : taskbar_.requests())
      if ((request.flags & NIF_INFO) != 0 && (title.empty() || request.infoTitle == title)) balloons.push_back(request);
    return balloons;
  }
  std::vector<TrayRequest> CallBalloons() const {
    std::vector<TrayRequest> balloons;
    for (const TrayRequest& request : Balloons())
      if (request.infoTitle.starts_with(L"Line ")) balloons.push_back(request);
    return balloons;
  }

  void Command(const std::string& command) {
    const auto reply = box_.Command(command);
    ASSERT_TRUE(reply.ok) << command << ": " << reply.message;
  }

  // One call on a line; returns when Ringbook has logged it (its log file field shows this call's counter).
  void Call(int line, const std::string& number) {
    Command("call " + std::to_string(line) + " " + number);
    const std::wstring counterPart = L"(" + std::to_wstring(calls_) + L")SS.txt";
    ASSERT_TRUE(WaitUntil([&] { return ringbook_.FieldText(kLogFileField).ends_with(counterPart); }))
        << "call " << calls_ << " was not logged";
    ++calls_;
    Command("missed " + std::to_string(line));
  }

  // YYYYMMDDhhmmss from field 1002 (MM-DD-YYYY hh:mm:ss).
  std::string CallDate() const {
    const std::string shown = Narrow(ringbook_.FieldText(kCallDateTimeField));
    if (shown.size() != 19) return "?" + shown;
    return shown.substr(6, 4) + shown.substr(0, 2) + shown.substr(3, 2) + shown.substr(11, 2) + shown.substr(14, 2) +
           shown.substr(17, 2);
  }

  RecordingTaskbar taskbar_;  // before Ringbook starts, so that its icon is ours to record
  testing::BoxProcess box_;
  TemporaryFolder folder_;
  BrowserLog browser_;
  RingbookProcess ringbook_{folder_.path()};
  std::filesystem::path fixtures_;
  int calls_ = 0;
};

TEST_F(RingbookNames, EachKindOfFileNamesItsCallerInTheNoticeAndTheAddressAndABrokenFileIsNamedOnce) {
  for (const char* name : {"outlook.csv", "google.csv", "google-newer.csv", "contacts-2.1.vcf", "contacts-3.0.vcf",
                           "contacts-4.0.vcf", "broken.vcf"})
    CopyFixture(name);
  Start(
      "[phonebook]\r\nfile=outlook.csv;google.csv;google-newer.csv;contacts-2.1.vcf;contacts-3.0.vcf;"
      "contacts-4.0.vcf;missing.csv;broken.vcf\r\ncountry=44\r\n",
      kTemplate);
  // The load is over when the broken files are named.
  ASSERT_TRUE(WaitUntil([&] { return !Balloons(kPhonebookTitle).empty(); })) << "no balloon named the broken files";
  const std::wstring folder = folder_.path().wstring();
  EXPECT_EQ(Balloons(kPhonebookTitle)[0].info,
            L"Could not be read:\n" + folder + L"\\missing.csv\n" + folder + L"\\broken.vcf");

  const struct {
    int line;
    const char* number;  // as the box reports it
    const char* name;    // UTF-8; empty: no name
    const char* e164;
  } calls[] = {
      {1, "02079460018", "M\xC3\xBCller & S\xC3\xB6hne", "+442079460018"},     // CSV, ANSI code page
      {2, "01632960002", "Charlotte Bront\xC3\xAB", "+441632960002"},          // CSV, Phone 1 - Value " ::: "
      {3, "01632960555", "Zo\xC3\xAB \xC5\x81ukasiewicz", "+441632960555"},    // CSV, UTF-16, semicolons
      {4, "02079460444", "J\xC3\xBCrgen Gro\xC3\x9F", "+442079460444"},        // vCard 2.1, quoted-printable
      {1, "01632960777", "Chinua Okonkwo", "+441632960777"},                   // vCard 3.0, item2.TEL
      {2, "0012025550142", "Grace Hopper", "+12025550142"},                    // vCard 4.0, tel: with ;ext=
      {3, "02079460888", "Complete Card", "+442079460888"},                    // the broken file's whole card
      {4, "07700900123", "Ada Lovelace", "+447700900123"},                     // first entry of two
      {1, "102079460018", "M\xC3\xBCller & S\xC3\xB6hne", "+44102079460018"},  // last 9 digits: one contact
      {2, "102079460777", "", "+44102079460777"},                              // last 9 digits: two contacts
      {3, "01632960999", "", "+441632960999"},                                 // in no file
  };
  const std::string desk = ComputerName();
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    const auto& call = calls[i];
    SCOPED_TRACE(::testing::Message() << "call " << i << ": " << call.number);
    Call(call.line, call.number);
    ASSERT_TRUE(WaitUntil([&] { return CallBalloons().size() == i + 1; })) << "no notice";
    const TrayRequest notice = CallBalloons().back();
    EXPECT_EQ(notice.infoTitle, L"Line " + std::to_wstring(call.line));
    const std::wstring number = Wide(call.number);
    EXPECT_EQ(notice.info, *call.name != '\0' ? Wide(call.name) + L"\n" + number : number);
    EXPECT_EQ(notice.owner, ringbook_.dialog());
    EXPECT_EQ(ringbook_.FieldText(kCallerIdField), number) << "the field shows the number as ever";

    const auto addresses = browser_.WaitForLines(i + 1);
    ASSERT_EQ(addresses.size(), i + 1);
    const std::string calldate = CallDate();
    const std::string line = std::to_string(call.line);
    EXPECT_EQ(addresses.back(), "http://crm.test/pop?n=" + Encoded(call.number) + "&e=" + Encoded(call.e164) + "&w=" +
                                    Encoded(call.name) + "&l=" + line + "&d=" + calldate + "&k=" + Encoded(desk) +
                                    "&i=" + Encoded(desk + "-" + calldate + "-" + line + "-" + std::to_string(i)));
  }
  EXPECT_EQ(Balloons(kPhonebookTitle).size(), 1u) << "the broken files are named once";
}

TEST_F(RingbookNames, APhonebookEditedWhileRingbookRunsIsUsedForTheNextCall) {
  const std::string header = "Name,Mobile Phone\r\n";
  WriteWholeFile(folder_.path() / "a.csv", header + "Old Name,07700 900100\r\n");
  CopyFixture("contacts-3.0.vcf", "c.vcf");
  Start("[phonebook]\r\nfile=a.csv;b.csv;c.vcf\r\ncountry=44\r\n", "http://crm.test/in");
  ASSERT_TRUE(WaitUntil([&] { return Balloons(kPhonebookTitle).size() == 1; }));
  EXPECT_EQ(Balloons(kPhonebookTitle)[0].info, L"Could not be read:\n" + (folder_.path() / "b.csv").wstring());

  Call(1, "07700900100");
  ASSERT_TRUE(WaitUntil([&] { return CallBalloons().size() == 1; }));
  EXPECT_EQ(CallBalloons()[0].info, L"Old Name\n07700900100");

  // Edited, made, and broken while Ringbook runs: the next check (at most 10 s) loads them again.
  WriteWholeFile(folder_.path() / "a.csv", header + "New Name,07700 900100\r\n");
  WriteWholeFile(folder_.path() / "b.csv", header + "Made Later,07700 900200\r\n");
  CopyFixture("broken.vcf", "c.vcf");
  ASSERT_TRUE(WaitUntil([&] { return Balloons(kPhonebookTitle).size() == 2; }, 30s)) << "no reload";
  EXPECT_EQ(Balloons(kPhonebookTitle)[1].info, L"Could not be read:\n" + (folder_.path() / "c.vcf").wstring());

  Call(2, "07700900100");
  Call(3, "07700900200");
  Call(4, "01632960777");  // in c.vcf before it broke
  ASSERT_TRUE(WaitUntil([&] { return CallBalloons().size() == 4; }));
  EXPECT_EQ(CallBalloons()[1].info, L"New Name\n07700900100");
  EXPECT_EQ(CallBalloons()[2].info, L"Made Later\n07700900200");
  EXPECT_EQ(CallBalloons()[3].info, L"01632960777");
  // Without braces the address is the one of old. The browser runs after the shell call returns, so
  // addresses of calls close together may be recorded in either order.
  const auto addresses = browser_.WaitForLines(4);
  ASSERT_EQ(addresses.size(), 4u);
  EXPECT_EQ(std::count_if(addresses.begin(), addresses.end(),
                          [](const std::string& address) {
                            return address.starts_with("http://crm.test/in?tel=07700900100&line=2&calldate=");
                          }),
            1);
}

TEST_F(RingbookNames, ALoadedMessageFromAnotherProgramIsIgnoredAndTheLoadedPhonebookStays) {
  WriteWholeFile(folder_.path() / "a.csv", "Name,Mobile Phone\r\nKept Name,07700 900100\r\n");
  Start("[phonebook]\r\nfile=a.csv;missing.csv\r\ncountry=44\r\n", "http://crm.test/in");
  ASSERT_TRUE(WaitUntil([&] { return Balloons(kPhonebookTitle).size() == 1; })) << "the load did not finish";
  // The message that hands over a finished load, posted by a stranger with made-up results.
  constexpr UINT kPhonebookLoaded = WM_APP + 110;
  for (const LPARAM made_up : {LPARAM{0}, LPARAM{0x12345678}, reinterpret_cast<LPARAM>(&box_)})
    ASSERT_TRUE(PostMessageW(ringbook_.dialog(), kPhonebookLoaded, 0, made_up));
  Call(1, "07700900100");
  ASSERT_TRUE(WaitUntil([&] { return CallBalloons().size() == 1; })) << "Ringbook did not survive the messages";
  EXPECT_EQ(CallBalloons()[0].info, L"Kept Name\n07700900100");
}

// Where the trunk prefix is empty (North America), "+1(555" has an opening parenthesis after its calling code
// and none closing it: such a number has no form to look up, while the rest of the phonebook loads and a call
// from that very number is shown, logged and opened like any other.
TEST_F(RingbookNames, ANumberWithAnUnclosedParenthesisLeavesTheRestOfThePhonebookAndItsCallsAsEver) {
  WriteWholeFile(folder_.path() / "a.csv",
                 "Name,Mobile Phone,Business Phone\r\n"
                 "Unclosed,+1(555,\r\n"
                 "Known,(202) 555-0142,+39(06\r\n");
  Start("[phonebook]\r\nfile=a.csv;missing.csv\r\ncountry=1\r\ntrunk=\r\ninternational=011\r\n",
        "http://crm.test/pop?n={number}&e={number_e164}&w={name}&l={line}");
  // The load is over when the missing file is named.
  ASSERT_TRUE(WaitUntil([&] { return !Balloons(kPhonebookTitle).empty(); })) << "the phonebook load did not end";
  EXPECT_EQ(Balloons(kPhonebookTitle)[0].info, L"Could not be read:\n" + (folder_.path() / "missing.csv").wstring());

  const struct {
    int line;
    const char* number;
    const char* name;
    const char* e164;
  } calls[] = {
      {1, "2025550142", "Known", "+12025550142"},
      {2, "+1(555", "", ""},
      {3, "+39(06", "", ""},
      {4, "+12025550142", "Known", "+12025550142"},  // the window still answers after those
  };
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    const auto& call = calls[i];
    SCOPED_TRACE(::testing::Message() << "call " << i << ": " << call.number);
    Call(call.line, call.number);
    const std::wstring number = Wide(call.number);
    EXPECT_EQ(ringbook_.FieldText(kCallerIdField), number);
    const std::wstring logFile = ringbook_.FieldText(kLogFileField);
    EXPECT_EQ(ReadBytes(folder_.path() / "Log" / logFile),
              "Line:0" + std::to_string(call.line) + "|call:" + std::string(call.number));
    ASSERT_TRUE(WaitUntil([&] { return CallBalloons().size() == i + 1; })) << "no notice";
    EXPECT_EQ(CallBalloons().back().info, *call.name != '\0' ? Wide(call.name) + L"\n" + number : number);
    const auto addresses = browser_.WaitForLines(i + 1);
    ASSERT_EQ(addresses.size(), i + 1);
    EXPECT_EQ(addresses.back(), "http://crm.test/pop?n=" + Encoded(call.number) + "&e=" + Encoded(call.e164) +
                                    "&w=" + Encoded(call.name) + "&l=" + std::to_string(call.line));
  }
}

TEST_F(RingbookNames, WithoutRingbookIniBracesAreTextAndThereIsNoNotice) {
  Start("", "http://crm.test/{number}");
  Call(1, "02079460018");
  const auto addresses = browser_.WaitForLines(1);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_TRUE(addresses[0].starts_with("http://crm.test/%7Bnumber%7D?tel=02079460018&line=1&calldate=") ||
              addresses[0].starts_with("http://crm.test/{number}?tel=02079460018&line=1&calldate="))
      << addresses[0];
  ASSERT_TRUE(ringbook_.Sync());
  EXPECT_TRUE(Balloons().empty());
}

TEST_F(RingbookNames, WithAnEmptyRingbookIniATemplateOpensOnlyAWebAddressAndThereIsNoNotice) {
  Start("\r\n", "file:///C:/windows/notepad.exe?{number}");
  Call(1, "02079460018");
  ASSERT_TRUE(ringbook_.SetFieldText(kOpenUrlField, L"C:\\windows\\system32\\cmd.exe /c {number}"));
  Call(2, "02079460018");
  ASSERT_TRUE(ringbook_.SetFieldText(kOpenUrlField, L"https://crm.test/{line}/{number}"));
  Call(3, "+442079460018");
  // Only the last call's address was opened: the two before it were no web addresses.
  const auto addresses = browser_.WaitForLines(1);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0], "https://crm.test/3/%2B442079460018");
  ASSERT_TRUE(ringbook_.Sync());
  EXPECT_TRUE(Balloons().empty()) << "no phonebook, no balloon= : no notice";
}

TEST_F(RingbookNames, TheNoticeCanBeTurnedOffAndOnOnItsOwn) {
  const struct {
    const char* ini;
    bool notice;
  } cases[] = {
      {"[phonebook]\r\nfile=a.csv\r\n[notify]\r\nballoon=0\r\n", false},
      {"[notify]\r\nballoon=1\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    TemporaryFolder folder;
    RingbookProcess ringbook(folder.path());
    WriteWholeFile(folder.path() / "a.csv", "Name,Mobile Phone\r\nKnown,07700 900300\r\n");
    WriteWholeFile(folder.path() / "ringbook.ini", c.ini);
    ASSERT_TRUE(ringbook.Start());
    const std::size_t before = Balloons().size();
    Command("call 1 07700900300");
    ASSERT_TRUE(WaitUntil([&] { return ringbook.FieldText(kCallerIdField) == L"07700900300"; }));
    Command("missed 1");
    if (c.notice) {
      ASSERT_TRUE(WaitUntil([&] { return Balloons().size() == before + 1; }));
      EXPECT_EQ(Balloons().back().info, L"07700900300") << "without a phonebook: the number alone";
    } else {
      ASSERT_TRUE(ringbook.Sync());
      EXPECT_EQ(Balloons().size(), before);
    }
    ringbook.Kill();
  }
}

}  // namespace
}  // namespace qv590::e2e
