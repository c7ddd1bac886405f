// Calls on every desk: Ringbook under Wine with the virtual box and Debian's mosquitto.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "tests/e2e/mqtt/mosquitto.h"
#include "tests/e2e/logger/browser_log.h"
#include "tests/e2e/logger/shell_tray.h"
#include "tests/support/file_bytes.h"
#include "tests/support/windows/unique_handle.h"
#include "tests/e2e/logger/ringbook_process.h"
#include "tests/support/windows/wait.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/control_access.h"
#include "tests/support/windows/window_search.h"

namespace qv590::e2e {
namespace {

using testing::TemporaryFolder;
using testing::WaitUntil;

constexpr char kCallTopic[] = "qv590/call";

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A desk: Ringbook in a folder of its own with its url.usb and ringbook.ini.
struct Desk {
  Desk(const std::string& urlBase, const std::string& ini) {
    testing::WriteBytes(folder.path() / "url.usb", urlBase);
    if (!ini.empty()) testing::WriteBytes(folder.path() / "ringbook.ini", ini);
  }
  std::filesystem::path Outbox() const { return folder.path() / "mqtt-outbox"; }
  DWORD ProcessId() const {
    DWORD id = 0;
    GetWindowThreadProcessId(ringbook.dialog(), &id);
    return id;
  }
  std::size_t LogFiles() const {
    const auto log = folder.path() / "Log";
    return std::filesystem::exists(log)
               ? static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(log), {}))
               : 0;
  }

  TemporaryFolder folder;
  RingbookProcess ringbook{folder.path()};
};

std::string Ini(std::uint16_t port, const std::string& desk, const std::string& more = "",
                const std::string& host = "127.0.0.1") {
  return "[mqtt]\r\nbroker=" + host + ":" + std::to_string(port) + "\r\ndesk=" + desk + "\r\n" + more;
}

// A key's value in ringbook.ini as the file now holds it, or nullopt when the key is not there.
std::optional<std::string> IniValue(const std::filesystem::path& ini, const std::string& key) {
  for (const std::string& line : Lines(ReadText(ini)))
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  return std::nullopt;
}

// UTF-8 text as UTF-16 LE with its byte order mark, as Notepad saves "Unicode".
std::string Utf16LeWithBom(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                           wide.data(), static_cast<int>(wide.size()))));
  return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

// The file's text as UTF-8, whichever of the three encodings it is in.
std::string IniAsUtf8(const std::filesystem::path& ini) {
  const std::string bytes = ReadText(ini);
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  if (!bytes.starts_with("\xFF\xFE")) return bytes;
  const std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  std::string utf8(wide.size() * 3, '\0');
  utf8.resize(
      static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                                                   static_cast<int>(utf8.size()), nullptr, nullptr)));
  return utf8;
}

std::optional<std::string> KeyIn(const std::string& text, const std::string& key) {
  for (const std::string& line : Lines(text))
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  return std::nullopt;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at) ++count;
  return count;
}

// The call message a desk publishes for the call its fields show.
std::string ExpectedMessage(const std::string& desk, const RingbookProcess& ringbook, int counter) {
  const std::string date = Narrow(ringbook.FieldText(kCallDateTimeField));  // MM-DD-YYYY hh:mm:ss
  const std::string calldate = date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + date.substr(11, 2) +
                               date.substr(14, 2) + date.substr(17, 2);
  const std::string line = Narrow(ringbook.FieldText(kLineIdField));
  return std::string(kCallTopic) + " {\"id\":\"" + desk + "-" + calldate + "-" + line + "-" + std::to_string(counter) +
         "\",\"desk\":\"" + desk + "\",\"line\":" + line + ",\"number\":\"" +
         Narrow(ringbook.FieldText(kCallerIdField)) + "\",\"calldate\":\"" + calldate + "\",\"log\":\"" +
         Narrow(ringbook.FieldText(kLogFileField)) + "\"}";
}

