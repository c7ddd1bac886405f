// Calls on every desk: Ringbook under Wine with the virtual box and Debian's mosquitto.
#include <windows.h>
#include <shellapi.h>
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "base/utf8.h"
#include "tests/e2e/logger/shell_tray.h"
#include "tests/e2e/mqtt/mosquitto.h"
#include "tests/support/file_bytes.h"
#include "tests/support/utf16_bytes.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/browser_log.h"
#include "tests/support/windows/control_access.h"
#include "tests/support/windows/list_view_reader.h"
#include "tests/support/windows/program_process.h"
#include "tests/support/windows/quiet_ports.h"
#include "tests/support/windows/ringbook_process.h"
#include "tests/support/windows/tray_text.h"
#include "tests/support/windows/unique_handle.h"
#include "tests/support/windows/wait.h"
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
  testing::RingbookProcess ringbook{folder.path()};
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

// This machine's local time now, as a calldate.
std::string CalldateNow(int daysBack = 0) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  FILETIME file{};
  SystemTimeToFileTime(&now, &file);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = file.dwLowDateTime;
  ticks.HighPart = file.dwHighDateTime;
  ticks.QuadPart -= static_cast<ULONGLONG>(daysBack) * 24 * 3600 * 10000000ULL;
  file.dwLowDateTime = ticks.LowPart;
  file.dwHighDateTime = ticks.HighPart;
  FileTimeToSystemTime(&file, &now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond);
  return text;
}

// A call message from another desk; number is JSON string content (escapes allowed).
std::string PeerCall(const std::string& desk, int counter, int line, const std::string& number,
                     const std::string& calldate) {
  return "{\"id\":\"" + desk + "-" + calldate + "-" + std::to_string(line) + "-" + std::to_string(counter) +
         "\",\"desk\":\"" + desk + "\",\"line\":" + std::to_string(line) + ",\"number\":\"" + number +
         "\",\"calldate\":\"" + calldate + "\",\"log\":\"\"}";
}

// Every file under folder with its bytes.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().string()] = ReadText(entry.path());
  return files;
}

// A broker of the test's own on 127.0.0.1 for one desk: it accepts the desk, answers its CONNECT and then
// sends and closes as the test says, so a test controls what arrives at once.
class ScriptedBroker {
 public:
  ScriptedBroker() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 1) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~ScriptedBroker() {
    if (desk_ != INVALID_SOCKET) closesocket(desk_);
    closesocket(listener_);
    WSACleanup();
  }
  std::uint16_t Port() const { return port_; }

  // Accepts the desk, reads its CONNECT, accepts it and reads on until its SUBSCRIBE has come.
  bool AcceptDesk() {
    if (!Readable(listener_)) return false;
    desk_ = accept(listener_, nullptr, nullptr);
    if (desk_ == INVALID_SOCKET || NextPacketType() != 0x10) return false;
    if (!SendAll(std::string{0x20, 0x02, 0x00, 0x00})) return false;
    const int big = 4 << 20;  // room for a whole burst while the desk does not read
    setsockopt(desk_, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&big), sizeof big);
    return NextPacketType() == 0x82;
  }
  bool SendAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const int sent = send(desk_, bytes.data(), static_cast<int>(bytes.size()), 0);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
  // Ends the connection as a broker does: what the desk sent is read first, then the end is sent after the
  // burst. A socket closed with unread bytes in it is reset instead, and the reset discards the burst still on
  // its way (whether a desk's packet is unread then is a matter of timing). The socket itself is closed last.
  void Close() {
    char unread[4096];
    u_long waiting = 0;
    while (ioctlsocket(desk_, FIONREAD, &waiting) == 0 && waiting > 0 &&
           recv(desk_, unread, static_cast<int>(sizeof unread), 0) > 0) {
    }
    shutdown(desk_, SD_SEND);
  }

 private:
  bool Readable(SOCKET socket) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval limit{15, 0};
    return select(0, &set, nullptr, nullptr, &limit) == 1;
  }
  // Reads one whole packet from the desk; its first byte, or -1.
  int NextPacketType() {
    std::string packet;
    while (true) {
      if (packet.size() >= 2) {
        std::size_t length = 0;
        std::size_t at = 1;
        for (int shift = 0; at < packet.size() && shift <= 21; shift += 7, ++at) {
          length |= static_cast<std::size_t>(packet[at] & 0x7F) << shift;
          if ((packet[at] & 0x80) == 0) break;
        }
        if (at < packet.size() && packet.size() >= at + 1 + length) {
          pending_ = packet.substr(at + 1 + length);
          return static_cast<unsigned char>(packet[0]);
        }
      }
      if (!pending_.empty()) {
        packet += pending_;
        pending_.clear();
        continue;
      }
      char buffer[4096];
      if (!Readable(desk_)) return -1;
      const int received = recv(desk_, buffer, sizeof buffer, 0);
      if (received <= 0) return -1;
      packet.append(buffer, static_cast<std::size_t>(received));
    }
  }

  SOCKET listener_ = INVALID_SOCKET;
  SOCKET desk_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::string pending_;
};

// A PUBLISH at QoS 0, as a broker sends it.
std::string Qos0Publish(const std::string& topic, const std::string& payload) {
  std::string packet(1, '\x30');
  std::size_t length = 2 + topic.size() + payload.size();
  do {
    const auto digit = static_cast<char>((length & 0x7F) | (length > 0x7F ? 0x80 : 0));
    packet += digit;
    length >>= 7;
  } while (length > 0);
  packet += static_cast<char>(topic.size() >> 8);
  packet += static_cast<char>(topic.size() & 0xFF);
  return packet + topic + payload;
}

