// The logger with a phonebook: the name in the call it reports, the notice and the templated address.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "logger/core/caller_logger.h"
#include "tests/support/logger/fake_caller_id_device.h"
#include "tests/support/logger/fake_logger_view.h"
#include "tests/support/logger/posix_logger_platform.h"

namespace qv590::logger {
namespace {

// Appears as 20261215143005 in the expected addresses and ids.
constexpr LocalTime kTime{2026, 12, 15, 14, 30, 5};

// A phonebook the tests fill by hand. It matches a number only when the text is exactly the same,
// and an empty name means the caller is unknown.
class FakeDirectory final : public CallDirectory {
 public:
  std::string NameFor(std::string_view number) override {
    // The key is copied into a std::string because this map, with its default comparison, cannot
    // be searched by a string_view.
    const auto found = names.find(std::string(number));
    return found == names.end() ? std::string() : found->second;
  }
  // Swaps the first character for +44, so 02079460018 becomes +442079460018. It does not look at
  // that character, and the number must not be empty, as substr(1) would throw.
  std::string E164For(std::string_view number) override { return "+44" + std::string(number.substr(1)); }
  std::map<std::string, std::string> names;
};

class RecordingNotifier final : public CallNotifier {
 public:
  void ShowCallNotice(const std::wstring& title, const std::wstring& text) override {
    notices.emplace_back(title, text);
  }
  std::vector<std::pair<std::wstring, std::wstring>> notices;
};

class RecordingListener final : public CallListener {
 public:
  // Keeps a copy of each record, so tests can look at it after the logger has returned.
  void OnCallLogged(const CallRecord& call) override { calls.push_back(call); }
  void OnBoxStateChanged(bool) override {}
  void OnLineEvent(int, int, std::int32_t) override {}
  std::vector<CallRecord> calls;
};

class CallerNamesTest : public ::testing::Test {
 protected:
  CallerNamesTest() {
    platform.now = kTime;
    directory.names["02079460018"] = "M\xC3\xBCller & S\xC3\xB6hne";
    // The listener is registered even without Configure, so tests of the unconfigured logger can
    // still check the reported call. The members exist by now, as a constructor's body runs after
    // they are built, including those declared below logger.
    logger.SetOffice({"", false, nullptr, nullptr, {&listener}});
  }
  // Replaces the constructor's settings with a desk name, filled-in placeholders, the phonebook
  // and notices; the listener has to be passed again to stay registered.
  void Configure() { logger.SetOffice({"front desk", true, &directory, &notifier, {&listener}}); }
  void Call(int line, const std::string& number) {
    device.numberBytes.at(static_cast<std::size_t>(line)) = number;
    logger.OnDeviceEvent(DeviceEvent{line, EVT_CALLER_ID, 0});
  }