class MqttDesks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.Running()) << "the virtual box did not start";
    ASSERT_TRUE(broker_.Start()) << "mosquitto did not start";
    ASSERT_TRUE(broker_.Watch("watcher", kCallTopic));
  }

  void Call(int line, const std::string& number) {
    const auto reply = box_.Command("call " + std::to_string(line) + " " + number);
    ASSERT_TRUE(reply.ok) << reply.message;
  }
  // A call on desk A's box, waited for until A shows it with the given counter.
  void CallAndWait(Desk& desk, int line, const std::string& number, int counter) {
    Call(line, number);
    const std::wstring tail = L"(" + std::to_wstring(counter) + L")SS.txt";
    ASSERT_TRUE(WaitUntil([&] { return desk.ringbook.FieldText(kLogFileField).ends_with(tail); }))
        << "log file field: " << Narrow(desk.ringbook.FieldText(kLogFileField));
    ASSERT_TRUE(box_.Command("missed " + std::to_string(line)).ok);
  }

  testing::BoxProcess box_;
  Mosquitto broker_;
  BrowserLog browser_;
};

TEST_F(MqttDesks, ACallOnTheBoxArrivesWithExactlyItsMembers) {
  Desk a("http://desk-a.test/", Ini(broker_.Port(), "A"));
  ASSERT_TRUE(a.ringbook.Start());
  CallAndWait(a, 2, "+15551234", 0);

  const auto messages = broker_.Collect("watcher", kCallTopic, 2, 5);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], ExpectedMessage("A", a.ringbook, 0));
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(a.Outbox()); })) << "acknowledged, so not kept";
  EXPECT_EQ(browser_.WaitForLines(1).size(), 1u) << "the call was opened as ever";
}

TEST_F(MqttDesks, TheDeskAndItsBoxAreRetainedAndTheDeskSaysOfflineOnLeaving) {
  Desk a("http://desk-a.test/", Ini(broker_.Port(), "A"));
  ASSERT_TRUE(a.ringbook.Start());
  ASSERT_TRUE(box_.Command("unplug").ok);
  ASSERT_TRUE(WaitUntil([&] { return a.ringbook.FieldText(kLineIdField) == L"USB Disable"; }));
  auto retained = broker_.Retained("qv590/desk/A/#");
  std::sort(retained.begin(), retained.end());
  EXPECT_EQ(retained, (std::vector<std::string>{"qv590/desk/A/box offline", "qv590/desk/A/status online"}));

  ASSERT_TRUE(box_.Command("plug").ok);
  ASSERT_TRUE(WaitUntil([&] { return a.ringbook.FieldText(kLineIdField) == L"USB Enable"; }));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(a.ringbook.EndSession());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "a generous bound, not a timing";
  retained = broker_.Retained("qv590/desk/A/#");
  std::sort(retained.begin(), retained.end());
  EXPECT_EQ(retained, (std::vector<std::string>{"qv590/desk/A/box online", "qv590/desk/A/status offline"}));
}

TEST_F(MqttDesks, AnotherDeskWithoutABoxLogsTheCallAndOpensItsOwnAddress) {
  Desk a("http://desk-a.test/", Ini(broker_.Port(), "A"));
  ASSERT_TRUE(a.ringbook.Start());
  // Desk B has no box of its own (its library finds nothing on this port) and names its broker by a host
  // name, which is looked up without blocking.
  testing::ExportBoxPort(testing::FreeLocalPort());
  Desk b("http://desk-b.test/in", Ini(broker_.Port(), "B", "subscribe=1\r\npublish=0\r\n", "localhost"));
  ASSERT_TRUE(b.ringbook.Start());
  testing::ExportBoxPort(box_.Port());
  ASSERT_TRUE(WaitUntil([&] { return broker_.Log().find("as ringbook-B") != std::string::npos; }));
  ASSERT_TRUE(WaitUntil([&] { return broker_.Log().find("ringbook-B 1 qv590/call") != std::string::npos; }))
      << "B subscribed at QoS 1";

  CallAndWait(a, 3, "5550003", 0);
  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(kCallerIdField) == L"5550003"; }));
  EXPECT_EQ(b.ringbook.FieldText(kLineIdField), L"3");
  EXPECT_EQ(b.ringbook.FieldText(kCallDateTimeField), a.ringbook.FieldText(kCallDateTimeField));
  EXPECT_EQ(b.ringbook.FieldText(kLogFileField), a.ringbook.FieldText(kLogFileField)) << "same line, time, counter 0";
  EXPECT_EQ(testing::ReadBytes(b.folder.path() / "Log" / b.ringbook.FieldText(kLogFileField)),
            std::string("Line:03|call:5550003"));

  const auto addresses = browser_.WaitForLines(2);
  ASSERT_EQ(addresses.size(), 2u);
  const std::string date = Narrow(a.ringbook.FieldText(kCallDateTimeField));
  const std::string calldate = date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + date.substr(11, 2) +
                               date.substr(14, 2) + date.substr(17, 2);
  EXPECT_EQ(
      std::count(addresses.begin(), addresses.end(), "http://desk-b.test/in?tel=5550003&line=3&calldate=" + calldate),
      1);
  EXPECT_EQ(
      std::count(addresses.begin(), addresses.end(), "http://desk-a.test/?tel=5550003&line=3&calldate=" + calldate), 1);
  EXPECT_EQ(b.LogFiles(), 1u);
  EXPECT_FALSE(std::filesystem::exists(b.Outbox())) << "B does not publish";
}

