// Ringbook when the folders beside it misbehave: Log cannot be written (read-only, a file, a full disk) or
// url.usb cannot be (a folder, locked by another program). Every call is still shown, counted and launched,
// the window keeps answering, and no file that was there before loses a byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/faults/logged_calls.h"
#include "tests/e2e/faults/responsiveness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/browser_log.h"
#include "tests/support/windows/ringbook_process.h"
#include "tests/support/windows/unique_handle.h"
#include "tests/support/windows/wait.h"

namespace qv590::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kUrlBase[] = "http://crm.test/lookup";
constexpr wchar_t kTypedUrlBase[] = L"http://typed.test/who";
constexpr char kEarlierLog[] = "call-01-01-01-200000(0)SS.txt";
constexpr char kEarlierRecord[] = "Line:01|call:111";
// Made by tests/fixtures/fault-folders.sh in the Linux folder QV590_FAULT_FOLDERS names (one per build, so that the
// test runs of several builds leave each other's mounts alone), seen through Wine's Z: drive.
fs::path FaultRoot() {
  const char* folder = std::getenv("QV590_FAULT_FOLDERS");
  return folder ? fs::path(L"Z:\\") / fs::path(folder).relative_path() : fs::path();
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) files.push_back(entry.path().filename());
  return files;
}

// Fills the disk holding folder until a write is refused.
void FillDisk(const fs::path& folder) {
  std::ofstream filler(folder / "filler.bin", std::ios::binary);
  const std::string block(64 * 1024, 'x');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
  }
  filler.close();
  std::ofstream bytes(folder / "filler-tail.bin", std::ios::binary);
  while (bytes.put('x') && bytes.flush()) {
  }
}

class LoggerFolder : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(box_.Running()); }

  // A file that must keep its bytes whatever the program does.
  void KeepEarlier(const fs::path& path, const std::string& bytes) {
    testing::WriteBytes(path, bytes);
    earlier_[path] = bytes;
  }
  void KeepEarlierAsFound(const fs::path& path) {
    const auto bytes = testing::ReadBytes(path);
    ASSERT_TRUE(bytes.has_value()) << path.string();
    earlier_[path] = *bytes;
  }

  void StartIn(const fs::path& folder) {
    ringbook_ = std::make_unique<testing::RingbookProcess>(folder);
    ASSERT_TRUE(ringbook_->Start());
    ASSERT_TRUE(box_.WaitForJournalLine("Ringbook.exe QV590_InitDevice"));
  }

  void TypeUrlBase() {
    ASSERT_TRUE(ringbook_->Type(testing::kOpenUrlField, kTypedUrlBase));
    ASSERT_EQ(ringbook_->FieldText(testing::kOpenUrlField), kTypedUrlBase);
  }

  // Both calls shown, counted, launched with base; the program alive and no earlier file touched.
  void PutCallsThroughAndCheck(const std::string& base) {
    ExpectShownAndCounted(PutTwoCallsThrough(box_, *ringbook_));
    ExpectLaunched(browser_.WaitForLines(2), base);
    EXPECT_FALSE(ringbook_->HasExited());
    EXPECT_TRUE(AnswersPromptly(ringbook_->dialog()));
    for (const auto& [path, bytes] : earlier_)
      EXPECT_EQ(testing::ReadBytes(path), std::optional<std::string>(bytes)) << path.string();
  }

  testing::BoxProcess box_;
  testing::BrowserLog browser_;
  testing::TemporaryFolder folder_;
  std::unique_ptr<testing::RingbookProcess> ringbook_;
  std::map<fs::path, std::string> earlier_;
};

TEST_F(LoggerFolder, LogIsAFile) {
  KeepEarlier(folder_.path() / "url.usb", kUrlBase);
  KeepEarlier(folder_.path() / "Log", "not a folder");
  StartIn(folder_.path());
  PutCallsThroughAndCheck(kUrlBase);
  EXPECT_TRUE(fs::is_regular_file(folder_.path() / "Log"));
}

TEST_F(LoggerFolder, LogIsOnAReadOnlyMount) {
  const fs::path app = FaultRoot() / L"readonly" / L"app";
  ASSERT_TRUE(fs::is_directory(app / L"Log")) << "tests/fixtures/fault-folders.sh setup has not run in " << FaultRoot();
  KeepEarlierAsFound(app / L"Log" / kEarlierLog);
  ASSERT_EQ(earlier_.begin()->second, kEarlierRecord);
  KeepEarlier(app / "url.usb", kUrlBase);
  StartIn(app);
  PutCallsThroughAndCheck(kUrlBase);
  EXPECT_EQ(FilesIn(app / L"Log"), std::vector<fs::path>{fs::path(kEarlierLog)}) << "no log file could be made";
}