  testing::TemporaryFolder folder;
  testing::PosixLoggerPlatform platform{folder.path()};
  testing::FakeLoggerView view;
  testing::FakeCallerIdDevice device;
  UrlSetting url{platform};
  CallerLogger logger{device, platform, view, url};
  FakeDirectory directory;
  RecordingNotifier notifier;
  RecordingListener listener;
};

// The name is put on a line above the number in the notice and goes into the record as UTF-8. The
// caller field keeps the number alone.
TEST_F(CallerNamesTest, AKnownCallerIsNamedInTheNoticeAndTheReportedCallButNotInTheFields) {
  Configure();
  url.Save(L"http://crm.example/in");
  Call(1, "02079460018");
  ASSERT_EQ(notifier.notices.size(), 1u);
  EXPECT_EQ(notifier.notices[0].first, L"Line 2");
  EXPECT_EQ(notifier.notices[0].second, L"M\u00fcller & S\u00f6hne\n02079460018");
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls[0].name, "M\xC3\xBCller & S\xC3\xB6hne");
  EXPECT_EQ(view.FieldText(LoggerField::CallerId), L"02079460018");
  EXPECT_EQ(view.FieldText(LoggerField::LineId), L"2");
  // Without braces the address is the one it has always been.
  ASSERT_EQ(platform.openedAddresses.size(), 1u);
  EXPECT_EQ(platform.openedAddresses[0], L"http://crm.example/in?tel=02079460018&line=2&calldate=20261215143005");
}

TEST_F(CallerNamesTest, AnUnknownCallerShowsTheNumberAlone) {
  Configure();
  Call(0, "01632960999");
  ASSERT_EQ(notifier.notices.size(), 1u);
  EXPECT_EQ(notifier.notices[0].first, L"Line 1");
  EXPECT_EQ(notifier.notices[0].second, L"01632960999");
  EXPECT_EQ(listener.calls.at(0).name, "");
}

// The second setting is false here, so braces have no meaning: {number} stays in the address and
// ?tel= is added behind it as for any base address.
TEST_F(CallerNamesTest, UnconfiguredATextWithBracesKeepsTheAddressItAlwaysHad) {
  url.Save(L"https://crm.example/?p={number}");
  Call(0, "02079460018");
  EXPECT_EQ(listener.calls.at(0).name, "");
  EXPECT_TRUE(notifier.notices.empty());
  ASSERT_EQ(platform.openedAddresses.size(), 1u);
  EXPECT_EQ(platform.openedAddresses[0],
            L"https://crm.example/?p={number}?tel=02079460018&line=1&calldate=20261215143005");
}

TEST_F(CallerNamesTest, TemplatesWithoutADirectoryHaveNoNameAndNoInternationalForm) {
  // Placeholders are switched on but there is no phonebook. The number comes from the call itself
  // and is filled in, while name and number_e164 have no source and become empty.
  logger.SetOffice({"", true, nullptr, nullptr, {&listener}});
  url.Save(L"https://crm.example/?p={number}&w={name}&e={number_e164}");
  Call(0, "02079460018");
  EXPECT_EQ(listener.calls.at(0).name, "");
  EXPECT_TRUE(notifier.notices.empty());
  ASSERT_EQ(platform.openedAddresses.size(), 1u);
  EXPECT_EQ(platform.openedAddresses[0], L"https://crm.example/?p=02079460018&w=&e=");
}

TEST_F(CallerNamesTest, ATemplateGetsEveryValueOfTheCall) {
  Configure();
  Call(0, "01632960999");  // counter 0
  url.Save(
      L"https://crm.example/search?phone={number_e164}&who={name}&n={number}&l={line}&d={calldate}&k={desk}"
      L"&i={id}");
  Call(1, "02079460018");
  ASSERT_EQ(platform.openedAddresses.size(), 2u);
  EXPECT_EQ(platform.openedAddresses[1],
            L"https://crm.example/search?phone=%2B442079460018&who=M%C3%BCller%20%26%20S%C3%B6hne&n=02079460018&l=2"
            L"&d=20261215143005&k=front%20desk&i=front%20desk-20261215143005-2-1");
}

// Only the opening is left out when the filled-in text is not a web address; the fields, the
// counter and the notice work as for any call.
TEST_F(CallerNamesTest, ATemplateThatMakesNoWebAddressOpensNothingButTheCallIsStillHandled) {
  Configure();
  url.Save(L"C:\\Windows\\system32\\cmd.exe /c {number}");
  Call(0, "02079460018");
  EXPECT_TRUE(platform.openedAddresses.empty());
  EXPECT_EQ(view.FieldText(LoggerField::CallerId), L"02079460018");
  EXPECT_EQ(logger.CallCounter(), 1);
  EXPECT_EQ(notifier.notices.size(), 1u);
}

// Names are taken in this order: this desk's phonebook, then the name sent with the call, then
// none, which leaves the number alone in the notice. The first call has both names and shows the
// phonebook's.
TEST_F(CallerNamesTest, ACallFromElsewhereUsesThisDesksNameFirstThenTheMessages) {
  Configure();
  logger.LogCallFromElsewhere(ReceivedCall{3, L"02079460018", "02079460018", kTime, 1000, "Name From The Message"});
  logger.LogCallFromElsewhere(ReceivedCall{4, L"07700900123", "07700900123", kTime, 1000, "Ada Lovelace"});
  logger.LogCallFromElsewhere(ReceivedCall{4, L"07700900124", "07700900124", kTime, 1000, ""});
  ASSERT_EQ(notifier.notices.size(), 3u);
  EXPECT_EQ(notifier.notices[0].second, L"M\u00fcller & S\u00f6hne\n02079460018");
  EXPECT_EQ(notifier.notices[1].first, L"Line 4");
  EXPECT_EQ(notifier.notices[1].second, L"Ada Lovelace\n07700900123");
  EXPECT_EQ(notifier.notices[2].second, L"07700900124");
  EXPECT_TRUE(listener.calls.empty()) << "another desk's calls are not reported again";
}

}  // namespace
}  // namespace qv590::logger