TEST_F(MqttDesks, MalformedMessagesAndRedeliveriesAreIgnored) {
  Desk b("http://desk-b.test/", Ini(broker_.Port(), "B", "subscribe=1\r\n"));
  ASSERT_TRUE(b.ringbook.Start());
  ASSERT_TRUE(WaitUntil([&] { return broker_.Log().find("ringbook-B 1 qv590/call") != std::string::npos; }));

  const std::string good =
      "{\"id\":\"C-20261215101010-2-0\",\"desk\":\"C\",\"line\":2,\"number\":\"5557777\","
      "\"calldate\":\"20261215101010\",\"log\":\"\"}";
  const std::string bad[] = {
      "not json",
      "{\"id\":\"C-1\",\"desk\":\"C\",\"line\":2,\"number\":\"5551111\",\"calldate\":\"20261215101010\"}",  // no log
      std::regex_replace(good, std::regex("\"line\":2"), "\"line\":5"),
      std::regex_replace(good, std::regex("\"line\":2"), "\"line\":\"2\""),
      std::regex_replace(good, std::regex("C-2026"), "C-X-2026").replace(good.size() - 3, 0, std::string(4200, ' ')),
      std::regex_replace(good, std::regex("\"desk\":\"C\""), "\"desk\":\"B\""),  // its own desk
  };
  for (const std::string& payload : bad) ASSERT_TRUE(broker_.Publish(kCallTopic, payload));
  ASSERT_TRUE(broker_.Publish(kCallTopic, good));
  ASSERT_TRUE(broker_.Publish(kCallTopic, good));  // the same id again

  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(kCallerIdField) == L"5557777"; }));
  EXPECT_EQ(b.ringbook.FieldText(kCallDateTimeField), L"12-15-2026 10:10:10");
  EXPECT_EQ(b.ringbook.FieldText(kLogFileField), L"call-02-12-15-202630(0)SS.txt");
  // B acknowledges each message once it has handled it: all eight, the repeated one last.
  ASSERT_TRUE(WaitUntil([&] {
    const std::string log = broker_.Log();
    std::size_t acknowledged = 0;
    for (std::size_t at = 0; (at = log.find("Received PUBACK from ringbook-B", at)) != std::string::npos; ++at)
      ++acknowledged;
    return acknowledged >= std::size(bad) + 2;
  })) << broker_.Log();
  b.ringbook.Sync();
  EXPECT_EQ(b.LogFiles(), 1u);
  browser_.WaitForLines(1);
  const auto addresses = browser_.Lines();
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0], "http://desk-b.test/?tel=5557777&line=2&calldate=20261215101010");
}

TEST_F(MqttDesks, CallsMadeWhileTheBrokerIsDownArriveOnceInOrder) {
  Desk a("http://desk-a.test/", Ini(broker_.Port(), "A"));
  ASSERT_TRUE(a.ringbook.Start());
  ASSERT_TRUE(WaitUntil([&] { return broker_.Log().find("as ringbook-A") != std::string::npos; }));
  ASSERT_TRUE(broker_.Stop());

  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) {
    CallAndWait(a, i + 1, "555000" + std::to_string(i), i);
    expected.push_back(ExpectedMessage("A", a.ringbook, i));
  }
  EXPECT_EQ(Lines(ReadText(a.Outbox())).size(), 3u) << "kept on disk while the broker is away";

  ASSERT_TRUE(broker_.Start());
  EXPECT_EQ(broker_.Collect("watcher", kCallTopic, 3, 45), expected);
  EXPECT_TRUE(broker_.Collect("watcher", kCallTopic, 1, 3).empty()) << "none came twice";
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(a.Outbox()); }));
}

