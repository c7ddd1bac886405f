// The call history's figures: 100,000 calls over 12 month files loaded, one search keystroke over all of them,
// and the memory the loaded history holds, each beside its target; beside a floor that only reads the files'
// bytes.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "logger/history/history_list.h"
#include "logger/history/history_months.h"
#include "logger/history/history_store.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/logger/history/directory_history_folder.h"

namespace {

std::size_t liveBytes = 0;  // live heap bytes, counted by the global allocation functions below

}  // namespace

// Counts the usable size malloc gives, which can exceed the size asked for, so that delete can ask
// for the same figure and subtract exactly what was added. A request for 0 bytes becomes 1 because
// malloc(0) may return null, which would be taken for a failure here.
void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  liveBytes += malloc_usable_size(block);
  return block;
}
// The size has to be read before free, while the block still belongs to the program.
void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  liveBytes -= malloc_usable_size(block);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

using namespace qv590::history;
using Clock = std::chrono::steady_clock;
constexpr int kCalls = 100000;
constexpr int kMonths = 12;
constexpr int kRuns = 7;

// Eleven entries, two of them empty: 11 shares no factor with the 10, 4 and 3 that pick outcome,
// line and desk, so names mix with all of these.
constexpr const char* kNames[] = {
    "Ann Smith",   "Bob Jones", "Zoë Kraus", "Élodie Martin",    "Łukasz Nowak", "Priya Patel", "Chen Wei",
    "Olu Adeyemi", "",          "",          "Mary-Jane O'Neill"};
constexpr const char* kDesks[] = {"front-desk", "back-office", "hall"};

// Runs the work kRuns times and returns the middle time: of 7 sorted times the one at index 3, so
// a single slow run does not move the figure. Work that accumulates a result must reset it itself.
template <typename Work>
double MedianMs(Work work) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// 100,000 calls from 2026-01 to 2026-12 on three desks: six in ten answered with a talk time, three missed (a third
// of them marked done), one without caller ID; each with the address its page opened at.
void WriteFiles(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  // Integer division: 8,333 calls a month, 99,996 in all.
  const int perMonth = kCalls / kMonths;
  for (int month = 1; month <= kMonths; ++month) {
    std::string bytes = MonthFileStart();
    for (int i = 0; i < perMonth; ++i) {
      const int n = (month - 1) * perMonth + i;
      HistoryRow row;
      // Spreads a month's calls evenly 279 s apart. The last, i = 8332, falls at second 2,324,628,
      // which is day 27 at 21:43:48, so the dates are valid in February too.
      const int secondOfMonth = i * (27 * 86400 / perMonth);
      row.time = {2026,
                  month,
                  1 + secondOfMonth / 86400,
                  secondOfMonth / 3600 % 24,
                  secondOfMonth / 60 % 60,
                  secondOfMonth % 60};
      row.desk = kDesks[n % 3];
      row.line = 1 + n % 4;
      std::string calldate;
      // The running number n keeps ids distinct; the rows of one call share its id.
      row.id =
          row.desk + "-" + std::to_string(TimeKey(row.time)) + "-" + std::to_string(row.line) + "-" + std::to_string(n);
      if (n % 10 != 9) {
        // Adding 1,000,000 and dropping the leading 1 keeps six digits with their zeros: n = 5
        // gives 35, then "000035" and the number "+44 20 7900 0035". n * 7 stays below 1,000,000,
        // so no number repeats.
        std::string digits = std::to_string(1000000 + n * 7 % 1000000).substr(1);
        row.number = "+44 20 79" + digits.substr(0, 2) + " " + digits.substr(2);
        row.name = kNames[n % std::size(kNames)];
        row.page = "http://crm.example/call?tel=%2B442079" + digits + "&line=" + std::to_string(row.line) +
                   "&calldate=" + std::to_string(TimeKey(row.time));
      }
      row.event = HistoryEvent::Call;
      bytes += FormatHistoryRow(row);
      // The same row object is reused for the later events, and only the Call row carries the
      // page.
      row.page.clear();
      if (n % 10 < 6) {
        row.event = HistoryEvent::Answered;
        bytes += FormatHistoryRow(row);
        row.event = HistoryEvent::Ended;
        row.talkSeconds = n % 600;
        bytes += FormatHistoryRow(row);
      } else {
        row.event = HistoryEvent::Missed;
        bytes += FormatHistoryRow(row);
        // n % 3 also picked the desk, so the calls marked done are all front-desk's, and always
        // done by back-office.
        if (n % 3 == 0) {
          row.event = HistoryEvent::Done;
          row.by = kDesks[(n + 1) % 3];
          bytes += FormatHistoryRow(row);
        }
      }
    }
    HistoryRow any;
    any.time = {2026, month, 1, 0, 0, 0};
    std::ofstream(folder / MonthFileName(any.time), std::ios::binary) << bytes;
  }
}

}  // namespace