// The call message a desk publishes for the call its fields show.
// Minutes the local clock is ahead of UTC, from the two clocks themselves (Ringbook asks the time zone).
int UtcOffsetMinutes() {
  SYSTEMTIME local{}, utc{};
  GetLocalTime(&local);
  GetSystemTime(&utc);
  FILETIME localFile{}, utcFile{};
  SystemTimeToFileTime(&local, &localFile);
  SystemTimeToFileTime(&utc, &utcFile);
  const auto ticks = [](const FILETIME& t) {
    return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  const long long seconds = (ticks(localFile) - ticks(utcFile)) / 10000000;
  return static_cast<int>((seconds + (seconds >= 0 ? 30 : -30)) / 60);
}

std::string ExpectedMessage(const std::string& desk, const testing::RingbookProcess& ringbook, int counter) {
  const std::string date = Narrow(ringbook.FieldText(testing::kCallDateTimeField));  // MM-DD-YYYY hh:mm:ss
  const std::string calldate = date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + date.substr(11, 2) +
                               date.substr(14, 2) + date.substr(17, 2);
  const std::string line = Narrow(ringbook.FieldText(testing::kLineIdField));
  return std::string(kCallTopic) + " {\"id\":\"" + desk + "-" + calldate + "-" + line + "-" + std::to_string(counter) +
         "\",\"desk\":\"" + desk + "\",\"line\":" + line + ",\"number\":\"" +
         Narrow(ringbook.FieldText(testing::kCallerIdField)) + "\",\"calldate\":\"" + calldate + "\",\"log\":\"" +
         Narrow(ringbook.FieldText(testing::kLogFileField)) +
         "\",\"utc_offset\":" + std::to_string(UtcOffsetMinutes()) + "}";
}

class MqttDesks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.Running()) << "the virtual box did not start";
    ASSERT_TRUE(broker_.Start()) << "mosquitto did not start";
    ASSERT_TRUE(broker_.Watch("watcher", kCallTopic));
  }

  // Waits until desk has subscribed to the calls.
  void WaitForSubscription(const std::string& desk) {
    ASSERT_TRUE(WaitUntil([&] {
      return broker_.Log().find("ringbook-" + desk + " 1 qv590/call") != std::string::npos;
    })) << broker_.Log();
  }
  std::size_t Acknowledged(const std::string& desk) {
    return Occurrences(broker_.Log(), "Received PUBACK from ringbook-" + desk);
  }

  void Call(int line, const std::string& number) {
    const auto reply = box_.Command("call " + std::to_string(line) + " " + number);
    ASSERT_TRUE(reply.ok) << reply.message;
  }
  // A call on desk A's box, waited for until A shows it with the given counter.
  void CallAndWait(Desk& desk, int line, const std::string& number, int counter) {
    Call(line, number);
    const std::wstring tail = L"(" + std::to_wstring(counter) + L")SS.txt";
    ASSERT_TRUE(WaitUntil([&] { return desk.ringbook.FieldText(testing::kLogFileField).ends_with(tail); }))
        << "log file field: " << Narrow(desk.ringbook.FieldText(testing::kLogFileField));
    ASSERT_TRUE(box_.Command("missed " + std::to_string(line)).ok);
  }

  testing::BoxProcess box_;
  Mosquitto broker_;
  testing::BrowserLog browser_;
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
  ASSERT_TRUE(WaitUntil([&] { return a.ringbook.FieldText(testing::kLineIdField) == L"USB Disable"; }));
  // The window shows the state first; the broker has it right after.
  std::vector<std::string> retained;
  // With each line's state, which the box's unplugging makes "disabled", and the call history's count of missed
  // calls not done (on with ringbook.ini).
  const std::vector<std::string> unplugged{"qv590/desk/A/box offline",     "qv590/desk/A/line/1 disabled",
                                           "qv590/desk/A/line/2 disabled", "qv590/desk/A/line/3 disabled",
                                           "qv590/desk/A/line/4 disabled", "qv590/desk/A/missed 0",
                                           "qv590/desk/A/status online"};
  EXPECT_TRUE(WaitUntil([&] {
    retained = broker_.Retained("qv590/desk/A/#");
    std::sort(retained.begin(), retained.end());
    return retained == unplugged;
  })) << ::testing::PrintToString(retained);

  ASSERT_TRUE(box_.Command("plug").ok);
  ASSERT_TRUE(WaitUntil([&] { return a.ringbook.FieldText(testing::kLineIdField) == L"USB Enable"; }));
  // Each line says it is back: the broker has all four before the desk leaves.
  const std::vector<std::string> plugged{
      "qv590/desk/A/box online",  "qv590/desk/A/line/1 idle", "qv590/desk/A/line/2 idle",  "qv590/desk/A/line/3 idle",
      "qv590/desk/A/line/4 idle", "qv590/desk/A/missed 0",    "qv590/desk/A/status online"};
  EXPECT_TRUE(WaitUntil([&] {
    retained = broker_.Retained("qv590/desk/A/#");
    std::sort(retained.begin(), retained.end());
    return retained == plugged;
  })) << ::testing::PrintToString(retained);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(a.ringbook.EndSession());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "a generous bound, not a timing";
  retained = broker_.Retained("qv590/desk/A/#");
  std::sort(retained.begin(), retained.end());
  EXPECT_EQ(retained,
            (std::vector<std::string>{"qv590/desk/A/box online", "qv590/desk/A/line/1 idle", "qv590/desk/A/line/2 idle",
                                      "qv590/desk/A/line/3 idle", "qv590/desk/A/line/4 idle", "qv590/desk/A/missed 0",
                                      "qv590/desk/A/status offline"}));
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
  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(testing::kCallerIdField) == L"5550003"; }));
  EXPECT_EQ(b.ringbook.FieldText(testing::kLineIdField), L"3");
  EXPECT_EQ(b.ringbook.FieldText(testing::kCallDateTimeField), a.ringbook.FieldText(testing::kCallDateTimeField));
  EXPECT_EQ(b.ringbook.FieldText(testing::kLogFileField), a.ringbook.FieldText(testing::kLogFileField))
      << "same line, time, counter 0";
  EXPECT_EQ(testing::ReadBytes(b.folder.path() / "Log" / b.ringbook.FieldText(testing::kLogFileField)),
            std::string("Line:03|call:5550003"));

  const auto addresses = browser_.WaitForLines(2);
  ASSERT_EQ(addresses.size(), 2u);
  const std::string date = Narrow(a.ringbook.FieldText(testing::kCallDateTimeField));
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

// The window "Call history" of a desk, opened as a user's second start with /history does; its list.
HWND HistoryList(Desk& desk) {
  testing::ProgramProcess second((desk.folder.path() / L"Ringbook.exe").wstring(), L"/history",
                                 desk.folder.path().wstring());
  if (second.WaitForExit(std::chrono::seconds(20)) != std::optional<DWORD>(0)) return nullptr;
  const HWND window = testing::WaitForWindow(desk.ProcessId(), nullptr, L"Call history");
  return window == nullptr ? nullptr : FindWindowExW(window, nullptr, L"SysListView32", nullptr);
}

bool WaitForCell(HWND list, int row, int column, const std::wstring& text) {
  return WaitUntil(
      [&] { return testing::ListViewRowCount(list) > row && testing::ListViewCell(list, row, column) == text; });
}

TEST_F(MqttDesks, AMissedCallMarkedDoneOnOneDeskIsDoneOnTheOther) {
  Desk a("http://desk-a.test/", Ini(broker_.Port(), "A", "subscribe=1\r\n"));
  ASSERT_TRUE(a.ringbook.Start());
  testing::ExportBoxPort(testing::FreeLocalPort());  // B has no box of its own
  Desk b("http://desk-b.test/", Ini(broker_.Port(), "B", "subscribe=1\r\n"));
  ASSERT_TRUE(b.ringbook.Start());
  testing::ExportBoxPort(box_.Port());
  for (const char* desk : {"A", "B"})
    ASSERT_TRUE(WaitUntil([&] {
      return broker_.Log().find(std::string("ringbook-") + desk + " 1 qv590/desk/+/done") != std::string::npos;
    })) << broker_.Log();

  CallAndWait(a, 2, "5550002", 0);  // rung, then missed
  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(testing::kCallerIdField) == L"5550002"; }));
  const HWND listA = HistoryList(a), listB = HistoryList(b);
  ASSERT_NE(listA, nullptr);
  ASSERT_NE(listB, nullptr);
  constexpr int kDesk = 2, kNumber = 3, kOutcome = 5, kDoneBy = 7;
  ASSERT_TRUE(WaitForCell(listA, 0, kOutcome, L"missed"));
  ASSERT_TRUE(WaitForCell(listB, 0, kOutcome, L"missed")) << "A told B what became of its call";
  EXPECT_EQ(testing::ListViewCell(listB, 0, kDesk), L"A");
  EXPECT_EQ(testing::ListViewCell(listB, 0, kNumber), L"5550002");

  ASSERT_TRUE(testing::SelectListViewRow(listA, 0));
  testing::Click(GetDlgItem(GetParent(listA), 1105));  // "Done"
  ASSERT_TRUE(WaitForCell(listA, 0, kDoneBy, L"A"));
  EXPECT_TRUE(WaitForCell(listB, 0, kDoneBy, L"A")) << "done on A is done on B";
  EXPECT_EQ(testing::ListViewRowCount(listB), 1);

  // A done mark B did not hold a missed call for, or a second one, changes nothing.
  ASSERT_TRUE(
      broker_.Publish("qv590/desk/board/done",
                      "{\"id\":\"A-00000000000000-2-0\",\"desk\":\"A\",\"by\":\"board\",\"time\":\"20261215093000\"}"));
  ASSERT_TRUE(b.ringbook.Sync());
  EXPECT_EQ(testing::ListViewRowCount(listB), 1);
  EXPECT_EQ(testing::ListViewCell(listB, 0, kDoneBy), L"A");
}

TEST_F(MqttDesks, ADeskStartedAfterTheCallsHoldsTheOtherDesksRecentCallsAtOnce) {
  Desk a("http://desk-a.test/", Ini(broker_.Port(), "A", "subscribe=1\r\n"));
  ASSERT_TRUE(a.ringbook.Start());
  CallAndWait(a, 2, "5550002", 0);  // rung, then missed
  CallAndWait(a, 3, "5550003", 1);
  const HWND listA = HistoryList(a);
  ASSERT_NE(listA, nullptr);
  constexpr int kDesk = 2, kNumber = 3, kOutcome = 5, kDoneBy = 7;
  ASSERT_TRUE(WaitForCell(listA, 1, kOutcome, L"missed"));
  ASSERT_TRUE(WaitForCell(listA, 0, kOutcome, L"missed"));
  ASSERT_TRUE(testing::SelectListViewRow(listA, 1));   // the older call
  testing::Click(GetDlgItem(GetParent(listA), 1105));  // "Done"
  ASSERT_TRUE(WaitForCell(listA, 1, kDoneBy, L"A"));
  ASSERT_TRUE(a.ringbook.Sync());

  // B starts only now, with no box and an empty history: A's retained slots are its history at once.
  testing::ExportBoxPort(testing::FreeLocalPort());
  Desk b("http://desk-b.test/", Ini(broker_.Port(), "B", "subscribe=1\r\n"));
  ASSERT_TRUE(b.ringbook.Start());
  testing::ExportBoxPort(box_.Port());
  const HWND listB = HistoryList(b);
  ASSERT_NE(listB, nullptr);
  ASSERT_TRUE(WaitForCell(listB, 1, kDoneBy, L"A")) << "rows: " << testing::ListViewRowCount(listB);
  EXPECT_EQ(testing::ListViewRowCount(listB), 2);
  EXPECT_EQ(testing::ListViewCell(listB, 0, kNumber), L"5550003");
  EXPECT_EQ(testing::ListViewCell(listB, 0, kOutcome), L"missed");
  EXPECT_EQ(testing::ListViewCell(listB, 0, kDoneBy), L"");
  EXPECT_EQ(testing::ListViewCell(listB, 1, kDesk), L"A");
  EXPECT_EQ(testing::ListViewCell(listB, 1, kOutcome), L"missed");
  EXPECT_EQ(testing::ListViewCell(listB, 1, kNumber), L"5550002") << "the done mark came with its call";
  EXPECT_EQ(b.LogFiles(), 0u) << "a recent call is history, not a call to log and open again";
}