TEST_F(MqttDesks, CallsLeftInTheOutboxGoOutAfterARestart) {
  Desk a("http://desk-a.test/", Ini(broker_.Port(), "A"));
  ASSERT_TRUE(broker_.Stop());
  ASSERT_TRUE(a.ringbook.Start());
  CallAndWait(a, 4, "5554444", 0);
  const std::string expected = ExpectedMessage("A", a.ringbook, 0);
  a.ringbook.Kill();
  ASSERT_EQ(Lines(ReadText(a.Outbox())).size(), 1u);

  ASSERT_TRUE(broker_.Start());
  ASSERT_TRUE(a.ringbook.Start());
  const auto messages = broker_.Collect("watcher", kCallTopic, 2, 10);
  EXPECT_EQ(messages, std::vector<std::string>{expected});
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(a.Outbox()); }));
}

// An outbox an earlier run left with a call glued onto a cut line and a last line without its end: every
// whole call goes out, in order, and the next call is not glued to anything.
TEST_F(MqttDesks, EveryWholeCallLeftInACutOutboxGoesOut) {
  const auto call = [](int counter) {
    return "{\"id\":\"A-20261215101010-1-" + std::to_string(counter) +
           "\",\"desk\":\"A\",\"line\":1,\"number\":\"555000" + std::to_string(counter) +
           "\",\"calldate\":\"20261215101010\",\"log\":\"\"}";
  };
  Desk a("http://desk-a.test/", Ini(broker_.Port(), "A"));
  testing::WriteBytes(a.Outbox(), call(0) + "\n" + call(1).substr(0, 40) + call(2) + "\n" + call(3));
  ASSERT_TRUE(a.ringbook.Start());
  // The calls left go first and leave the outbox; then a new call. Collected in one session of the watcher,
  // which acknowledges only what it has been asked for before it leaves.
  ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(a.Outbox()); }));
  CallAndWait(a, 2, "5552222", 0);
  const std::vector<std::string> expected = {
      std::string(kCallTopic) + " " + call(0), std::string(kCallTopic) + " " + call(2),
      std::string(kCallTopic) + " " + call(3), ExpectedMessage("A", a.ringbook, 0)};
  EXPECT_EQ(broker_.Collect("watcher", kCallTopic, 4, 20), expected) << broker_.Log();
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(a.Outbox()); }));
}

