/*
 * Drives a CallerLogger through device events and calls received from elsewhere, then looks at
 * what it leaves behind: log files in a real temporary folder, fields in a fake view, and
 * addresses recorded by the test platform. An event makes the logger fetch the number from the
 * fake device, read the clock, write a file under a free name, fill the fields and open an
 * address. The counter links successive calls, since it is part of the file name. Many tests break
 * one step, such as the folder or the path length, and check that the others still happen.
 */
#include "logger/core/caller_logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "logger/core/app_directory.h"
#include "tests/support/logger/fake_caller_id_device.h"
#include "tests/support/logger/fake_logger_view.h"
#include "tests/support/logger/posix_logger_platform.h"

namespace qv590::logger {
namespace {

using testing::FakeCallerIdDevice;
using testing::FakeLoggerView;
using testing::PosixLoggerPlatform;
using testing::ReadWholeFile;
using testing::TemporaryFolder;
using testing::WriteWholeFile;

constexpr LocalTime kExampleTime{2017, 3, 5, 14, 7, 9};
// What a call from 555 on the first line opens with the fixture's saved base address and clock.
constexpr wchar_t kExampleAddress[] = L"http://crm.example/in?tel=555&line=1&calldate=20170305140709";

// A missing folder gives an empty set instead of an exception, so a test can ask before anything
// was logged. The set also makes the order of directory entries irrelevant.
std::set<std::string> FileNamesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  if (!std::filesystem::is_directory(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// One logger with fakes around it and a folder of its own per test, so counters and files never
// carry over between tests.
class CallerLoggerTest : public ::testing::Test {
 protected:
  CallerLoggerTest() {
    platform.now = kExampleTime;
    url.Save(L"http://crm.example/in");
  }

  // Plays the part of the box: the number is placed in the device first, because the event carries
  // only the line and the logger reads the number back from the device. Lines count from 0 here,
  // while texts and file names show them from 1.
  void Call(int line, const std::string& number) {
    device.numberBytes.at(static_cast<std::size_t>(line)) = number;
    logger.OnDeviceEvent(DeviceEvent{line, EVT_CALLER_ID, 0});
  }
  std::filesystem::path LogFolder() const { return folder.path() / "Log"; }

  // The order of the members matters: platform needs the folder's path, url needs the platform,
  // and logger refers to the four before it. Members are destroyed in reverse, so the logger goes
  // before what it uses and the folder goes last.
  TemporaryFolder folder;
  PosixLoggerPlatform platform{folder.path()};
  FakeLoggerView view;
  FakeCallerIdDevice device;
  UrlSetting url{platform};
  CallerLogger logger{device, platform, view, url};
};

TEST_F(CallerLoggerTest, ACallIsLoggedShownCountedAndOpened) {
  Call(0, "555");

  ASSERT_EQ(device.callerIdCalls.size(), 1u);
  EXPECT_EQ(device.callerIdCalls[0].line, 0);
  // The logger passes a buffer for all three texts the device can return, though only the number
  // shows up in the results.
  EXPECT_TRUE(device.callerIdCalls[0].numberGiven && device.callerIdCalls[0].secondGiven &&
              device.callerIdCalls[0].thirdGiven);
  EXPECT_EQ(ReadWholeFile(LogFolder() / "call-01-03-05-201730(0)SS.txt"), "Line:01|call:555");
  EXPECT_EQ(FileNamesIn(LogFolder()).size(), 1u);
  EXPECT_EQ(view.FieldText(LoggerField::CallerId), L"555");
  EXPECT_EQ(view.FieldText(LoggerField::LineId), L"1");
  EXPECT_EQ(view.FieldText(LoggerField::CallDateTime), L"03-05-2017 14:07:09");
  EXPECT_EQ(view.FieldText(LoggerField::LogFile), L"call-01-03-05-201730(0)SS.txt");
  EXPECT_EQ(logger.CallCounter(), 1);
  EXPECT_EQ(platform.openedAddresses, std::vector<std::wstring>{kExampleAddress});
}

// A clock that moves on every time it is read, at the last second of a minute: the file name, the shown time
// and the address agree on one time, the one read first.
TEST_F(CallerLoggerTest, TheFileNameTheFieldAndTheAddressTakeOneReadingOfTheClock) {
  platform.tickOnEveryRead = true;
  // 14 + 7 + 59 = 80 gives the 201780 in the file name, so a later reading in any of the three
  // places would show as a different text.
  platform.now = {2017, 3, 5, 14, 7, 59};
  Call(0, "555");

  EXPECT_EQ(view.FieldText(LoggerField::CallDateTime), L"03-05-2017 14:07:59");
  EXPECT_EQ(view.FieldText(LoggerField::LogFile), L"call-01-03-05-201780(0)SS.txt");
  EXPECT_EQ(FileNamesIn(LogFolder()), std::set<std::string>{"call-01-03-05-201780(0)SS.txt"});
  EXPECT_EQ(platform.openedAddresses,
            std::vector<std::wstring>{L"http://crm.example/in?tel=555&line=1&calldate=20170305140759"});
}

TEST_F(CallerLoggerTest, EachLineIsShownOneBased) {
  for (int line = 0; line < kLineCount; ++line) {
    const std::string number = "10" + std::to_string(line);
    Call(line, number);
    const std::wstring lineText = std::to_wstring(line + 1);
    const std::wstring name = L"call-0" + lineText + L"-03-05-201730(" + std::to_wstring(line) + L")SS.txt";
    EXPECT_EQ(view.FieldText(LoggerField::LineId), lineText);
    EXPECT_EQ(view.FieldText(LoggerField::LogFile), name);
    // The name is joined to the folder in Windows form and then converted back, so the file is
    // found through the same kind of path the logger builds.
    EXPECT_EQ(ReadWholeFile(testing::PosixPath(testing::WindowsStylePath(LogFolder()) + L"\\" + name)),
              "Line:0" + std::to_string(line + 1) + "|call:" + number);
    EXPECT_EQ(platform.openedAddresses.back(), L"http://crm.example/in?tel=10" + std::to_wstring(line) + L"&line=" +
                                                   lineText + L"&calldate=20170305140709");
  }
}

// The counter is shared by all lines and goes up with each call, which keeps names apart when
// line, date and sum are equal: 10 + 20 + 30 and 20 + 30 + 10 are both 60.
TEST_F(CallerLoggerTest, CallsInTheSameSecondOrWithCollidingSumsKeepTheirOwnFiles) {
  Call(0, "111");
  Call(0, "222");  // same second, same line
  platform.now = {2017, 3, 5, 10, 20, 30};
  Call(1, "333");
  platform.now = {2017, 3, 5, 20, 30, 10};  // the same sum, 60
  Call(1, "444");

  EXPECT_EQ(ReadWholeFile(LogFolder() / "call-01-03-05-201730(0)SS.txt"), "Line:01|call:111");
  EXPECT_EQ(ReadWholeFile(LogFolder() / "call-01-03-05-201730(1)SS.txt"), "Line:01|call:222");
  EXPECT_EQ(ReadWholeFile(LogFolder() / "call-02-03-05-201760(2)SS.txt"), "Line:02|call:333");
  EXPECT_EQ(ReadWholeFile(LogFolder() / "call-02-03-05-201760(3)SS.txt"), "Line:02|call:444");
  EXPECT_EQ(logger.CallCounter(), 4);
}

// The counter starts at 0 in a new run, so the first names may exist already. The logger moves on
// to the next free one and leaves old files as they are: with (0), (1) and (3) present, the first
// call takes (2) and the counter becomes 3.
TEST_F(CallerLoggerTest, ARestartNeverReplacesAnEarlierRunsFilesAndCountsOnFromTheNameUsed) {
  std::filesystem::create_directory(LogFolder());
  WriteWholeFile(LogFolder() / "call-01-03-05-201730(0)SS.txt", "Line:01|call:old0");
  WriteWholeFile(LogFolder() / "call-01-03-05-201730(1)SS.txt", "Line:01|call:old1");
  WriteWholeFile(LogFolder() / "call-01-03-05-201730(3)SS.txt", "Line:01|call:old3");

  Call(0, "new");
  EXPECT_EQ(view.FieldText(LoggerField::LogFile), L"call-01-03-05-201730(2)SS.txt");
  EXPECT_EQ(ReadWholeFile(LogFolder() / "call-01-03-05-201730(2)SS.txt"), "Line:01|call:new");
  EXPECT_EQ(logger.CallCounter(), 3);

  Call(0, "next");  // (3) is taken too
  EXPECT_EQ(view.FieldText(LoggerField::LogFile), L"call-01-03-05-201730(4)SS.txt");
  EXPECT_EQ(ReadWholeFile(LogFolder() / "call-01-03-05-201730(4)SS.txt"), "Line:01|call:next");
  EXPECT_EQ(logger.CallCounter(), 5);

  EXPECT_EQ(ReadWholeFile(LogFolder() / "call-01-03-05-201730(0)SS.txt"), "Line:01|call:old0");
  EXPECT_EQ(ReadWholeFile(LogFolder() / "call-01-03-05-201730(1)SS.txt"), "Line:01|call:old1");
  EXPECT_EQ(ReadWholeFile(LogFolder() / "call-01-03-05-201730(3)SS.txt"), "Line:01|call:old3");
}

// A plain file named Log keeps the folder from being created. The field still shows the name that
// was tried, and the counter goes up by one per call, so the second call shows (1).
TEST_F(CallerLoggerTest, ALogFolderThatCannotBeWrittenStillShowsCountsAndOpensTheCall) {
  WriteWholeFile(LogFolder(), "a file where the Log folder should be");

  Call(0, "555");
  Call(0, "556");

  EXPECT_EQ(ReadWholeFile(LogFolder()), "a file where the Log folder should be");
  EXPECT_EQ(view.FieldText(LoggerField::CallerId), L"556");
  EXPECT_EQ(view.FieldText(LoggerField::LogFile), L"call-01-03-05-201730(1)SS.txt");
  EXPECT_EQ(logger.CallCounter(), 2);
  ASSERT_EQ(platform.openedAddresses.size(), 2u);
  EXPECT_EQ(platform.openedAddresses[0], kExampleAddress);
}

// The program folder does not exist, and the logger must not create it on the way to the Log
// folder.
TEST_F(CallerLoggerTest, AMissingProgramFolderStillShowsCountsAndOpensTheCall) {
  platform.modulePath = testing::WindowsStylePath(folder.path() / "gone") + L"\\Ringbook.exe";
  Call(0, "555");
  EXPECT_EQ(view.FieldText(LoggerField::LogFile), L"call-01-03-05-201730(0)SS.txt");
  EXPECT_EQ(logger.CallCounter(), 1);
  EXPECT_EQ(platform.openedAddresses, std::vector<std::wstring>{kExampleAddress});
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "gone"));
}

// With no program path there is no place for a log, so no folder or file may even be attempted.
// The name in the field is still built from the counter, hence (1) for the second call.
TEST_F(CallerLoggerTest, AProgramPathNotKnownWholeWritesNoLogButTheCallIsShownCountedAndOpened) {
  platform.modulePath = std::nullopt;
  Call(0, "555");
  Call(1, "556");

  EXPECT_TRUE(platform.createdDirectories.empty());
  EXPECT_EQ(platform.fileCreations, 0);
  EXPECT_FALSE(std::filesystem::exists(LogFolder()));
  EXPECT_EQ(view.FieldText(LoggerField::CallerId), L"556");
  EXPECT_EQ(view.FieldText(LoggerField::LineId), L"2");
  EXPECT_EQ(view.FieldText(LoggerField::CallDateTime), L"03-05-2017 14:07:09");
  EXPECT_EQ(view.FieldText(LoggerField::LogFile), L"call-02-03-05-201730(1)SS.txt");
  EXPECT_EQ(logger.CallCounter(), 2);
  ASSERT_EQ(platform.openedAddresses.size(), 2u);
  EXPECT_EQ(platform.openedAddresses[0], kExampleAddress);
}

TEST_F(CallerLoggerTest, NumbersAreLoggedAndShownAsReceivedButEncodedInTheAddress) {
  struct Case {
    std::string number;
    std::wstring shown;
    std::wstring tel;
  };
  // Bytes E9 and FC show as é and ü and are encoded byte by byte in the address. The literal is
  // split before the 7 because a hexadecimal escape would otherwise take the digit in as well.
  const Case cases[] = {
      {"+441234", L"+441234", L"%2B441234"},
      {"1&line=9#x", L"1&line=9#x", L"1%26line%3D9%23x"},
      {"12 34 \"5'", L"12 34 \"5'", L"12%2034%20%225%27"},
      {"\xE9\xFC"
       "7",
       L"\u00E9\u00FC"
       L"7",
       L"%E9%FC7"},
  };
  int counter = 0;
  for (const Case& c : cases) {
    Call(2, c.number);
    EXPECT_EQ(view.FieldText(LoggerField::CallerId), c.shown);
    const std::string name = "call-03-03-05-201730(" + std::to_string(counter++) + ")SS.txt";
    EXPECT_EQ(ReadWholeFile(LogFolder() / name), "Line:03|call:" + c.number);
    EXPECT_EQ(platform.openedAddresses.back(),
              L"http://crm.example/in?tel=" + c.tel + L"&line=3&calldate=20170305140709");
  }
}

// The "system code page" of the test platform is Latin-1, with '?' for what it cannot hold.
TEST_F(CallerLoggerTest, ACallFromAnotherDeskShowsAndOpensTheNumberAsReceivedAndLogsItsCodePageForm) {
  struct Case {
    std::wstring number;
    std::string utf8;
    std::string record;
    std::wstring tel;
  };
  const Case cases[] = {
      {L"\u0416\u0430 555", "\xD0\x96\xD0\xB0 555", "?? 555", L"%D0%96%D0%B0%20555"},  // beyond Latin-1
      {L"Caf\u00E9 1", "Caf\xC3\xA9 1", "Caf\xE9 1", L"Caf%C3%A9%201"},
      {L"+1 (555)", "+1 (555)", "+1 (555)", L"%2B1%20%28555%29"},
  };
  int counter = 0;
  for (const Case& c : cases) {
    // A received call has its line counted from 1 already: 4 is logged as Line:04, with nothing
    // added. Three calls stay below the limit on opened pages, so each one opens its address.
    logger.LogCallFromElsewhere(ReceivedCall{4, c.number, c.utf8, kExampleTime, 1000, ""});
    EXPECT_EQ(view.FieldText(LoggerField::CallerId), c.number);
    const std::string name = "call-04-03-05-201730(" + std::to_string(counter++) + ")SS.txt";
    EXPECT_EQ(ReadWholeFile(LogFolder() / name), "Line:04|call:" + c.record);
    ASSERT_EQ(platform.openedAddresses.size(), static_cast<std::size_t>(counter));
    EXPECT_EQ(platform.openedAddresses.back(),
              L"http://crm.example/in?tel=" + c.tel + L"&line=4&calldate=20170305140709");
  }
}

// Counts notices and ignores their texts, which is all the limit test needs.
class CountingNotifier final : public CallNotifier {
 public:
  void ShowCallNotice(const std::wstring&, const std::wstring&) override { ++notices; }
  int notices = 0;
};

TEST_F(CallerLoggerTest, CallsFromOtherDesksGiveANoticeOnlyWhenTheyMayOpenTheirPage) {
  CountingNotifier notifier;
  // Only the notifier matters in this office: there is no directory and no listener.
  logger.SetOffice({"A", false, nullptr, &notifier, {}});
  // The arrival values 1000 to 1006 fall within one minute, so the last two of the seven calls go
  // over the limit of five. They are still logged.
  for (int i = 0; i < 7; ++i) logger.LogCallFromElsewhere(ReceivedCall{1, L"555", "555", kExampleTime, 1000u + i, ""});
  EXPECT_EQ(notifier.notices, 5) << "five a minute, as the pages";
  EXPECT_EQ(FileNamesIn(LogFolder()).size(), 7u) << "every call is logged";
  // The call is dated two days back but arrives well after the first seven, so its age and not the
  // limit is what withholds the notice.
  logger.LogCallFromElsewhere(ReceivedCall{1, L"555", "555", {2017, 3, 3, 14, 7, 9}, 200000, ""});
  EXPECT_EQ(notifier.notices, 5) << "an old call gives none";
  for (int i = 0; i < 3; ++i) Call(i, "777");
  EXPECT_EQ(notifier.notices, 8) << "calls from the box always do";
}

TEST_F(CallerLoggerTest, CallsFromOtherDesksOpenFivePagesAMinuteAndNoneForOldCallsButTheBoxIsNeverHeldBack) {
  // Seven calls take the names (0) to (6), so the last field shows (6) although the pages stopped
  // after the fifth call.
  for (int i = 0; i < 7; ++i) logger.LogCallFromElsewhere(ReceivedCall{1, L"555", "555", kExampleTime, 1000u + i, ""});
  EXPECT_EQ(logger.CallCounter(), 7);
  EXPECT_EQ(FileNamesIn(LogFolder()).size(), 7u) << "every call is logged";
  EXPECT_EQ(platform.openedAddresses.size(), 5u);
  EXPECT_EQ(view.FieldText(LoggerField::LogFile), L"call-01-03-05-201730(6)SS.txt") << "and shown";

  // The limit is used up at this point, so these three pages show that calls from the box are not
  // measured against it: 5 + 3 = 8.
  for (int i = 0; i < 3; ++i) Call(i, "777");
  EXPECT_EQ(platform.openedAddresses.size(), 8u) << "calls from the box always open";

  const LocalTime lastFriday{2017, 3, 3, 14, 7, 9};
  // The arrival value is far beyond the first calls, so the limit has room again and only the old
  // date can keep the page shut. The call still counts: 7 + 3 + 1 = 11.
  logger.LogCallFromElsewhere(ReceivedCall{2, L"888", "888", lastFriday, 1000000, ""});
  EXPECT_EQ(view.FieldText(LoggerField::CallDateTime), L"03-03-2017 14:07:09");
  EXPECT_EQ(logger.CallCounter(), 11);
  EXPECT_EQ(platform.openedAddresses.size(), 8u) << "a call from days ago opens nothing";
  // Same arrival value as the old call before it but with a current date, so the date alone
  // decides between the two.
  logger.LogCallFromElsewhere(ReceivedCall{2, L"999", "999", kExampleTime, 1000000, ""});
  EXPECT_EQ(platform.openedAddresses.size(), 9u) << "a minute later, a fresh call opens again";
}

TEST_F(CallerLoggerTest, ANumberFillingTheWholeBufferIsReadUpToItsLastByte) {
  Call(0, std::string(kLongTextBufferSize, '7'));  // no terminator from the library
  // One place in the buffer is kept for the terminator, so the last of the sevens is dropped and
  // the number ends one character short of the buffer size.
  const std::string number(kLongTextBufferSize - 1, '7');
  EXPECT_EQ(view.FieldText(LoggerField::CallerId), std::wstring(number.begin(), number.end()));
  EXPECT_EQ(ReadWholeFile(LogFolder() / "call-01-03-05-201730(0)SS.txt"), "Line:01|call:" + number);
}

TEST_F(CallerLoggerTest, TheBaseAddressIsWidenedThroughTheSystemCodePage) {
  // The é exists in the test platform's Latin-1, so it survives the conversion, and the base
  // address is not percent-encoded as the number is.
  url.Save(L"http://caf\u00E9.example/");
  Call(0, "555");
  EXPECT_EQ(platform.openedAddresses.back(), L"http://caf\u00E9.example/?tel=555&line=1&calldate=20170305140709");
}

// An empty number ends the handling before the clock, the files or the view matter: no field is
// filled and the counter stays at 0. The device was still asked both times, since only its answer
// tells that the number is empty.
TEST_F(CallerLoggerTest, AnEmptyNumberChangesNothing) {
  // The second number starts with a zero byte, so as text it is empty despite the digits behind
  // it. The literal is split because \0555 would be read as the octal escape \055 and a 5, and the
  // length of 4 keeps the zero byte.
  for (const std::string& number : {std::string(), std::string("\0"
                                                               "555",
                                                               4)}) {
    Call(1, number);
  }
  EXPECT_EQ(device.callerIdCalls.size(), 2u);
  EXPECT_TRUE(view.texts.empty());
  EXPECT_EQ(logger.CallCounter(), 0);
  EXPECT_TRUE(platform.createdDirectories.empty());
  EXPECT_FALSE(std::filesystem::exists(LogFolder()));
  EXPECT_TRUE(platform.openedAddresses.empty());
}

TEST_F(CallerLoggerTest, OtherCodesChangeNothing) {
  // Every line has a number waiting, so the empty results below come from the event codes and not
  // from a lack of callers.
  device.numberBytes.fill("555");
  for (const int code : {0, 7, 8, 10, 11, 12, 13, 14, 15, 100, 170, 187, 237, 239, 254, 256, 0x109, 65535}) {
    logger.OnDeviceEvent(DeviceEvent{0, code, 1});
  }
  EXPECT_TRUE(device.callerIdCalls.empty());
  EXPECT_TRUE(view.texts.empty());
  EXPECT_TRUE(view.enabled.empty());
  EXPECT_EQ(logger.CallCounter(), 0);
  EXPECT_FALSE(std::filesystem::exists(LogFolder()));
  EXPECT_TRUE(platform.openedAddresses.empty());
}

// The line field serves two purposes: the device state replaces the line number in it, and the
// next call writes the line number again. The other fields and the counter are not touched by a
// change of state.
TEST_F(CallerLoggerTest, DeviceStateSwitchesTheUrlFieldAndShowsInTheLineField) {
  logger.OnDeviceEvent(DeviceEvent{2, EVT_USB_ENABLE, 0});
  EXPECT_EQ(view.enabled.at(LoggerField::OpenUrl), true);
  EXPECT_EQ(view.FieldText(LoggerField::LineId), L"USB Enable");

  Call(2, "555");
  EXPECT_EQ(view.FieldText(LoggerField::LineId), L"3");

  logger.OnDeviceEvent(DeviceEvent{0, EVT_USB_DISABLE, 0});
  EXPECT_EQ(view.enabled.at(LoggerField::OpenUrl), false);
  EXPECT_EQ(view.FieldText(LoggerField::LineId), L"USB Disable");
  EXPECT_EQ(view.FieldText(LoggerField::CallerId), L"555");  // the last call stays shown
  EXPECT_EQ(logger.CallCounter(), 1);
}

// A logger on a platform of the test's choosing, in a folder of its own, with a caller on line 1.
template <class Platform>
struct LoggerOn {
  // Sets neither the clock nor a base address. Tests that expect 201730 in a name rely on the time
  // the platform starts with, and they check the number of opened addresses instead of their text.
  explicit LoggerOn(const std::filesystem::path& programFolder) : platform(programFolder) {
    device.numberBytes[0] = "555";
  }
  void Call() { logger.OnDeviceEvent(DeviceEvent{0, EVT_CALLER_ID, 0}); }