// The Windows read-only attribute on a folder does not stop files being made in it (Windows uses it only to
// mark special folders), and Wine does not even keep it on a folder: the calls are logged as usual.
TEST_F(LoggerFolder, LogMarkedReadOnlyByWindows) {
  KeepEarlier(folder_.path() / "url.usb", kUrlBase);
  const fs::path log = folder_.path() / "Log";
  fs::create_directory(log);
  KeepEarlier(log / kEarlierLog, kEarlierRecord);
  ASSERT_TRUE(SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
  StartIn(folder_.path());
  PutCallsThroughAndCheck(kUrlBase);
  EXPECT_EQ(testing::ReadBytes(log / ringbook_->FieldText(testing::kLogFileField)),
            std::optional<std::string>("Line:02|call:5551002"));
  EXPECT_EQ(FilesIn(log).size(), 3u);
  SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(LoggerFolder, DiskIsFull) {
  const fs::path disk = FaultRoot() / L"full";
  ASSERT_TRUE(fs::is_directory(disk)) << "tests/fixtures/fault-folders.sh setup has not run in " << FaultRoot();
  const fs::path app = disk / L"app";
  fs::remove_all(app);
  fs::create_directories(app / L"Log");
  KeepEarlier(app / "url.usb", kUrlBase);
  KeepEarlier(app / L"Log" / kEarlierLog, kEarlierRecord);
  ringbook_ = std::make_unique<testing::RingbookProcess>(app);
  FillDisk(disk);
  ULARGE_INTEGER freeBytes{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(disk.c_str(), &freeBytes, nullptr, nullptr));
  ASSERT_EQ(freeBytes.QuadPart, 0u) << "the disk is not full";
  ASSERT_TRUE(ringbook_->Start());
  ASSERT_TRUE(box_.WaitForJournalLine("Ringbook.exe QV590_InitDevice"));
  PutCallsThroughAndCheck(kUrlBase);
  for (const fs::path& name : FilesIn(app / L"Log")) {
    if (name == kEarlierLog) continue;
    EXPECT_EQ(fs::file_size(app / L"Log" / name), 0u) << "a record written to a full disk: " << name.string();
  }
  fs::remove(disk / "filler.bin");
  fs::remove(disk / "filler-tail.bin");
}

// The call history's folder cannot be written: the calls' fields, log files and pages are as ever.
TEST_F(LoggerFolder, HistoryIsAFile) {
  KeepEarlier(folder_.path() / "url.usb", kUrlBase);
  KeepEarlier(folder_.path() / "ringbook.ini", "");
  KeepEarlier(folder_.path() / "History", "not a folder");
  StartIn(folder_.path());
  PutCallsThroughAndCheck(kUrlBase);
  EXPECT_TRUE(fs::is_regular_file(folder_.path() / "History"));
  EXPECT_EQ(testing::ReadBytes(folder_.path() / "Log" / ringbook_->FieldText(testing::kLogFileField)),
            std::optional<std::string>("Line:02|call:5551002"));
}

TEST_F(LoggerFolder, HistoryIsOnAReadOnlyMount) {
  const fs::path app = FaultRoot() / L"readonly" / L"history";
  ASSERT_TRUE(fs::is_directory(app / L"History"))
      << "tests/fixtures/fault-folders.sh setup has not run in " << FaultRoot();
  fs::remove_all(app / L"Log");
  KeepEarlierAsFound(app / L"History" / L"2001-01.csv");
  KeepEarlier(app / "url.usb", kUrlBase);
  KeepEarlier(app / "ringbook.ini", "[history]\r\nmonths=1\r\n");  // the month file has expired: still kept
  StartIn(app);
  PutCallsThroughAndCheck(kUrlBase);
  EXPECT_EQ(FilesIn(app / L"History"), std::vector<fs::path>{fs::path(L"2001-01.csv")});
  EXPECT_EQ(testing::ReadBytes(app / "Log" / ringbook_->FieldText(testing::kLogFileField)),
            std::optional<std::string>("Line:02|call:5551002"));
}

TEST_F(LoggerFolder, UrlUsbIsAFolder) {
  fs::create_directory(folder_.path() / "url.usb");
  KeepEarlier(folder_.path() / "url.usb" / "inside.txt", "kept");
  StartIn(folder_.path());
  EXPECT_EQ(ringbook_->FieldText(testing::kOpenUrlField), L"");
  TypeUrlBase();
  PutCallsThroughAndCheck("http://typed.test/who");
  EXPECT_TRUE(fs::is_directory(folder_.path() / "url.usb"));
  EXPECT_EQ(testing::ReadBytes(folder_.path() / "Log" / ringbook_->FieldText(testing::kLogFileField)),
            std::optional<std::string>("Line:02|call:5551002"));
}

TEST_F(LoggerFolder, UrlUsbIsLockedByAnotherProgram) {
  const fs::path setting = folder_.path() / "url.usb";
  KeepEarlier(setting, "http://old.test/base");
  testing::UniqueHandle lock(CreateFileW(setting.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock);
  StartIn(folder_.path());
  EXPECT_EQ(ringbook_->FieldText(testing::kOpenUrlField), L"") << "a locked setting file cannot be read";
  TypeUrlBase();
  ExpectShownAndCounted(PutTwoCallsThrough(box_, *ringbook_));
  ExpectLaunched(browser_.WaitForLines(2), "http://typed.test/who");
  EXPECT_TRUE(AnswersPromptly(ringbook_->dialog()));
  lock.Reset();
  EXPECT_EQ(testing::ReadBytes(setting), std::optional<std::string>("http://old.test/base"));
}

}  // namespace
}  // namespace qv590::e2e