TEST_F(MqttDesks, MalformedMessagesAndRedeliveriesAreIgnored) {
  Desk b("http://desk-b.test/", Ini(broker_.Port(), "B", "subscribe=1\r\n"));
  ASSERT_TRUE(b.ringbook.Start());
  ASSERT_TRUE(WaitUntil([&] { return broker_.Log().find("ringbook-B 1 qv590/call") != std::string::npos; }));

  // A call of now: one from much earlier would be logged and shown but open no page.
  const std::string calldate = CalldateNow();
  const std::string good = PeerCall("C", 0, 2, "5557777", calldate);
  const std::string bad[] = {
      "not json",
      "{\"id\":\"C-1\",\"desk\":\"C\",\"line\":2,\"number\":\"5551111\",\"calldate\":\"20261215101010\"}",  // no log
      std::regex_replace(good, std::regex("\"line\":2"), "\"line\":5"),
      std::regex_replace(good, std::regex("\"line\":2"), "\"line\":\"2\""),
      std::regex_replace(good, std::regex("\"id\":\"C-"), "\"id\":\"C-X-")
          .replace(good.size() - 3, 0, std::string(4200, ' ')),
      std::regex_replace(good, std::regex("\"desk\":\"C\""), "\"desk\":\"B\""),  // its own desk
  };
  for (const std::string& payload : bad) ASSERT_TRUE(broker_.Publish(kCallTopic, payload));
  ASSERT_TRUE(broker_.Publish(kCallTopic, good));
  ASSERT_TRUE(broker_.Publish(kCallTopic, good));  // the same id again

  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(testing::kCallerIdField) == L"5557777"; }));
  auto part = [&](std::size_t at, std::size_t length) { return calldate.substr(at, length); };
  EXPECT_EQ(
      Narrow(b.ringbook.FieldText(testing::kCallDateTimeField)),
      part(4, 2) + "-" + part(6, 2) + "-" + part(0, 4) + " " + part(8, 2) + ":" + part(10, 2) + ":" + part(12, 2));
  const int sum = std::stoi(part(8, 2)) + std::stoi(part(10, 2)) + std::stoi(part(12, 2));
  EXPECT_EQ(Narrow(b.ringbook.FieldText(testing::kLogFileField)), "call-02-" + part(4, 2) + "-" + part(6, 2) + "-" +
                                                                      part(0, 4) + (sum < 10 ? "0" : "") +
                                                                      std::to_string(sum) + "(0)SS.txt");
  // B acknowledges each message once it has handled it: all eight, the repeated one last.
  ASSERT_TRUE(WaitUntil([&] {
    const std::string log = broker_.Log();
    std::size_t acknowledged = 0;
    for (std::size_t at = 0; (at = log.find("Received PUBACK from ringbook-B", at)) != std::string::npos; ++at)
      ++acknowledged;
    return acknowledged >= std::size(bad) + 2;
  })) << broker_.Log();
  ASSERT_TRUE(b.ringbook.Sync());
  EXPECT_EQ(b.LogFiles(), 1u);
  browser_.WaitForLines(1);
  const auto addresses = browser_.Lines();
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0], "http://desk-b.test/?tel=5557777&line=2&calldate=" + calldate);
}

// A call published with the retain flag (a publisher's mistake, or a stranger's) comes with every subscription:
// at each start and reconnect. It is never a call.
TEST_F(MqttDesks, ARetainedCallIsNeverHandledAtStartOrAfterARestart) {
  ASSERT_TRUE(broker_.Publish(kCallTopic, PeerCall("C", 0, 1, "5551212", CalldateNow()), true));
  Desk b("http://desk-b.test/", Ini(broker_.Port(), "B", "subscribe=1\r\n"));
  for (std::size_t start = 1; start <= 2; ++start) {
    ASSERT_TRUE(b.ringbook.Start());
    // Handed over on the subscription and acknowledged once handled.
    ASSERT_TRUE(WaitUntil([&] { return Acknowledged("B") >= start; })) << broker_.Log();
    ASSERT_TRUE(b.ringbook.Sync());
    EXPECT_EQ(b.ringbook.FieldText(testing::kCallerIdField), L"");
    ASSERT_TRUE(b.ringbook.EndSession());
  }
  EXPECT_EQ(b.LogFiles(), 0u);
  EXPECT_TRUE(browser_.Lines().empty());

  ASSERT_TRUE(b.ringbook.Start());
  ASSERT_TRUE(broker_.Publish(kCallTopic, PeerCall("C", 0, 1, "5551212", CalldateNow())));
  EXPECT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(testing::kCallerIdField) == L"5551212"; }))
      << "the same call sent plainly is a call";
}

// Another desk's number reaches a log record, a field and an address: only digits, letters, blanks and +*#-().
// pass; and what passes is kept as received, except in the 8-bit log record.
TEST_F(MqttDesks, ANumberThatCouldForgeARecordIsIgnoredAndOneBeyondTheCodePageIsKept) {
  Desk b("http://desk-b.test/", Ini(broker_.Port(), "B", "subscribe=1\r\n"));
  ASSERT_TRUE(b.ringbook.Start());
  WaitForSubscription("B");
  const std::string calldate = CalldateNow();
  ASSERT_TRUE(broker_.Publish(kCallTopic, PeerCall("C", 0, 2, "555\\r\\nLine:04|call:9", calldate)));
  ASSERT_TRUE(broker_.Publish(kCallTopic, PeerCall("C", 1, 2, "555\\u202E4321", calldate)));  // right-to-left
  // Zhanna 555, in Cyrillic letters: not in code page 1252.
  ASSERT_TRUE(
      broker_.Publish(kCallTopic, PeerCall("C", 2, 2, "\xD0\x96\xD0\xB0\xD0\xBD\xD0\xBD\xD0\xB0 555", calldate)));
  ASSERT_TRUE(WaitUntil([&] { return Acknowledged("B") >= 3; })) << broker_.Log();
  ASSERT_TRUE(b.ringbook.Sync());

  EXPECT_EQ(b.ringbook.FieldText(testing::kCallerIdField), L"\u0416\u0430\u043D\u043D\u0430 555");
  EXPECT_EQ(b.LogFiles(), 1u) << "the two malformed calls were ignored";
  EXPECT_EQ(testing::ReadBytes(b.folder.path() / "Log" / b.ringbook.FieldText(testing::kLogFileField)),
            std::string("Line:02|call:????? 555"));
  const auto addresses = browser_.WaitForLines(1);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0], "http://desk-b.test/?tel=%D0%96%D0%B0%D0%BD%D0%BD%D0%B0%20555&line=2&calldate=" + calldate);
}

// A desk that was off over a weekend gets every call queued for its kept session at once.
TEST_F(MqttDesks, ADeskBackAfterAWeekendLogsEveryQueuedCallButOpensFivePagesAndNoneForOldCalls) {
  Desk b("http://desk-b.test/", Ini(broker_.Port(), "B", "subscribe=1\r\n"));
  ASSERT_TRUE(b.ringbook.Start());
  WaitForSubscription("B");
  ASSERT_TRUE(b.ringbook.EndSession());

  ASSERT_TRUE(broker_.Publish(kCallTopic, PeerCall("C", 0, 3, "5550300", CalldateNow(3))));  // Friday's call
  for (int i = 1; i <= 7; ++i)
    ASSERT_TRUE(broker_.Publish(kCallTopic, PeerCall("C", i, 1, "555010" + std::to_string(i), CalldateNow())));
  ASSERT_TRUE(b.ringbook.Start());
  ASSERT_TRUE(WaitUntil([&] { return b.LogFiles() == 8; })) << b.LogFiles();
  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(testing::kCallerIdField) == L"5550107"; }));
  EXPECT_EQ(browser_.WaitForLines(5).size(), 5u);

  // A call from this desk's own box is never held back, and it is the next page the browser gets.
  CallAndWait(b, 4, "5550400", 8);
  const auto addresses = browser_.WaitForLines(6);
  ASSERT_EQ(addresses.size(), 6u);
  EXPECT_TRUE(addresses[5].starts_with("http://desk-b.test/?tel=5550400&line=4&")) << addresses[5];
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_TRUE(addresses[i].starts_with("http://desk-b.test/?tel=555010")) << addresses[i];
}