// The clear password leaves the file at the first start whatever else the section holds: no broker, a broker
// Ringbook cannot use, a password too long to be used.
TEST_F(MqttDesks, TheClearPasswordIsProtectedEvenWhenNothingElseCanBeUsed) {
  struct Case {
    const char* what;
    std::string ini;
    bool notice;
  };
  const Case cases[] = {
      {"no broker", "[mqtt]\r\nbroker=\r\nusername=desk\r\npassword=Clear-Pass-1\r\n", false},
      {"a bad broker", "[mqtt]\r\nbroker=host:0\r\nusername=desk\r\npassword=Clear-Pass-1\r\n", true},
      {"a password over 255 characters",
       Ini(broker_.Port(), "A", "username=desk\r\npassword=Clear-Pass-1" + std::string(250, 'x') + "\r\n"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk a("http://desk-a.test/", c.ini);
    const auto ini = a.folder.path() / "ringbook.ini";
    ASSERT_TRUE(a.ringbook.Start());
    if (c.notice) {
      const HWND notice = testing::WaitForWindow(a.ProcessId(), L"#32770", L"Ringbook");
      ASSERT_NE(notice, nullptr) << "no message box";
      const std::wstring text = testing::WindowText(GetDlgItem(notice, 0xFFFF));
      EXPECT_EQ(text.find(L"Clear-Pass-1"), std::wstring::npos) << Narrow(text);
      testing::PostClick(GetDlgItem(notice, IDOK));
      ASSERT_TRUE(WaitUntil([&] { return !IsWindow(notice); }));
    }
    a.ringbook.Sync();
    EXPECT_TRUE(WaitUntil([&] { return !IniValue(ini, "password"); })) << ReadText(ini);
    EXPECT_GT(IniValue(ini, "password_protected").value_or("").size(), 20u) << ReadText(ini);
    EXPECT_EQ(ReadText(ini).find("Clear-Pass-1"), std::string::npos);
    EXPECT_EQ(IniValue(ini, "username"), std::optional<std::string>("desk"));
    ASSERT_TRUE(a.ringbook.EndSession());
  }
  EXPECT_EQ(broker_.Log().find("as ringbook-A"), std::string::npos) << "no connection was made";
}

TEST_F(MqttDesks, UnusableSettingsShowOneMessageAndRingbookRunsWithoutMqtt) {
  struct Case {
    std::string more;
    std::wstring named;
  };
  const Case cases[] = {
      {"publish=maybe\r\n", L"publish=maybe"},
      {"subscribe=1\r\ntopic=a/#\r\n", L"topic=a/#"},
      {"topic=caf\xE9\r\n", L"topic=caf\uFFFD"},  // saved in the ANSI code page, not as UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.named));
    Desk a("http://desk-a.test/", Ini(broker_.Port(), "A", c.more));
    ASSERT_TRUE(a.ringbook.Start());
    const HWND notice = testing::WaitForWindow(a.ProcessId(), L"#32770", L"Ringbook");
    ASSERT_NE(notice, nullptr) << "no message box";
    const std::wstring text = testing::WindowText(GetDlgItem(notice, 0xFFFF));
    EXPECT_NE(text.find((a.folder.path() / "ringbook.ini").wstring()), std::wstring::npos) << Narrow(text);
    EXPECT_NE(text.find(c.named), std::wstring::npos) << Narrow(text);
    testing::PostClick(GetDlgItem(notice, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(notice); }));

    CallAndWait(a, 1, "5551000", 0);
    EXPECT_FALSE(std::filesystem::exists(a.Outbox()));
    EXPECT_FALSE(a.ringbook.OtherWindowVisible()) << "one message only";
    ASSERT_TRUE(a.ringbook.EndSession());
  }
  EXPECT_EQ(broker_.Log().find("as ringbook-A"), std::string::npos) << "no connection was made";
}

TEST_F(MqttDesks, AnEmptyBrokerKeepsRingbookAsItWasWhateverElseTheFileHolds) {
  Desk a("http://desk-a.test/", "[mqtt]\r\nbroker=\r\npublish=maybe\r\ndesk=A\r\n");
  ASSERT_TRUE(a.ringbook.Start());
  CallAndWait(a, 1, "5551000", 0);
  EXPECT_EQ(browser_.WaitForLines(1).size(), 1u);
  EXPECT_FALSE(a.ringbook.OtherWindowVisible()) << "no message";
  EXPECT_FALSE(std::filesystem::exists(a.Outbox())) << "the call was not queued for a broker";
}

TEST(MqttCredentials, AWrongPasswordIsRefusedAndRetriedTheRightOneAccepted) {
  testing::BoxProcess box;
  ASSERT_TRUE(box.Running());
  Mosquitto broker(Credentials{"desk", "Right-Pass-1"});
  ASSERT_TRUE(broker.Start());
  {
    Desk a("http://desk-a.test/", Ini(broker.Port(), "A", "username=desk\r\npassword=Wrong-Pass-2\r\n"));
    ASSERT_TRUE(a.ringbook.Start());
    // Refused, and tried again (the backoff's first waits are 1 s and 2 s).
    ASSERT_TRUE(WaitUntil(
        [&] {
          std::size_t refusals = 0;
          for (std::size_t at = 0; (at = broker.Log().find("not authorised", at)) != std::string::npos; ++at)
            ++refusals;
          return refusals >= 2;
        },
        std::chrono::seconds(20)))
        << broker.Log();
    ASSERT_TRUE(box.Command("call 1 5559999").ok);
    ASSERT_TRUE(WaitUntil([&] { return a.ringbook.FieldText(kCallerIdField) == L"5559999"; })) << "keeps working";
    EXPECT_EQ(Lines(ReadText(a.Outbox())).size(), 1u);
    EXPECT_FALSE(a.ringbook.OtherWindowVisible());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(a.folder.path())) {
      if (!entry.is_regular_file() || entry.path().filename() == "ringbook.ini") continue;
      EXPECT_EQ(ReadText(entry.path()).find("Wrong-Pass-2"), std::string::npos) << entry.path().string();
    }
    ASSERT_TRUE(a.ringbook.EndSession());
  }
  Desk a("http://desk-a.test/", Ini(broker.Port(), "A", "username=desk\r\npassword=Right-Pass-1\r\n"));
  ASSERT_TRUE(a.ringbook.Start());
  EXPECT_TRUE(WaitUntil([&] {
    return broker.Log().find("as ringbook-A") != std::string::npos && broker.Log().find("u'desk'") != std::string::npos;
  })) << broker.Log();
  auto retained = broker.Retained("qv590/desk/A/status");
  EXPECT_EQ(retained, std::vector<std::string>{"qv590/desk/A/status online"});

  // From the first start on, the file keeps only the password's protected form, and nothing written holds it.
  const auto ini = a.folder.path() / "ringbook.ini";
  EXPECT_EQ(IniValue(ini, "password"), std::nullopt) << ReadText(ini);
  const std::string stored = IniValue(ini, "password_protected").value_or("");
  ASSERT_GT(stored.size(), 20u) << ReadText(ini);
  EXPECT_EQ(IniValue(ini, "username"), std::optional<std::string>("desk")) << "the rest of the section is kept";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(a.folder.path())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(ReadText(entry.path()).find("Right-Pass-1"), std::string::npos) << entry.path().string();
  }
  ASSERT_TRUE(a.ringbook.EndSession());
  ASSERT_TRUE(WaitUntil([&] {
    return broker.Retained("qv590/desk/A/status") == std::vector<std::string>{"qv590/desk/A/status offline"};
  }));

  // A restart with only the protected form: the broker accepts the password read back from it.
  ASSERT_TRUE(a.ringbook.Start());
  EXPECT_TRUE(WaitUntil([&] {
    return broker.Retained("qv590/desk/A/status") == std::vector<std::string>{"qv590/desk/A/status online"};
  })) << broker.Log();
  EXPECT_EQ(IniValue(ini, "password_protected"), std::optional<std::string>(stored)) << "read, not rewritten";
  ASSERT_TRUE(a.ringbook.EndSession());

  // A damaged protected form is a setting Ringbook cannot use: the message names the file and the key only.
  std::string damaged = stored;
  damaged.back() = damaged.back() == '0' ? '1' : '0';
  testing::WriteBytes(ini, Ini(broker.Port(), "A", "username=desk\r\npassword_protected=" + damaged + "\r\n"));
  const std::size_t connections = Occurrences(broker.Log(), "as ringbook-A");
  ASSERT_TRUE(a.ringbook.Start());
  const HWND notice = testing::WaitForWindow(a.ProcessId(), L"#32770", L"Ringbook");
  ASSERT_NE(notice, nullptr) << "no message box";
  const std::wstring text = testing::WindowText(GetDlgItem(notice, 0xFFFF));
  EXPECT_NE(text.find(ini.wstring()), std::wstring::npos) << Narrow(text);
  EXPECT_NE(text.find(L"password_protected"), std::wstring::npos) << Narrow(text);
  EXPECT_EQ(text.find(std::wstring(damaged.begin(), damaged.end())), std::wstring::npos) << Narrow(text);
  testing::PostClick(GetDlgItem(notice, IDOK));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(notice); }));
  ASSERT_TRUE(box.Command("call 2 5558888").ok);
  ASSERT_TRUE(WaitUntil([&] { return a.ringbook.FieldText(kCallerIdField) == L"5558888"; }));
  EXPECT_FALSE(std::filesystem::exists(a.Outbox())) << "no MQTT";
  EXPECT_EQ(Occurrences(broker.Log(), "as ringbook-A"), connections) << "no connection";
  ASSERT_TRUE(a.ringbook.EndSession());
}