  // The order counts twice: url and logger need the members above them, and the tests unpack the
  // struct by position into platform, view, device, url and logger.
  Platform platform;
  FakeLoggerView view;
  FakeCallerIdDevice device;
  UrlSetting url{platform};
  CallerLogger logger{device, platform, view, url};
};

// A platform on which every name is taken must not keep the handler looping.
class EveryNameTakenPlatform : public PosixLoggerPlatform {
 public:
  using PosixLoggerPlatform::PosixLoggerPlatform;
  FileCreateResult CreateNewFile(const std::wstring&, std::string_view) override {
    // Counts the attempt itself, because the base class method that would do the work is not
    // called.
    ++fileCreations;
    return FileCreateResult::NameTaken;
  }
};

TEST(CallerLoggerBrokenPlatform, TheSearchForAFreeNameIsBounded) {
  TemporaryFolder folder;
  LoggerOn<EveryNameTakenPlatform> rig(folder.path());
  auto& [platform, view, device, url, logger] = rig;

  rig.Call();

  EXPECT_EQ(platform.fileCreations, kLogFileNameTries);
  // No file was written: the field must not name (0), which is an earlier call's file.
  EXPECT_EQ(view.FieldText(LoggerField::LogFile), L"");
  EXPECT_EQ(view.FieldText(LoggerField::CallerId), L"555");
  // The many failed attempts do not add to the counter; the call counts once, and its page is
  // still opened.
  EXPECT_EQ(logger.CallCounter(), 1);
  EXPECT_EQ(platform.openedAddresses.size(), 1u);
}

// Names (0) and (1) are taken and the disk fails on (2): the call shows the name it tried last.
class TakenThenFailingPlatform : public PosixLoggerPlatform {
 public:
  using PosixLoggerPlatform::PosixLoggerPlatform;
  FileCreateResult CreateNewFile(const std::wstring&, std::string_view) override {
    // The count is raised before the comparison, so attempts 1 and 2 report a taken name and
    // attempt 3 fails.
    return ++fileCreations <= 2 ? FileCreateResult::NameTaken : FileCreateResult::Failed;
  }
};

TEST(CallerLoggerBrokenPlatform, AFailureAfterTakenNamesCountsOnFromTheNameTriedLast) {
  TemporaryFolder folder;
  LoggerOn<TakenThenFailingPlatform> rig(folder.path());
  auto& [platform, view, device, url, logger] = rig;

  rig.Call();

  // A failure ends the search, unlike a taken name, so there is no fourth attempt. The counter
  // goes on from the name tried last: 2 + 1 = 3.
  EXPECT_EQ(platform.fileCreations, 3);
  EXPECT_EQ(view.FieldText(LoggerField::LogFile), L"call-01-03-05-201730(2)SS.txt");
  EXPECT_EQ(logger.CallCounter(), 3);
  EXPECT_EQ(platform.openedAddresses.size(), 1u);
}

// A program folder whose call log file path (terminator included) needs exactly `pathBufferChars`.
std::filesystem::path FolderForLogPathOf(const std::filesystem::path& root, std::size_t pathBufferChars) {
  // The tail must match the first log name letter for letter, since its length is part of the
  // total; a changed name format has to be changed here too.
  return testing::FolderForPathLength(root, L"\\Log\\call-01-03-05-201730(0)SS.txt", pathBufferChars);
}

TEST(CallerLoggerPathLength, ALogFilePathBeyondThePathBufferIsSkippedButTheCallStillCounts) {
  struct Case {
    std::size_t pathBufferChars;
    bool written;
  };
  // The two cases sit on either side of the limit: a path that fills the buffer with its
  // terminator is written, and one character more is not.
  for (const Case c : {Case{kPathBufferSize, true}, Case{kPathBufferSize + 1, false}}) {
    SCOPED_TRACE(c.pathBufferChars);
    TemporaryFolder root;
    const std::filesystem::path folder = FolderForLogPathOf(root.path(), c.pathBufferChars);
    LoggerOn<PosixLoggerPlatform> rig(folder);
    auto& [platform, view, device, url, logger] = rig;

    rig.Call();

    EXPECT_EQ(FileNamesIn(folder / "Log").size(), c.written ? 1u : 0u);
    // The path that is too long is turned down before the platform is asked, so no shortened name
    // can reach the disk.
    EXPECT_EQ(platform.fileCreations, c.written ? 1 : 0);
    EXPECT_EQ(view.FieldText(LoggerField::LogFile), L"call-01-03-05-201730(0)SS.txt");
    EXPECT_EQ(logger.CallCounter(), 1);
    EXPECT_EQ(platform.openedAddresses.size(), 1u);
  }
}

TEST(CallerLoggerPathLength, AProgramFolderTooLongForTheLogFolderCreatesNothing) {
  TemporaryFolder root;
  // Counts the root, one separator and the five characters of \Log\; a root of 20 characters gives
  // 26. Filling up to kPathBufferSize makes the path to the Log folder exactly that long, which
  // leaves no room for the terminator.
  const std::size_t fixed = testing::WindowsStylePath(root.path()).size() + 1 + std::wstring(L"\\Log\\").size();
  const std::filesystem::path folder = root.path() / std::string(kPathBufferSize - fixed, 'd');  // one too long
  // The folder has to exist, so that the length of the path is the only reason for creating
  // nothing.
  std::filesystem::create_directory(folder);
  LoggerOn<PosixLoggerPlatform> rig(folder);
  auto& [platform, view, device, url, logger] = rig;

  rig.Call();

  EXPECT_TRUE(platform.createdDirectories.empty());
  EXPECT_EQ(platform.fileCreations, 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "Log"));
  EXPECT_EQ(view.FieldText(LoggerField::CallerId), L"555");
  EXPECT_EQ(logger.CallCounter(), 1);
  EXPECT_EQ(platform.openedAddresses.size(), 1u);
}

}  // namespace
}  // namespace qv590::logger