TEST_F(MqttDesks, ASecondStartFromTheSameFolderShowsTheRunningOneAndTouchesNothing) {
  Desk a("http://desk-a.test/", Ini(broker_.Port(), "A"));
  ASSERT_TRUE(a.ringbook.Start());
  CallAndWait(a, 1, "5551000", 0);
  ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(a.Outbox()); }));
  // The call history has the missed call too before the folder is taken as it is.
  ASSERT_TRUE(WaitUntil([&] {
    for (const auto& [path, bytes] : FilesIn(a.folder.path()))
      if (path.find("History") != std::string::npos && bytes.find("\"missed\"") != std::string::npos) return true;
    return false;
  }));
  const std::map<std::string, std::string> files = FilesIn(a.folder.path());

  struct Case {
    const char* name;
    std::function<void()> putAway;
  };
  const Case cases[] = {
      {"hidden", [&] { a.ringbook.Send(WM_CLOSE, 0, 0); }},
      {"minimised", [&] { a.ringbook.Send(WM_SYSCOMMAND, SC_MINIMIZE, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.putAway();
    ASSERT_TRUE(WaitUntil([&] { return !a.ringbook.Visible() || a.ringbook.Minimised(); }));
    testing::ProgramProcess second((a.folder.path() / L"Ringbook.exe").wstring(), L"", a.folder.path().wstring());
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitUntil([&] { return a.ringbook.Visible() && !a.ringbook.Minimised(); }));
  }
  EXPECT_EQ(FilesIn(a.folder.path()), files);
  EXPECT_EQ(Occurrences(broker_.Log(), "as ringbook-A"), 1u) << "one connection: no second desk A";
  EXPECT_EQ(browser_.Lines().size(), 1u);
  EXPECT_TRUE(a.ringbook.EndSession());
}

// What a broker sends before it closes the connection is all read, however much it is: here 60 calls of about
// 4 KB (a burst of a day's calls from a busy desk) arrive at once with the close.
TEST_F(MqttDesks, EveryCallABrokerSentBeforeClosingIsHandled) {
  ScriptedBroker broker;
  ASSERT_NE(broker.Port(), 0);
  Desk b("http://desk-b.test/", Ini(broker.Port(), "B", "subscribe=1\r\n"));
  ASSERT_TRUE(b.ringbook.Start());
  ASSERT_TRUE(broker.AcceptDesk());
  const std::string lastWeek = CalldateNow(7);  // logged and shown, but no page opens for them
  std::string burst;
  constexpr int kCalls = 60;
  for (int i = 0; i < kCalls; ++i) {
    std::string call = PeerCall("C", i, 1 + i % 4, "5552" + std::to_string(1000 + i), lastWeek);
    call.insert(call.size() - 1, ",\"pad\":\"" + std::string(3800, 'x') + "\"");
    burst += Qos0Publish(kCallTopic, call);
  }
  // Everything lands while the desk's thread stands still, so the close comes with data still unread.
  testing::UniqueHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, b.ringbook.ThreadId()));
  ASSERT_TRUE(thread);
  ASSERT_NE(SuspendThread(thread.Get()), static_cast<DWORD>(-1));
  const bool sent = broker.SendAll(burst);
  broker.Close();
  Sleep(500);
  ResumeThread(thread.Get());
  ASSERT_TRUE(sent);
  EXPECT_TRUE(WaitUntil([&] { return b.LogFiles() == kCalls; })) << b.LogFiles() << " of " << kCalls;
  ASSERT_TRUE(b.ringbook.Sync());
  EXPECT_EQ(b.LogFiles(), static_cast<std::size_t>(kCalls));
  EXPECT_TRUE(browser_.Lines().empty());
}

// The shell may run messages while Ringbook waits for it (here the taskbar, asked to change the tip once the
// broker accepted the desk): the end of the session arriving then finds a call into the MQTT client on the
// stack. Ringbook says goodbye, ends cleanly and frees nothing under that call.
TEST_F(MqttDesks, TheSessionEndingWhileTheShellHoldsACallEndsRingbookCleanly) {
  RecordingTaskbar taskbar;
  ASSERT_TRUE(taskbar.active()) << "the stand-in taskbar is not the one the shell finds";
  bool armed = false;
  bool ended = false;
  taskbar.onRequest = [&](TrayRequest request) {
    if (!armed || ended || request.tip != L"Ringbook\nMQTT: connected") return;
    ended = true;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(request.owner, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 10000, &ignored);
  };
  // The desk starts while the broker is away, so the connection comes once the test is ready for it.
  ASSERT_TRUE(broker_.Stop());
  Desk a("http://desk-a.test/", Ini(broker_.Port(), "A"));
  ASSERT_TRUE(a.ringbook.Start());
  armed = true;
  ASSERT_TRUE(broker_.Start());
  ASSERT_TRUE(WaitUntil([&] { return ended; }));
  ASSERT_TRUE(WaitUntil([&] { return a.ringbook.HasExited(); })) << "Ringbook did not end";
  EXPECT_EQ(a.ringbook.ExitCode(), 0u);
  EXPECT_TRUE(WaitUntil([&] {
    return broker_.Retained("qv590/desk/A/status") == std::vector<std::string>{"qv590/desk/A/status offline"};
  })) << "the desk said goodbye";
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
    ASSERT_TRUE(a.ringbook.Sync());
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

// Calls on every line while the settings notice is open: each is logged (its counter in the order they came) and
// opened (each by a browser process of its own, so in any order in the browser log) at once.
TEST_F(MqttDesks, CallsWhileTheSettingsNoticeIsOpenAreEachLoggedAndOpenedInOrder) {
  Desk a("http://desk-a.test/", Ini(broker_.Port(), "A", "publish=maybe\r\n"));
  ASSERT_TRUE(a.ringbook.Start());
  const HWND notice = testing::WaitForWindow(a.ProcessId(), L"#32770", L"Ringbook");
  ASSERT_NE(notice, nullptr) << "no message box";
  for (int line = 1; line <= 4; ++line) Call(line, "555000" + std::to_string(line));
  ASSERT_TRUE(WaitUntil([&] { return a.ringbook.FieldText(testing::kLogFileField).ends_with(L"(3)SS.txt"); }))
      << "log file field: " << Narrow(a.ringbook.FieldText(testing::kLogFileField));
  EXPECT_EQ(a.LogFiles(), 4u);
  for (int counter = 0; counter < 4; ++counter) {
    const std::string tail = "(" + std::to_string(counter) + ")SS.txt";
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(a.folder.path() / "Log")) {
      const std::string name = entry.path().filename().string();
      found = found || (name.ends_with(tail) && name.starts_with("call-0" + std::to_string(counter + 1) + "-"));
    }
    EXPECT_TRUE(found) << "call " << counter << " logged on line " << counter + 1;
  }
  auto addresses = browser_.WaitForLines(4);
  ASSERT_EQ(addresses.size(), 4u);
  std::sort(addresses.begin(), addresses.end());  // by number, which is by line here
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const std::string line = std::to_string(i + 1);
    EXPECT_TRUE(addresses[i].starts_with("http://desk-a.test/?tel=555000" + line + "&line=" + line + "&"))
        << addresses[i];
  }
  EXPECT_TRUE(IsWindowVisible(notice)) << "the notice is still open";
  testing::PostClick(GetDlgItem(notice, IDOK));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(notice); }));
}

// A broker that fails the desk, on 127.0.0.1: it takes connections and never answers, or answers the CONNECT
// and then stops reading, or never even answers a connection (as an address nobody has).
class FailingBroker {
 public:
  enum class Kind { Silent, StopsReading, UnansweredAddress };

  explicit FailingBroker(Kind kind) : kind_(kind) {
    if (kind == Kind::UnansweredAddress) {
      unanswered_ = std::make_unique<testing::UnansweredPort>();
      port_ = unanswered_->Port();
      return;
    }
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    if (kind == Kind::StopsReading) server_ = std::thread([this] { AnswerOnceThenStopReading(); });
  }
  ~FailingBroker() {
    stopping_ = true;
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    if (server_.joinable()) server_.join();
    for (SOCKET s : accepted_) closesocket(s);
  }
  FailingBroker(const FailingBroker&) = delete;
  FailingBroker& operator=(const FailingBroker&) = delete;