int main() {
  qv590::testing::TemporaryFolder temp;
  const std::filesystem::path folder = temp.path() / "History";
  WriteFiles(folder);
  std::size_t fileBytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) fileBytes += entry.file_size();
  // Later than the newest call, which is on 27 December.
  const qv590::logger::LocalTime now{2026, 12, 31, 12, 0, 0};

  std::size_t floorBytes = 0;
  const double floorMs = MedianMs([&] {
    // Reset in each run, so the total printed is that of one pass over the files.
    floorBytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::FILE* file = std::fopen(entry.path().c_str(), "rb");
      if (file == nullptr) continue;
      std::string bytes(entry.file_size(), '\0');
      floorBytes += std::fread(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
  });

  qv590::testing::DirectoryHistoryFolder files(folder);
  std::size_t calls = 0;
  const double loadMs = MedianMs([&] {
    // Built inside the timed work: each run starts from an empty store, and its construction and
    // destruction count too.
    HistoryStore store(files, 24);
    store.Load(now);
    calls = store.Calls().InTimeOrder().size();
  });

  // Only heap blocks still held after loading count; what Load frees again cancels out.
  const std::size_t before = liveBytes;
  HistoryStore store(files, 24);
  store.Load(now);
  HistoryList list(store.Calls());
  const std::size_t heldBytes = liveBytes - before;

  std::size_t found = 0;
  const char* const keystrokes[] = {"7", "79", "794", "7946", "0207946", "a", "an", "ann", "zoë"};
  double worstSearchMs = 0;
  std::printf("History: %zu calls, %zu rows' bytes in %d month files (%.1f MB)\n", calls, fileBytes, kMonths,
              static_cast<double>(fileBytes) / 1e6);
  std::printf(
      "  load all:        %7.1f ms (target <= 300 ms); floor, reading the bytes only: %.1f ms (%zu bytes); "
      "ours/floor %.1f\n",
      loadMs, floorMs, floorBytes, loadMs / floorMs);
  for (const char* query : keystrokes) {
    const double ms = MedianMs([&] {
      list.SetFilter(query, false);
      found = list.Count();
    });
    // The worst of the medians, not the slowest single run.
    worstSearchMs = std::max(worstSearchMs, ms);
    std::printf("  keystroke %-9s %6.2f ms, %zu calls found\n", (std::string("'") + query + "'").c_str(), ms, found);
  }
  const double missedMs = MedianMs([&] {
    list.SetFilter("", true);
    found = list.Count();
  });
  std::printf("  \"Missed, not done\": %.2f ms, %zu calls\n", missedMs, found);
  std::printf("  worst keystroke: %.2f ms (target <= 20 ms)\n", worstSearchMs);
  std::printf("  memory held:     %7.1f MB (target <= 30 MB)\n", static_cast<double>(heldBytes) / (1024.0 * 1024.0));
  return 0;
}
