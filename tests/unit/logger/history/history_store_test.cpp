/*
 * Runs HistoryStore on a real directory inside a temporary folder. Record folds a row into the
 * calls in memory and appends it to the file of the row's month; Load reads the kept months back
 * and deletes the expired ones, while Read only reads. A second store on the same folder plays the
 * next start of the program, so what it shows has come through the files.
 */
#include "logger/history/history_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "logger/history/history_months.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/logger/history/directory_history_folder.h"
#include "tests/unit/logger/history/history_fixtures.h"

namespace qv590::history {
namespace {

using E = HistoryEvent;

class HistoryStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path File(const char* name) const { return temp.path() / "History" / name; }
  // Binary mode keeps the CR LF line ends as they are on disk. A file that does not exist gives an
  // empty string.
  std::string Bytes(const char* name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Creates the folder first, because opening a stream for writing does not. An existing file is
  // replaced.
  void Write(const char* name, const std::string& bytes) const {
    std::filesystem::create_directories(temp.path() / "History");
    std::ofstream(File(name), std::ios::binary) << bytes;
  }

  // Declared before folder, which is built from its path.
  qv590::testing::TemporaryFolder temp;
  qv590::testing::DirectoryHistoryFolder folder{temp.path() / "History"};
  const logger::LocalTime now{2026, 12, 15, 14, 30, 0};
};

TEST_F(HistoryStoreTest, AppendsRowsToTheirMonthsFileAndReadsThemBack) {
  {
    HistoryStore store(folder, 24);
    store.Load(now);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "History"));  // nothing until a row comes
    store.Record(CallRow("front-1", "+44 20 7946 0018", "Ann", 5));
    store.Record(Row(E::Answered, "front-1", 9));
    HistoryRow january = EndedRow("front-1", 75);
    // The file is chosen by the time in the row, not by the time given to Load, which was in
    // December.
    january.time = {2027, 1, 1, 0, 0, 10};  // after midnight of the month's end: the next month's file
    store.Record(january);
    EXPECT_EQ(store.FailedWrites(), 0u);
  }
  const std::string december = Bytes("2026-12.csv");
  EXPECT_EQ(december.substr(0, MonthFileStart().size()), MonthFileStart());
  EXPECT_EQ(december.substr(MonthFileStart().size()),
            FormatHistoryRow(CallRow("front-1", "+44 20 7946 0018", "Ann", 5)) +
                FormatHistoryRow(Row(E::Answered, "front-1", 9)));
  EXPECT_EQ(Bytes("2027-01.csv").substr(0, MonthFileStart().size()), MonthFileStart());

  HistoryStore again(folder, 24);
  // The call and its answer come from December's file and the talk time from January's; the shared
  // id joins them into one call.
  again.Load({2027, 1, 2, 0, 0, 0});
  ASSERT_EQ(again.Calls().InTimeOrder().size(), 1u);
  const HistoryCall& call = again.Calls().Call(0);
  EXPECT_EQ(call.outcome, CallOutcome::Answered);
  EXPECT_EQ(call.talkSeconds, 75);
  EXPECT_EQ(again.Calls().Text(call.name), "Ann");
  EXPECT_EQ(again.Skipped(), 0u);
}

TEST_F(HistoryStoreTest, ACutLastRowIsSkippedCountedAndNeverRewritten) {
  const std::string whole = FormatHistoryRow(CallRow("front-1", "111"));
  const std::string cut = FormatHistoryRow(CallRow("front-2", "222")).substr(0, 50);
  // One good row, one foreign line and one row cut after 50 bytes with no line end.
  const std::string before = MonthFileStart() + whole + "not a row\r\n" + cut;
  Write("2026-12.csv", before);
  HistoryStore store(folder, 24);
  store.Load(now);
  EXPECT_EQ(store.Calls().InTimeOrder().size(), 1u);
  EXPECT_EQ(store.Skipped(), 2u);
  const std::string next = FormatHistoryRow(CallRow("front-3", "333", "", 1));
  store.Record(CallRow("front-3", "333", "", 1));
  // Appended on a line of its own after the cut one, which stays as it was.
  EXPECT_EQ(Bytes("2026-12.csv"), before + "\r\n" + next);
  // The line end that closes the cut row is added once; later rows follow without a blank line
  // between.
  store.Record(Row(E::Missed, "front-3", 2));
  EXPECT_EQ(Bytes("2026-12.csv"), before + "\r\n" + next + FormatHistoryRow(Row(E::Missed, "front-3", 2)));

  HistoryStore again(folder, 24);
  again.Load(now);
  // Closing the cut row is what lets front-3 be read here. Without it the new row would run on
  // from the cut one and both would be lost.
  EXPECT_EQ(again.Calls().InTimeOrder().size(), 2u);
  EXPECT_EQ(again.Skipped(), 2u);
}

TEST_F(HistoryStoreTest, DeletesExpiredMonthsAtStartAndAtTheChangeOfMonth) {
  for (const char* name : {"2024-12.csv", "2025-01.csv", "2026-12.csv", "notes.txt", "2025-1.csv"})
    Write(name, MonthFileStart());
  HistoryStore store(folder, 24);
  // In December 2026 the 24 months reach back to 2025-01, so only 2024-12 goes.
  store.Load(now);
  EXPECT_FALSE(std::filesystem::exists(File("2024-12.csv")));
  EXPECT_TRUE(std::filesystem::exists(File("2025-01.csv")));
  // In January 2027 they reach back to 2025-02, and 2025-01 goes too. The last two files are not
  // named as a four-digit year and a two-digit month, so they are left alone.
  store.Prune({2027, 1, 31, 23, 59, 59});
  EXPECT_FALSE(std::filesystem::exists(File("2025-01.csv")));
  EXPECT_TRUE(std::filesystem::exists(File("2026-12.csv")));
  EXPECT_TRUE(std::filesystem::exists(File("notes.txt")));
  EXPECT_TRUE(std::filesystem::exists(File("2025-1.csv")));
}

TEST_F(HistoryStoreTest, AReaderBesideTheProgramDeletesNothing) {
  Write("2024-12.csv", MonthFileStart() + FormatHistoryRow(CallRow("front-1", "1")));
  Write("2026-12.csv", MonthFileStart() + FormatHistoryRow(CallRow("front-2", "2")));
  HistoryStore store(folder, 24);
  // Read applies the same limit of months as Load but leaves the expired file on disk.
  store.Read(now);
  EXPECT_TRUE(std::filesystem::exists(File("2024-12.csv")));
  ASSERT_EQ(store.Calls().InTimeOrder().size(), 1u);  // the expired month is not read
  EXPECT_EQ(store.Calls().Text(store.Calls().Call(0).number), "2");
  EXPECT_EQ(folder.appends, 0);
}

TEST(HistoryStore, AFolderThatCannotBeWrittenStillShowsTheCall) {
  NullHistoryFolder none;
  HistoryStore store(none, 24);
  store.Load({2026, 12, 15, 0, 0, 0});
  // The row is folded although its write fails; the failure shows only in the count.
  const CallHistory::Change change = store.Record(CallRow("front-1", "1"));
  EXPECT_TRUE(change.added);
  EXPECT_EQ(store.FailedWrites(), 1u);
  EXPECT_EQ(store.Calls().InTimeOrder().size(), 1u);
}

}  // namespace
}  // namespace qv590::history