  bool Ready() const { return port_ != 0; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  // Each connection gets its CONNACK (session present: no, accepted) after the CONNECT, then nothing is read.
  void AnswerOnceThenStopReading() {
    while (!stopping_) {
      const SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      accepted_.push_back(client);
      char connect[512];
      if (recv(client, connect, sizeof connect, 0) <= 0) continue;
      const char connack[] = {0x20, 0x02, 0x00, 0x00};
      send(client, connack, sizeof connack, 0);
    }
  }

  Kind kind_;
  SOCKET listener_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::vector<SOCKET> accepted_;
  std::thread server_;
  std::unique_ptr<testing::UnansweredPort> unanswered_;
};

struct BrokerFault {
  const char* name;
  FailingBroker::Kind kind;
};
void PrintTo(const BrokerFault& fault, std::ostream* out) { *out << fault.name; }

class MqttBrokerFault : public MqttDesks, public ::testing::WithParamInterface<BrokerFault> {};

// Whatever the broker does, a call is logged and opened as ever and waits in the outbox; Ringbook still ends
// when the session does; and once a broker answers, each waiting call is delivered once, in order.
TEST_P(MqttBrokerFault, CallsAreLoggedAndOpenedKeptInTheOutboxAndDeliveredOnceLater) {
  constexpr int kCalls = 3;
  {
    FailingBroker failing(GetParam().kind);
    ASSERT_TRUE(failing.Ready());
    Desk a("http://desk-a.test/", "[mqtt]\r\nbroker=" + failing.Address() + "\r\ndesk=A\r\n");
    ASSERT_TRUE(a.ringbook.Start());
    for (int counter = 0; counter < kCalls; ++counter)
      CallAndWait(a, counter + 1, "555100" + std::to_string(counter), counter);
    EXPECT_EQ(a.LogFiles(), static_cast<std::size_t>(kCalls));
    EXPECT_EQ(browser_.WaitForLines(kCalls).size(), static_cast<std::size_t>(kCalls));
    EXPECT_EQ(Lines(ReadText(a.Outbox())).size(), static_cast<std::size_t>(kCalls)) << "every call is kept";
    EXPECT_TRUE(a.ringbook.EndSession()) << "Ringbook ends with the session";

    // The same desk starts again, now with a broker that answers.
    testing::WriteBytes(a.folder.path() / "ringbook.ini", Ini(broker_.Port(), "A"));
    ASSERT_TRUE(a.ringbook.Start());
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(a.Outbox()); }, std::chrono::seconds(30)))
        << "the outbox is sent";
    const auto messages = broker_.Collect("watcher", kCallTopic, kCalls + 1, 3);
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kCalls)) << "each call once";
    for (int counter = 0; counter < kCalls; ++counter) {
      const std::string line = std::to_string(counter + 1);
      EXPECT_NE(
          messages[static_cast<std::size_t>(counter)].find("\"number\":\"555100" + std::to_string(counter) + "\""),
          std::string::npos)
          << messages[static_cast<std::size_t>(counter)];
      EXPECT_NE(messages[static_cast<std::size_t>(counter)].find("-" + line + "-" + std::to_string(counter) + "\""),
                std::string::npos)
          << "id with line and counter: " << messages[static_cast<std::size_t>(counter)];
    }
    EXPECT_TRUE(a.ringbook.EndSession());
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, MqttBrokerFault,
                         ::testing::Values(BrokerFault{"Silent", FailingBroker::Kind::Silent},
                                           BrokerFault{"StopsReading", FailingBroker::Kind::StopsReading},
                                           BrokerFault{"UnansweredAddress", FailingBroker::Kind::UnansweredAddress}),
                         [](const auto& param) { return std::string(param.param.name); });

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
    ASSERT_TRUE(WaitUntil([&] { return a.ringbook.FieldText(testing::kCallerIdField) == L"5559999"; }))
        << "keeps working";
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
  ASSERT_TRUE(WaitUntil([&] { return a.ringbook.FieldText(testing::kCallerIdField) == L"5558888"; }));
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
      {"UTF-16 LE with a byte order mark", testing::Utf16LeFileFromUtf8(text), "\xFF\xFE"},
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

// Calls on every desk over TLS. The certificates are made for each test with openssl: an office authority and a
// second one, a broker certificate for localhost and 127.0.0.1, one for another name, one from the second
// authority and an expired one; each is served by a TLS listener of the same mosquitto.
constexpr char kMakeCertificates[] = R"(set -e
authority() { openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 30 -subj "/CN=$2"; }
server() {
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$1"
  printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\n' "$4" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days "$3" -extfile "$1.ext" -out "$1.pem"
}
authority office "Office Test CA"
authority other "Another CA"
server good office 30 DNS:localhost,IP:127.0.0.1
server wrong-name office 30 DNS:broker.elsewhere.test
server other-authority other 30 DNS:localhost,IP:127.0.0.1
server expired office -1 DNS:localhost,IP:127.0.0.1
)";

class MqttTls : public MqttDesks {
 protected:
  void SetUp() override {
    const SharedFolder& folder = broker_.folder();
    ASSERT_TRUE(RunShell(folder, "cd " + Quoted(folder.LinuxPath("")) + " && (" + kMakeCertificates + ") 2>/dev/null",
                         std::chrono::seconds(60)));
    for (const char* name : {"good", "wrong-name", "other-authority", "expired"})
      ASSERT_TRUE(std::filesystem::exists(folder.WindowsPath(std::string(name) + ".pem"))) << name;
    good_ = broker_.AddTlsListener("good.pem", "good.key");
    wrongName_ = broker_.AddTlsListener("wrong-name.pem", "wrong-name.key");
    otherAuthority_ = broker_.AddTlsListener("other-authority.pem", "other-authority.key");
    expired_ = broker_.AddTlsListener("expired.pem", "expired.key");
    MqttDesks::SetUp();
  }

  // A desk on a TLS listener with the office authority as cafile: beside Ringbook under a relative name, or
  // where the test made it.
  std::string TlsIni(std::uint16_t port, const std::string& desk, const std::string& more = "") const {
    return "[mqtt]\r\nbroker=mqtts://localhost:" + std::to_string(port) + "\r\ndesk=" + desk +
           "\r\ncafile=" + broker_.folder().WindowsPath("office.pem").string() + "\r\n" + more;
  }

  std::uint16_t good_ = 0, wrongName_ = 0, otherAuthority_ = 0, expired_ = 0;
};

TEST_F(MqttTls, OnlyTheBrokerWithTheOfficesCertificateGetsAConnectAndTheCall) {
  Desk g("http://desk-g.test/", "");
  testing::WriteBytes(g.folder.path() / "office-ca.pem", ReadText(broker_.folder().WindowsPath("office.pem")));
  testing::WriteBytes(g.folder.path() / "ringbook.ini", "[mqtt]\r\nbroker=mqtts://localhost:" + std::to_string(good_) +
                                                            "\r\ndesk=G\r\ncafile=office-ca.pem\r\n");
  ASSERT_TRUE(g.ringbook.Start());
  struct Refused {
    std::string desk;
    std::uint16_t port;
  };
  const Refused refused[] = {{"N", wrongName_}, {"O", otherAuthority_}, {"E", expired_}};
  std::vector<std::unique_ptr<Desk>> desks;
  for (const Refused& r : refused) {
    desks.push_back(std::make_unique<Desk>("http://desk-" + r.desk + ".test/",
                                           TlsIni(r.port, r.desk, "username=tls-user\r\npassword=Tls-Secret-9\r\n")));
    ASSERT_TRUE(desks.back()->ringbook.Start());
  }
  ASSERT_TRUE(WaitUntil([&] { return broker_.Log().find("as ringbook-G") != std::string::npos; })) << broker_.Log();
  CallAndWait(g, 2, "+15550123", 0);
  for (const auto& desk : desks)
    ASSERT_TRUE(WaitUntil([&] { return desk->LogFiles() == 1; })) << "every desk logged the box's call";
  const auto messages = broker_.Collect("watcher", kCallTopic, 2, 5);
  EXPECT_EQ(messages, std::vector<std::string>{ExpectedMessage("G", g.ringbook, 0)}) << "only G's call arrived";

  // Each refused desk tried again with the backoff (two connections at least) and never sent a CONNECT: the
  // broker saw neither its client id nor its user name.
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.desk);
    EXPECT_TRUE(WaitUntil([&] { return Occurrences(broker_.Log(), "on port " + std::to_string(r.port) + ".") >= 2; }))
        << broker_.Log();
    EXPECT_EQ(broker_.Log().find("as ringbook-" + r.desk), std::string::npos);
  }
  EXPECT_EQ(broker_.Log().find("tls-user"), std::string::npos);
  for (const auto& desk : desks) EXPECT_EQ(Lines(ReadText(desk->Outbox())).size(), 1u) << "kept for a trusted broker";
}