// ringbook.ini as Notepad saves it (UTF-8 with or without a byte order mark, or "Unicode"), with a desk name
// and a password beyond ASCII: the broker gets them as written, and the file keeps its encoding.
TEST(MqttCredentials, ASettingsFileInAnyOfItsEncodingsGivesTheBrokerTheTextAsWritten) {
  testing::BoxProcess box;
  ASSERT_TRUE(box.Running());
  const std::string password = "P\xC3\xA4ss-\xE2\x82\xAC-1";  // Päss-€-1
  Mosquitto broker(Credentials{"desk", password});
  ASSERT_TRUE(broker.Start());
  const std::string text =
      "; Caf\xC3\xA9 desk\r\n" + Ini(broker.Port(), "Caf\xC3\xA9", "username=desk\r\npassword=" + password + "\r\n");
  struct Case {
    const char* what;
    std::string bytes, prefix;
  };
  const Case cases[] = {
      {"UTF-8", text, ""},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + text, "\xEF\xBB\xBF"},
      {"UTF-16 LE with a byte order mark", Utf16LeWithBom(text), "\xFF\xFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d("http://desk-d.test/", c.bytes);
    const auto ini = d.folder.path() / "ringbook.ini";
    const std::size_t connections = Occurrences(broker.Log(), "as ringbook-Caf\xC3\xA9 ");
    ASSERT_TRUE(d.ringbook.Start());
    EXPECT_TRUE(WaitUntil([&] { return Occurrences(broker.Log(), "as ringbook-Caf\xC3\xA9 ") > connections; }))
        << broker.Log();
    EXPECT_FALSE(d.ringbook.OtherWindowVisible()) << "no message";
    ASSERT_TRUE(WaitUntil([&] { return !KeyIn(IniAsUtf8(ini), "password"); })) << ReadText(ini);
    const std::string after = ReadText(ini);
    EXPECT_TRUE(after.starts_with(c.prefix + (c.prefix == "\xFF\xFE" ? std::string(";\0", 2) : ";")))
        << "the same encoding";
    const std::string now = IniAsUtf8(ini);
    EXPECT_TRUE(now.starts_with("; Caf\xC3\xA9 desk\r\n")) << now;
    EXPECT_EQ(KeyIn(now, "desk"), std::optional<std::string>("Caf\xC3\xA9"));
    EXPECT_GT(KeyIn(now, "password_protected").value_or("").size(), 20u) << now;
    ASSERT_TRUE(d.ringbook.EndSession());
    // Read back from its protected form: accepted again.
    const std::size_t before = Occurrences(broker.Log(), "as ringbook-Caf\xC3\xA9 ");
    ASSERT_TRUE(d.ringbook.Start());
    EXPECT_TRUE(WaitUntil([&] { return Occurrences(broker.Log(), "as ringbook-Caf\xC3\xA9 ") > before; }))
        << broker.Log();
    ASSERT_TRUE(d.ringbook.EndSession());
  }
  EXPECT_EQ(Occurrences(broker.Log(), "not authorised"), 0u) << broker.Log();
}