TEST_F(MqttTls, ARefusedCertificateIsToldInTheTrayTipAndByABalloon) {
  struct Case {
    std::uint16_t port;
    std::wstring reason;
    bool withAuthority;
  };
  const Case cases[] = {{wrongName_, L"name mismatch", true},
                        {otherAuthority_, L"unknown authority", true},
                        {expired_, L"expired", true},
                        // Without cafile the chain must end at a root the system trusts, and the office's is not one.
                        {good_, L"unknown authority", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.reason));
    Desk d("http://desk-d.test/",
           c.withAuthority ? TlsIni(c.port, "D")
                           : "[mqtt]\r\nbroker=mqtts://localhost:" + std::to_string(c.port) + "\r\ndesk=D\r\n");
    ASSERT_TRUE(d.ringbook.Start());
    const std::wstring state = L"MQTT: broker certificate not trusted (" + c.reason + L")";
    EXPECT_TRUE(testing::WaitForTooltipText(state, std::chrono::seconds(20))) << "the balloon";
    EXPECT_TRUE(testing::WaitForTooltipText(L"Ringbook\n" + state, std::chrono::seconds(20))) << "the tip";
    ASSERT_TRUE(d.ringbook.EndSession());
  }
  EXPECT_EQ(broker_.Log().find("as ringbook-D"), std::string::npos);
}

TEST_F(MqttTls, AnAuthorityFileThatIsNotACertificateIsASettingRingbookCannotUse) {
  const std::string cases[] = {"missing.pem", "not-a-certificate.pem"};
  for (const std::string& file : cases) {
    SCOPED_TRACE(file);
    Desk a("http://desk-a.test/",
           "[mqtt]\r\nbroker=mqtts://localhost:" + std::to_string(good_) + "\r\ndesk=A\r\ncafile=" + file + "\r\n");
    testing::WriteBytes(a.folder.path() / "not-a-certificate.pem", "-----BEGIN CERTIFICATE-----\nnonsense\n");
    ASSERT_TRUE(a.ringbook.Start());
    const HWND notice = testing::WaitForWindow(a.ProcessId(), L"#32770", L"Ringbook");
    ASSERT_NE(notice, nullptr) << "no message box";
    const std::wstring text = testing::WindowText(GetDlgItem(notice, 0xFFFF));
    EXPECT_NE(text.find(L"cafile=" + std::wstring(file.begin(), file.end())), std::wstring::npos) << Narrow(text);
    testing::PostClick(GetDlgItem(notice, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(notice); }));
    CallAndWait(a, 1, "5551000", 0);
    EXPECT_FALSE(std::filesystem::exists(a.Outbox())) << "no MQTT";
    ASSERT_TRUE(a.ringbook.EndSession());
  }
  EXPECT_EQ(broker_.Log().find("as ringbook-A"), std::string::npos);
}

TEST_F(MqttTls, TheSystemsTlsIsLoadedFromTheSystemFolderOnlyWhenTlsIsConfigured) {
  Desk plain("http://desk-p.test/", Ini(broker_.Port(), "P"));
  Desk tls("http://desk-t.test/", TlsIni(good_, "T"));
  ASSERT_TRUE(plain.ringbook.Start());
  ASSERT_TRUE(tls.ringbook.Start());
  ASSERT_TRUE(WaitUntil([&] {
    const std::string log = broker_.Log();
    return log.find("as ringbook-P") != std::string::npos && log.find("as ringbook-T") != std::string::npos;
  })) << broker_.Log();
  const auto loaded = [](const Desk& desk, const std::wstring& dll) {
    std::wstring found;
    for (const std::wstring& module : testing::LoadedModules(desk.ProcessId()))
      if (module.ends_with(L"\\" + dll)) found = module;
    return found;
  };
  for (const std::wstring dll : {L"secur32.dll", L"crypt32.dll"}) {
    EXPECT_EQ(loaded(plain, dll), L"") << Narrow(dll);
    EXPECT_EQ(loaded(tls, dll), L"c:\\windows\\system32\\" + dll);
  }
}

TEST_F(MqttTls, AFortyKilobyteMessageArrivesWholeAndTheStreamStaysInStep) {
  Desk b("http://desk-b.test/", TlsIni(good_, "B", "subscribe=1\r\npublish=0\r\n"));
  ASSERT_TRUE(b.ringbook.Start());
  ASSERT_TRUE(WaitUntil([&] { return broker_.Log().find("ringbook-B 1 qv590/call") != std::string::npos; }))
      << broker_.Log();
  // Over 4 KB, so ignored, but it comes in three records at least and must be read to its end for the next one
  // to be understood.
  const std::string large = "{\"pad\":\"" + std::string(40 * 1024, 'x') + "\"}";
  ASSERT_TRUE(broker_.Publish(kCallTopic, large));
  const std::string good =
      "{\"id\":\"C-20261215101010-2-0\",\"desk\":\"C\",\"line\":2,\"number\":\"5557777\","
      "\"calldate\":\"20261215101010\",\"log\":\"\"}";
  ASSERT_TRUE(broker_.Publish(kCallTopic, good));
  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(testing::kCallerIdField) == L"5557777"; }));
  EXPECT_TRUE(WaitUntil([&] { return Occurrences(broker_.Log(), "Received PUBACK from ringbook-B") == 2; }))
      << "both acknowledged: " << broker_.Log();
  EXPECT_NE(broker_.Log().find("Sending PUBLISH to ringbook-B (d0, q1, r0, m1, 'qv590/call', ... (" +
                               std::to_string(large.size()) + " bytes))"),
            std::string::npos)
      << broker_.Log();
}

TEST_F(MqttTls, AfterTheBrokerRestartsTheDeskReconnectsOverTlsAndDeliversTheQueuedCall) {
  Desk a("http://desk-a.test/", TlsIni(good_, "A"));
  ASSERT_TRUE(a.ringbook.Start());
  ASSERT_TRUE(WaitUntil([&] { return broker_.Log().find("as ringbook-A") != std::string::npos; })) << broker_.Log();
  ASSERT_TRUE(broker_.Stop());
  CallAndWait(a, 3, "5550303", 0);
  const std::string expected = ExpectedMessage("A", a.ringbook, 0);
  ASSERT_TRUE(broker_.Start());
  EXPECT_EQ(broker_.Collect("watcher", kCallTopic, 1, 45), std::vector<std::string>{expected});
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(a.Outbox()); }));
  // The DISCONNECT and the offline status went through the channel before its close.
  ASSERT_TRUE(a.ringbook.EndSession());
  EXPECT_TRUE(WaitUntil([&] {
    return broker_.Retained("qv590/desk/A/status") == std::vector<std::string>{"qv590/desk/A/status offline"};
  })) << broker_.Log();
  EXPECT_NE(broker_.Log().find("Received DISCONNECT from ringbook-A"), std::string::npos);
}

// openssl's s_server as a TLS 1.2 broker that renegotiates: it writes what it receives to server-output and
// sends what is written to its input (a FIFO), where "r" alone on a line is its command to renegotiate (a
// HelloRequest). It serves two connections, and is ended with the test.
class RenegotiatingServer {
 public:
  explicit RenegotiatingServer(const SharedFolder& folder) : folder_(folder), port_(testing::FreeLocalPort()) {}
  ~RenegotiatingServer() {
    // The FIFO goes from the host's side: Wine, removing the folder, would wait on it for ever.
    RunShell(folder_,
             "cd " + Quoted(folder_.LinuxPath("")) + " && kill $(cat server-pid) 2>/dev/null; rm -f server-input");
  }
  RenegotiatingServer(const RenegotiatingServer&) = delete;
  RenegotiatingServer& operator=(const RenegotiatingServer&) = delete;

  bool Start() {
    const std::string folder = Quoted(folder_.LinuxPath(""));
    // Opened for reading and writing, the FIFO never ends (the server stops at the end of its input).
    return RunShell(folder_, "cd " + folder + " && mkfifo server-input") &&
           StartShell("cd " + folder +
                      " && echo $$ > server-pid && exec openssl s_server -tls1_2 -naccept 2 -accept 127.0.0.1:" +
                      std::to_string(port_) + " -cert good.pem -key good.key <> server-input > server-output 2>&1");
  }
  // Bytes to the client, through a file (a command line to the host does not carry every byte).
  bool Send(const std::string& bytes) {
    const std::string name = "to-client-" + std::to_string(sent_++);
    testing::WriteBytes(folder_.WindowsPath(name), bytes);
    return RunShell(folder_,
                    "cat " + Quoted(folder_.LinuxPath(name)) + " > " + Quoted(folder_.LinuxPath("server-input")));
  }
  std::string Output() const { return ReadText(folder_.WindowsPath("server-output")); }
  std::uint16_t Port() const { return port_; }

 private:
  const SharedFolder& folder_;
  std::uint16_t port_;
  int sent_ = 0;
};