// Another program holding ringbook.ini open against writers (as an editor or a backup may): Ringbook cannot
// write the protected form, says nothing more and connects with the password as written.
TEST(MqttCredentials, ASettingsFileThatCannotBeWrittenKeepsTheClearPasswordAndRingbookConnects) {
  testing::BoxProcess box;
  ASSERT_TRUE(box.Running());
  Mosquitto broker(Credentials{"desk", "Right-Pass-1"});
  ASSERT_TRUE(broker.Start());
  const std::string written = Ini(broker.Port(), "R", "username=desk\r\npassword=Right-Pass-1\r\n");
  Desk r("http://desk-r.test/", written);
  const auto ini = r.folder.path() / "ringbook.ini";
  testing::UniqueHandle lock(CreateFileW(ini.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock);
  ASSERT_TRUE(r.ringbook.Start());
  EXPECT_TRUE(WaitUntil([&] {
    return broker.Retained("qv590/desk/R/status") == std::vector<std::string>{"qv590/desk/R/status online"};
  })) << broker.Log();
  EXPECT_FALSE(r.ringbook.OtherWindowVisible()) << "nothing more is said";
  lock.Reset();
  EXPECT_EQ(ReadText(ini), written);
  ASSERT_TRUE(r.ringbook.EndSession());
}

// Whether a desk has shown its phonebook balloon (a load is over when a missing file is named).
bool PhonebookLoaded(const RecordingTaskbar& taskbar, const Desk& desk) {
  for (const TrayRequest& request : taskbar.requests())
    if ((request.flags & NIF_INFO) != 0 && request.owner == desk.ringbook.dialog() && request.infoTitle == L"Phonebook")
      return true;
  return false;
}

TEST_F(MqttDesks, ANameTravelsWithTheCallAndADeskUsesItsOwnPhonebookFirst) {
  RecordingTaskbar taskbar;  // both desks' balloons come here
  ASSERT_TRUE(taskbar.active());
  const std::string phonebook = "[phonebook]\r\nfile=names.csv;missing.csv\r\ncountry=44\r\n";
  Desk a("http://desk-a.test/", Ini(broker_.Port(), "A", phonebook));
  testing::WriteBytes(a.folder.path() / "names.csv",
                      "Name,Mobile Phone\r\nM\xC3\xBCller & S\xC3\xB6hne,020 7946 0018\r\n");
  ASSERT_TRUE(a.ringbook.Start());
  testing::ExportBoxPort(testing::FreeLocalPort());
  Desk b("http://desk-b.test/?w={name}&n={number}",
         Ini(broker_.Port(), "B", "subscribe=1\r\npublish=0\r\n" + phonebook));
  testing::WriteBytes(b.folder.path() / "names.csv", "Name,Mobile Phone\r\nOwn Name B,07700 900123\r\n");
  ASSERT_TRUE(b.ringbook.Start());
  testing::ExportBoxPort(box_.Port());
  ASSERT_TRUE(WaitUntil([&] { return PhonebookLoaded(taskbar, a) && PhonebookLoaded(taskbar, b); }));
  ASSERT_TRUE(WaitUntil([&] { return broker_.Log().find("ringbook-B 1 qv590/call") != std::string::npos; }));

  CallAndWait(a, 1, "02079460018", 0);  // A knows the name, B does not
  auto messages = broker_.Collect("watcher", kCallTopic, 1, 5);
  ASSERT_EQ(messages.size(), 1u);
  std::string expected = ExpectedMessage("A", a.ringbook, 0);
  expected.insert(expected.size() - 1, ",\"name\":\"M\xC3\xBCller & S\xC3\xB6hne\"");
  EXPECT_EQ(messages[0], expected);
  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(kCallerIdField) == L"02079460018"; }));

  CallAndWait(a, 2, "07700900123", 1);  // A does not know it: no name member; B does
  messages = broker_.Collect("watcher", kCallTopic, 1, 5);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], ExpectedMessage("A", a.ringbook, 1));
  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(kCallerIdField) == L"07700900123"; }));

  // A name no real contact holds (a right-to-left override that would disguise the text) is not used.
  ASSERT_TRUE(broker_.Publish(kCallTopic,
                              "{\"id\":\"C-20261215101010-3-0\",\"desk\":\"C\",\"line\":3,"
                              "\"number\":\"07700900999\",\"calldate\":\"20261215101010\",\"log\":\"\","
                              "\"name\":\"Invoice\\u202egnp.exe\"}"));
  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(kCallerIdField) == L"07700900999"; }));

  const auto addresses = browser_.WaitForLines(5);
  std::vector<std::string> atB;
  for (const std::string& address : addresses)
    if (address.starts_with("http://desk-b.test/")) atB.push_back(address);
  std::sort(atB.begin(), atB.end());  // the browser may record addresses of calls close together in either order
  EXPECT_EQ(atB, (std::vector<std::string>{"http://desk-b.test/?w=&n=07700900999",
                                           "http://desk-b.test/?w=M%C3%BCller%20%26%20S%C3%B6hne&n=02079460018",
                                           "http://desk-b.test/?w=Own%20Name%20B&n=07700900123"}));
  std::vector<std::wstring> noticesAtB;
  for (const TrayRequest& request : taskbar.requests())
    if ((request.flags & NIF_INFO) != 0 && request.owner == b.ringbook.dialog() && request.infoTitle != L"Phonebook")
      noticesAtB.push_back(request.info);
  EXPECT_EQ(noticesAtB, (std::vector<std::wstring>{L"M\u00fcller & S\u00f6hne\n02079460018", L"Own Name B\n07700900123",
                                                   L"07700900999"}));
}

}  // namespace
}  // namespace qv590::e2e