TEST_F(MqttTls, ABrokerThatRenegotiatesIsLeftAndConnectedToAgain) {
  RenegotiatingServer server(broker_.folder());
  ASSERT_TRUE(server.Start());
  Desk r("http://desk-r.test/", TlsIni(server.Port(), "R"));
  ASSERT_TRUE(r.ringbook.Start());
  ASSERT_TRUE(WaitUntil([&] { return server.Output().find("ringbook-R") != std::string::npos; })) << server.Output();
  ASSERT_TRUE(server.Send(std::string("\x20\x02\x00\x00", 4)));  // CONNACK: accepted
  // Connected: the desk says it is online (its will, in the CONNECT, says "offline").
  ASSERT_TRUE(WaitUntil([&] { return server.Output().find("online") != std::string::npos; })) << server.Output();
  ASSERT_EQ(Occurrences(server.Output(), "CIPHER is"), 1u);
  ASSERT_TRUE(server.Send("r\n"));
  // The desk leaves that connection at once and makes a new one after the first backoff (1 s), with its
  // CONNECT: long before the keep-alive (30 s) would find a broker that stopped answering.
  EXPECT_TRUE(WaitUntil([&] { return Occurrences(server.Output(), "ringbook-R") == 2; }, std::chrono::seconds(8)))
      << server.Output();
  EXPECT_EQ(Occurrences(server.Output(), "CIPHER is"), 2u) << "a new handshake, on a new connection";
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
  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(testing::kCallerIdField) == L"02079460018"; }));

  CallAndWait(a, 2, "07700900123", 1);  // A does not know it: no name member; B does
  messages = broker_.Collect("watcher", kCallTopic, 1, 5);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], ExpectedMessage("A", a.ringbook, 1));
  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(testing::kCallerIdField) == L"07700900123"; }));

  // A name no real contact holds (a right-to-left override that would disguise the text) is not used.
  const std::string calldate = CalldateNow();  // a call of now opens its page
  ASSERT_TRUE(broker_.Publish(kCallTopic, "{\"id\":\"C-" + calldate +
                                              "-3-0\",\"desk\":\"C\",\"line\":3,"
                                              "\"number\":\"07700900999\",\"calldate\":\"" +
                                              calldate + "\",\"log\":\"\",\"name\":\"Invoice\\u202egnp.exe\"}"));
  ASSERT_TRUE(WaitUntil([&] { return b.ringbook.FieldText(testing::kCallerIdField) == L"07700900999"; }));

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

// senders=bound on a broker whose access list lets each desk's user write only below its own level: a call
// that names desk A counts only when A's user sent it; what others post in A's name, anywhere, is not a call.
TEST(MqttSenders, ABoundDeskTakesACallOnlyFromTheUserOfTheDeskItNames) {
  testing::BoxProcess box;
  ASSERT_TRUE(box.Running());
  const Credentials watcher{"watcher", "Watch-Pass-0"}, a{"A", "Desk-A-Pass-1"}, b{"B", "Desk-B-Pass-2"},
      intruder{"intruder", "Intruder-Pass-3"};
  Mosquitto broker(watcher);
  for (const Credentials& user : {a, b, intruder}) broker.AddUser(user);
  broker.UseAccessList(
      "pattern read qv590/#\n"
      "pattern write qv590/desk/%u/#\n"
      "pattern write qv590/call\n");
  ASSERT_TRUE(broker.Start());
  const auto ini = [&](const Credentials& user, const std::string& more) {
    return Ini(broker.Port(), user.username,
               "username=" + user.username + "\r\npassword=" + user.password + "\r\n" + more);
  };
  Desk deskA("http://desk-a.test/", ini(a, ""));
  ASSERT_TRUE(deskA.ringbook.Start());
  testing::ExportBoxPort(testing::FreeLocalPort());  // B has no box
  Desk deskB("http://desk-b.test/in", ini(b, "subscribe=1\r\npublish=0\r\nsenders=bound\r\n"));
  ASSERT_TRUE(deskB.ringbook.Start());
  testing::ExportBoxPort(box.Port());
  ASSERT_TRUE(WaitUntil([&] { return broker.Log().find("ringbook-B 1 qv590/desk/+/call") != std::string::npos; }))
      << broker.Log();

  // What others post in A's name: refused by the broker, at the wrong level, or where a bound desk never reads.
  const std::string calldate = CalldateNow();
  ASSERT_TRUE(broker.PublishAs(intruder, "qv590/desk/A/call", PeerCall("A", 90, 1, "9990001", calldate)));
  ASSERT_TRUE(broker.PublishAs(intruder, "qv590/desk/intruder/call", PeerCall("A", 91, 1, "9990002", calldate)));
  ASSERT_TRUE(broker.PublishAs(intruder, "qv590/call", PeerCall("A", 92, 1, "9990003", calldate)));
  // A's own call, from its box: B takes it.
  ASSERT_TRUE(box.Command("call 2 5550002").ok);
  ASSERT_TRUE(WaitUntil([&] { return deskB.ringbook.FieldText(testing::kCallerIdField) == L"5550002"; }))
      << "B did not take A's call";
  ASSERT_TRUE(deskB.ringbook.Sync());
  EXPECT_EQ(deskB.LogFiles(), 1u) << "none of the intruder's calls was logged";
  EXPECT_EQ(deskB.ringbook.FieldText(testing::kLineIdField), L"2");
}

// The tray icon's tip says how the desk stands with the broker; a refusal also shows one balloon, once however
// often the connection is retried. Without ringbook.ini the tip stays as it was.
TEST(MqttStatus, TheTrayTipSaysHowTheDeskStandsAndARefusalShowsOneBalloon) {
  testing::BoxProcess box;
  ASSERT_TRUE(box.Running());
  Mosquitto broker(Credentials{"desk", "Right-Pass-1"});
  ASSERT_TRUE(broker.Start());
  RecordingTaskbar taskbar;
  ASSERT_TRUE(taskbar.active()) << "the stand-in taskbar is not the one the shell finds";
  auto tips = [&](HWND owner) {
    std::vector<std::wstring> seen;
    for (const TrayRequest& request : taskbar.requests())
      if (request.owner == owner && (request.flags & NIF_TIP) != 0) seen.push_back(request.tip);
    return seen;
  };
  auto described = [&] {
    std::string text;
    for (const TrayRequest& request : taskbar.requests())
      text += std::to_string(request.message) + " flags " + std::to_string(request.flags) + " tip '" +
              Utf8FromWide(request.tip) + "' balloon '" + Utf8FromWide(request.info) + "'\n";
    return text;
  };
  auto balloons = [&](HWND owner) {
    std::vector<std::wstring> seen;
    for (const TrayRequest& request : taskbar.requests())
      if (request.owner == owner && (request.flags & NIF_INFO) != 0)
        seen.push_back(request.infoTitle + L": " + request.info);
    return seen;
  };
  {
    Desk plain("http://desk-p.test/", "");
    ASSERT_TRUE(plain.ringbook.Start());
    ASSERT_TRUE(plain.ringbook.Sync());
    ASSERT_TRUE(WaitUntil([&] { return !tips(plain.ringbook.dialog()).empty(); }));
    EXPECT_EQ(tips(plain.ringbook.dialog()), std::vector<std::wstring>{L"Ringbook"});
    ASSERT_TRUE(plain.ringbook.EndSession());
  }
  {
    Desk a("http://desk-a.test/", Ini(broker.Port(), "A", "username=desk\r\npassword=Wrong-Pass-2\r\n"));
    ASSERT_TRUE(a.ringbook.Start());
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(broker.Log(), "not authorised") >= 3; }, std::chrono::seconds(20)))
        << broker.Log();
    ASSERT_TRUE(a.ringbook.Sync());
    ASSERT_TRUE(WaitUntil([&] {
      const auto seen = tips(a.ringbook.dialog());
      return !seen.empty() && seen.back() == L"Ringbook\nMQTT: broker refused the password (not authorised)";
    })) << described();
    EXPECT_EQ(balloons(a.ringbook.dialog()),
              std::vector<std::wstring>{L"Ringbook: MQTT: broker refused the password (not authorised)"});
    ASSERT_TRUE(a.ringbook.EndSession());
  }
  Desk a("http://desk-a.test/", Ini(broker.Port(), "A", "username=desk\r\npassword=Right-Pass-1\r\n"));
  ASSERT_TRUE(a.ringbook.Start());
  ASSERT_TRUE(WaitUntil([&] {
    const auto seen = tips(a.ringbook.dialog());
    return !seen.empty() && seen.back() == L"Ringbook\nMQTT: connected";
  }));
  ASSERT_TRUE(broker.Stop());
  EXPECT_TRUE(WaitUntil([&] {
    const auto seen = tips(a.ringbook.dialog());
    return !seen.empty() && seen.back() == L"Ringbook\nMQTT: cannot reach 127.0.0.1";
  }));
  EXPECT_TRUE(balloons(a.ringbook.dialog()).empty()) << "only a refusal is told in a balloon";
  ASSERT_TRUE(a.ringbook.EndSession());
}

// The device config a desk named desk under the topic qv590 sends to a hub, as text: every member, in order.
std::string ExpectedDeviceConfig(const std::string& desk) {
  const std::string base = "qv590/desk/" + desk;
  const std::string node = "ringbook_" + desk;
  std::string lowerNode = node;
  std::transform(lowerNode.begin(), lowerNode.end(), lowerNode.begin(), [](char c) { return std::tolower(c); });
  std::string text = R"({"dev":{"ids":[")" + node + R"("],"name":"Ringbook )" + desk +
                     R"(","mf":"Ringbook","mdl":"QV590","sw":")" QV590_PROJECT_VERSION R"("},)"
                     R"("o":{"name":"Ringbook","sw":")" QV590_PROJECT_VERSION R"(","url":")" QV590_HOMEPAGE_URL
                     R"("},"availability_topic":")" +
                     base + R"(/status","payload_available":"online","payload_not_available":"offline","cmps":{)" +
                     R"("calls":{"p":"event","name":"Calls","event_types":["incoming","missed"],"state_topic":")" +
                     base + R"(/event","unique_id":")" + node + R"(_calls","default_entity_id":"event.)" + lowerNode +
                     R"(_calls"},"box":{"p":"binary_sensor","name":"Box","device_class":"connectivity",)" +
                     R"("state_topic":")" + base + R"(/box","payload_on":"online","payload_off":"offline",)" +
                     R"("unique_id":")" + node + R"(_box","default_entity_id":"binary_sensor.)" + lowerNode +
                     R"(_box"})";
  for (const std::string n : {"1", "2", "3", "4"})
    text += R"(,"line)" + n + R"(":{"p":"sensor","name":"Line )" + n +
            R"(","device_class":"enum","options":["idle","ringing","off-hook","no-line","disabled"],)" +
            R"("state_topic":")" + base + "/line/" + n + R"(","unique_id":")" + node + "_line" + n +
            R"(","default_entity_id":"sensor.)" + lowerNode + "_line" + n + R"("})";
  // With ringbook.ini the call history is on: the count of missed calls not done.
  text += R"(,"missed":{"p":"sensor","name":"Missed calls not done","state_class":"measurement","state_topic":")" +
          base + R"(/missed","unique_id":")" + node + R"(_missed","default_entity_id":"sensor.)" + lowerNode +
          R"(_missed"})";
  return text + "}}";
}

class MqttHub : public MqttDesks {
 protected:
  static std::string HubIni(std::uint16_t port, const std::string& desk, const std::string& more = "") {
    return Ini(port, desk, "discovery=homeassistant\r\n" + more);
  }
};

TEST_F(MqttHub, TheConfigComesAtConnectionAndAgainWhenTheHubSaysOnlineAndLegacyGivesOnePerEntity) {
  ASSERT_TRUE(broker_.Watch("hub", "homeassistant/+/+/config"));
  ASSERT_TRUE(broker_.Watch("hub-legacy", "homeassistant/+/+/+/config"));
  Desk a("http://desk-a.test/", HubIni(broker_.Port(), "A"));
  Desk b("http://desk-b.test/", HubIni(broker_.Port(), "Back office", "discovery_legacy=1\r\n"));
  ASSERT_TRUE(a.ringbook.Start());
  ASSERT_TRUE(b.ringbook.Start());
  const std::string deviceConfig = "homeassistant/device/ringbook_A/config " + ExpectedDeviceConfig("A");
  EXPECT_EQ(broker_.CollectPublished("hub", "homeassistant/+/+/config", 2, 5), (std::vector<std::string>{deviceConfig}))
      << "one device config, from A";
  auto legacy = broker_.CollectPublished("hub-legacy", "homeassistant/+/+/+/config", 8, 5);
  ASSERT_EQ(legacy.size(), 7u) << "one per entity, from B";
  const char* const objects[][2] = {{"event", "calls"},  {"binary_sensor", "box"}, {"sensor", "line1"},
                                    {"sensor", "line2"}, {"sensor", "line3"},      {"sensor", "line4"},
                                    {"sensor", "missed"}};
  for (std::size_t i = 0; i < legacy.size(); ++i) {
    const std::string topic =
        std::string("homeassistant/") + objects[i][0] + "/ringbook_Back_office/" + objects[i][1] + "/config ";
    EXPECT_TRUE(legacy[i].starts_with(topic)) << legacy[i];
    EXPECT_NE(legacy[i].find(std::string(R"("unique_id":"ringbook_Back_office_)") + objects[i][1] +
                             R"(","default_entity_id":")" + objects[i][0] + ".ringbook_back_office_" + objects[i][1] +
                             R"(","dev":{"ids":["ringbook_Back_office"],"name":"Ringbook Back office")"),
              std::string::npos)
        << legacy[i];
    EXPECT_TRUE(legacy[i].ends_with(R"("availability_topic":"qv590/desk/Back office/status",)"
                                    R"("payload_available":"online","payload_not_available":"offline"})"))
        << legacy[i];
  }
  auto retained = broker_.Retained("homeassistant/#");
  EXPECT_EQ(retained.size(), 8u) << "every config is retained";

  // The hub restarts: its birth brings every config again, within 1-5 s.
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(broker_.Publish("homeassistant/status", "online"));
  EXPECT_EQ(broker_.CollectPublished("hub", "homeassistant/+/+/config", 1, 10),
            (std::vector<std::string>{deviceConfig}));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
  EXPECT_EQ(broker_.CollectPublished("hub-legacy", "homeassistant/+/+/+/config", 7, 10), legacy);
}

TEST_F(MqttHub, ACallGivesOneIncomingEventItsMissedCallMissedWithTheSameIdAndTheLinesFollowTheBox) {
  ASSERT_TRUE(broker_.Watch("events", "qv590/desk/A/event"));
  ASSERT_TRUE(broker_.Watch("lines", "qv590/desk/A/line/+"));
  Desk a("http://desk-a.test/", HubIni(broker_.Port(), "A"));
  ASSERT_TRUE(a.ringbook.Start());
  CallAndWait(a, 2, "+15551234", 0);  // rings, caller ID, then missed
  const auto calls = broker_.Collect("watcher", kCallTopic, 1, 5);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], ExpectedMessage("A", a.ringbook, 0)) << "the call message keeps exactly its members";
  const std::string calldate = calls[0].substr(calls[0].find("\"calldate\":\"") + 12, 14);
  const std::string members =
      R"(","line":2,"number":"+15551234","calldate":")" + calldate + R"(","id":"A-)" + calldate + R"(-2-0"})";
  EXPECT_EQ(broker_.Collect("events", "qv590/desk/A/event", 3, 5),
            (std::vector<std::string>{R"(qv590/desk/A/event {"event_type":"incoming)" + members,
                                      R"(qv590/desk/A/event {"event_type":"missed)" + members}));

  for (const char* command : {"ring 1", "answer 1", "hangup 1", "noline 3", "unplug"})
    ASSERT_TRUE(box_.Command(command).ok) << command;
  ASSERT_TRUE(WaitUntil([&] { return a.ringbook.FieldText(testing::kLineIdField) == L"USB Disable"; }));
  // A state still waiting to be sent gives way to a newer one of its line: the box is plugged in again only
  // once the broker has the last line's.
  ASSERT_TRUE(WaitUntil([&] {
    return broker_.Retained("qv590/desk/A/line/4") == std::vector<std::string>{"qv590/desk/A/line/4 disabled"};
  }));
  ASSERT_TRUE(box_.Command("plug").ok);
  ASSERT_TRUE(WaitUntil([&] { return a.ringbook.FieldText(testing::kLineIdField) == L"USB Enable"; }));
  const std::vector<std::string> expected = {
      "qv590/desk/A/line/2 ringing",  "qv590/desk/A/line/2 idle",  // the call, then its ringing stopped
      "qv590/desk/A/line/1 ringing",  "qv590/desk/A/line/1 off-hook", "qv590/desk/A/line/1 idle",
      "qv590/desk/A/line/3 no-line",  "qv590/desk/A/line/1 disabled", "qv590/desk/A/line/2 disabled",
      "qv590/desk/A/line/3 disabled", "qv590/desk/A/line/4 disabled", "qv590/desk/A/line/1 idle",
      "qv590/desk/A/line/2 idle",     "qv590/desk/A/line/3 idle",     "qv590/desk/A/line/4 idle"};
  EXPECT_EQ(broker_.CollectPublished("lines", "qv590/desk/A/line/+", static_cast<int>(expected.size()) + 1, 5),
            expected);
  auto retained = broker_.Retained("qv590/desk/A/line/+");
  std::sort(retained.begin(), retained.end());
  EXPECT_EQ(retained, (std::vector<std::string>{"qv590/desk/A/line/1 idle", "qv590/desk/A/line/2 idle",
                                                "qv590/desk/A/line/3 idle", "qv590/desk/A/line/4 idle"}));
}

}  // namespace
}  // namespace qv590::e2e
