// Measures the programs under Wine against their floors (floor.exe) and prints one line per figure.
//   perf_driver.exe burst N        N events from the box until the console's list view shows the last
//   perf_driver.exe caller N       caller ID sent by the box until the logger's address reaches the browser
//   perf_driver.exe startup N      process start until the window is painted with its content: the console's
//                                  four rows, the logger's dialog with its setting; median of N starts each
//   perf_driver.exe console-startup N   the console's start-up alone, against its floors (quicker)
//   perf_driver.exe urlsave N      N keystrokes into the logger's "Open URL:" field, each until it is saved
//   perf_driver.exe memory         working set and peak working set of each program after a short run
//   perf_driver.exe history N      Ringbook.exe /history started beside 100,000 calls in 12 month files until the
//                                  window "Call history" shows its rows painted, against floor.exe histlist (the
//                                  same files' bytes read, a virtual list view of their rows' count); median of N
//   perf_driver.exe histopen N     Ringbook running beside the same 100,000 calls (its dialog up, the load done),
//                                  the window "Call history" asked for by its tray menu's item "Call history" and
//                                  by a second start "Ringbook.exe /history", until it shows its rows painted;
//                                  its first opening and a later one, against floor.exe histopen (the rows in
//                                  memory, a virtual list view window made and shown, asked by a message or by a
//                                  second floor.exe that posts it); median of N each
//   perf_driver.exe historycall N  a call's caller ID until the log file name shows in field 1003, history off
//                                  (no ringbook.ini) against history on; N calls per setting and round, 3 rounds
// Every figure is printed next to its floor (floor.exe, form_floor.exe), measured in the same run.
// The browser launcher appends each address to the file named by QV590_BROWSER_LOG (set by perf.sh).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "logger/history/history_months.h"
#include "logger/history/history_row.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/control_access.h"
#include "tests/support/windows/list_view_reader.h"
#include "tests/support/windows/program_process.h"
#include "tests/support/windows/ringbook_process.h"
#include "tests/support/windows/wait.h"
#include "tests/support/windows/window_search.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr wchar_t kConsoleCaption[] = L"QV590Demo Version1.0.2.04(20100325)";
constexpr wchar_t kLoggerCaption[] = L"Ringbook Ver1.1";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[index];
}

BOOL CALLBACK FindListViewChild(HWND child, LPARAM found) {
  wchar_t name[32];
  GetClassNameW(child, name, 32);
  if (std::wstring(name) != L"SysListView32") return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

HWND FindListViewDeep(HWND window) {
  HWND found = nullptr;
  EnumChildWindows(window, FindListViewChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND WaitForTopWindow(DWORD processId, const wchar_t* caption, std::chrono::milliseconds timeout) {
  HWND window = nullptr;
  qv590::testing::WaitUntil(
      [&] { return (window = qv590::testing::WaitForWindow(processId, nullptr, caption, 0ms)) != nullptr; }, timeout);
  return window;
}

bool FourRowsShown(HWND list) {
  return list && qv590::testing::ListViewRowCount(list) == 4 && qv590::testing::ListViewCell(list, 3, 0) == L"Line4";
}

std::string WideToAnsi(const std::wstring& text) {
  char bytes[1024];
  const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), bytes, sizeof bytes,
                                       nullptr, nullptr);
  return std::string(bytes, static_cast<size_t>(size > 0 ? size : 0));
}

std::wstring Bin(const wchar_t* name) { return (qv590::testing::BinFolder() / name).wstring(); }

// Ringbook beside its own url.usb in folder, as a user installs it.
void InstallLogger(const std::wstring& folder) {
  CopyFileW(Bin(L"Ringbook.exe").c_str(), (folder + L"\\Ringbook.exe").c_str(), FALSE);
  CopyFileW(Bin(L"QV590Device.dll").c_str(), (folder + L"\\QV590Device.dll").c_str(), FALSE);
  std::ofstream((folder + L"\\url.usb").c_str(), std::ios::binary) << "http://127.0.0.1/screen-pop";
}

size_t BrowserLines() {
  char path[MAX_PATH];
  if (!GetEnvironmentVariableA("QV590_BROWSER_LOG_WIN", path, MAX_PATH)) return 0;
  std::ifstream log(path);
  size_t lines = 0;
  std::string line;
  while (std::getline(log, line)) ++lines;
  return lines;
}

bool WaitForBrowserLines(size_t count) {
  return qv590::testing::WaitUntil([&] { return BrowserLines() >= count; }, 30s);
}

int Burst(int count) {
  qv590::testing::BoxProcess box;
  if (!box.Running()) return std::puts("box did not start"), 1;
  qv590::testing::ProgramProcess console(Bin(L"QV590Demo.exe"));
  HWND window = WaitForTopWindow(console.Id(), kConsoleCaption, 20s);
  HWND list = window ? FindListViewDeep(window) : nullptr;
  if (!list) return std::puts("console window not found"), 1;

  // Talk times 0 .. count-1 on line index 3: every event changes the same cell, the last shows count-1.
  const std::wstring lastText = count - 1 < 10 ? L"0" + std::to_wstring(count - 1) : std::to_wstring(count - 1);
  const auto start = Clock::now();
  const qv590::testing::BoxReply reply = box.Command("flood 3 187 " + std::to_string(count));
  if (!reply.ok) return std::printf("flood refused: %s\n", reply.message.c_str()), 1;
  const bool shown =
      qv590::testing::WaitUntil([&] { return qv590::testing::ListViewCell(list, 3, 7) == lastText; }, 300s);
  const auto elapsed = Clock::now() - start;
  std::printf("burst: %d events shown in %.1f ms (%s)\n", count, Ms(elapsed), shown ? "complete" : "INCOMPLETE");
  return shown ? 0 : 1;
}

int Caller(int calls, const std::wstring& folder) {
  qv590::testing::BoxProcess box;
  if (!box.Running()) return std::puts("box did not start"), 1;
  InstallLogger(folder);
  qv590::testing::ProgramProcess logger(folder + L"\\Ringbook.exe", L"", folder);
  if (!WaitForTopWindow(logger.Id(), kLoggerCaption, 20s)) return std::puts("logger window not found"), 1;
  Sleep(500);

  std::vector<double> ours;
  for (int i = 0; i < calls; ++i) {
    const size_t before = BrowserLines();
    const auto start = Clock::now();
    box.Command("callerid 0 555" + std::to_string(1000 + i));
    box.Command("event 0 9 0");
    if (!WaitForBrowserLines(before + 1)) return std::printf("caller: call %d never reached the browser\n", i), 1;
    ours.push_back(Ms(Clock::now() - start));
  }

  // The floor takes the same caller IDs from the same box and library, with the logger gone.
  logger.Terminate();
  logger.WaitForExit(10s);
  qv590::testing::ProgramProcess floor(Bin(L"floor.exe"), L"caller \"" + folder + L"\"", folder);
  if (!WaitForTopWindow(floor.Id(), L"QV590 floor caller", 20s)) return std::puts("floor window not found"), 1;
  Sleep(500);
  std::vector<double> bare;
  for (int i = 0; i < calls; ++i) {
    const size_t before = BrowserLines();
    const auto start = Clock::now();
    box.Command("callerid 0 555" + std::to_string(1000 + i));
    box.Command("event 0 9 0");
    if (!WaitForBrowserLines(before + 1)) return std::printf("caller floor: call %d lost\n", i), 1;
    bare.push_back(Ms(Clock::now() - start));
  }
  std::printf("caller: ours median %.1f ms p99 %.1f ms; floor median %.1f ms p99 %.1f ms; ratio %.2f / %.2f\n",
              Percentile(ours, 0.5), Percentile(ours, 0.99), Percentile(bare, 0.5), Percentile(bare, 0.99),
              Percentile(ours, 0.5) / Percentile(bare, 0.5), Percentile(ours, 0.99) / Percentile(bare, 0.99));
  return 0;
}

// Nothing left to paint: the window is on screen and its first full paint is done.
bool Painted(HWND window) { return window && IsWindowVisible(window) && !GetUpdateRect(window, nullptr, FALSE); }

struct StartTimes {
  double window = -1;  // start until the top window exists
  double ready = -1;   // start until it is painted with its content
};

// Start to window and to ready (-1 when never). ready() looks at the program's top window.
StartTimes StartOnce(const std::wstring& path, const std::wstring& arguments, const std::wstring& folder,
                     const wchar_t* caption, bool (*ready)(HWND)) {
  const auto start = Clock::now();
  qv590::testing::ProgramProcess program(path, arguments, folder);
  StartTimes times;
  const auto deadline = start + 30s;
  while (times.ready < 0 && Clock::now() < deadline) {
    HWND window = qv590::testing::WaitForWindow(program.Id(), nullptr, caption, 0ms);
    if (window && times.window < 0) times.window = Ms(Clock::now() - start);
    if (window && ready(window)) times.ready = Ms(Clock::now() - start);
    if (times.ready < 0) Sleep(2);
  }
  program.Terminate();
  program.WaitForExit(10s);
  return times;
}

bool ConsoleReady(HWND window) {
  HWND list = FindListViewDeep(window);
  return FourRowsShown(list) && Painted(window) && Painted(list);
}

bool LoggerReady(HWND window) { return Painted(window) && Painted(GetDlgItem(window, 1004)); }

void PrintStartup(const char* name, const std::vector<StartTimes>& ours, const std::vector<StartTimes>& bare) {
  const auto median = [](const std::vector<StartTimes>& runs, double StartTimes::*phase) {
    std::vector<double> values;
    for (const StartTimes& run : runs) values.push_back(run.*phase);
    return Percentile(values, 0.5);
  };
  const auto spread = [](const std::vector<StartTimes>& runs) {  // fastest, first and third quartile
    std::vector<double> values;
    for (const StartTimes& run : runs) values.push_back(run.ready);
    return std::make_tuple(Percentile(values, 0.0), Percentile(values, 0.25), Percentile(values, 0.75));
  };
  const double a = median(ours, &StartTimes::ready), b = median(bare, &StartTimes::ready);
  const auto [oursFastest, oursLow, oursHigh] = spread(ours);
  const auto [bareFastest, bareLow, bareHigh] = spread(bare);
  std::printf(
      "startup %s: ours median %.1f ms; floor median %.1f ms; ratio %.2f (fastest ours %.1f ms, floor %.1f ms, "
      "%.2fx; quartiles ours %.1f-%.1f ms, floor %.1f-%.1f ms; window exists after %.1f ms, floor %.1f ms)\n",
      name, a, b, a / b, oursFastest, bareFastest, oursFastest / bareFastest, oursLow, oursHigh, bareLow, bareHigh,
      median(ours, &StartTimes::window), median(bare, &StartTimes::window));
}

int Startup(int runs, const std::wstring& folder, bool withLogger) {
  qv590::testing::BoxProcess box;
  if (!box.Running()) return std::puts("box did not start"), 1;
  InstallLogger(folder);
  std::vector<StartTimes> console, consoleFloor, formFloor, logger, loggerFloor;
  for (int i = 0; i < runs; ++i) {  // interleaved, so a change of load falls on both alike
    console.push_back(StartOnce(Bin(L"QV590Demo.exe"), L"", L"", kConsoleCaption, ConsoleReady));
    formFloor.push_back(StartOnce(Bin(L"form_floor.exe"), L"", L"", L"QV590 floor form", ConsoleReady));
    consoleFloor.push_back(StartOnce(Bin(L"floor.exe"), L"window", L"", L"QV590 floor window", ConsoleReady));
    if (!withLogger) continue;
    logger.push_back(StartOnce(folder + L"\\Ringbook.exe", L"", folder, kLoggerCaption, LoggerReady));
    loggerFloor.push_back(
        StartOnce(Bin(L"floor.exe"), L"tray \"" + folder + L"\"", folder, L"QV590 floor tray", LoggerReady));
  }
  PrintStartup("console", console, formFloor);              // the same window created the plain way
  PrintStartup("console-listview", console, consoleFloor);  // a window with the list view only
  if (withLogger) PrintStartup("Ringbook", logger, loggerFloor);
  return 0;
}

// One keystroke sent to the field: SendMessage returns once the field and its owner have handled it, the
// owner's save included.
std::vector<double> TypeKeys(HWND edit, int keys) {
  std::vector<double> times;
  for (int i = 0; i < keys; ++i) {
    const auto start = Clock::now();
    SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(L'a' + i % 26), 1);
    times.push_back(Ms(Clock::now() - start));
  }
  return times;
}

std::string FileBytes(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int UrlSave(int keys, const std::wstring& folder) {
  qv590::testing::BoxProcess box;
  if (!box.Running()) return std::puts("box did not start"), 1;
  const std::wstring oursFolder = folder + L"\\ours", floorFolder = folder + L"\\floor";
  CreateDirectoryW(oursFolder.c_str(), nullptr);
  CreateDirectoryW(floorFolder.c_str(), nullptr);
  InstallLogger(oursFolder);
  CopyFileW((oursFolder + L"\\url.usb").c_str(), (floorFolder + L"\\url.usb").c_str(), FALSE);  // same start text
  qv590::testing::ProgramProcess logger(oursFolder + L"\\Ringbook.exe", L"", oursFolder);
  qv590::testing::ProgramProcess floor(Bin(L"floor.exe"), L"edit \"" + floorFolder + L"\"", floorFolder);
  HWND loggerWindow = WaitForTopWindow(logger.Id(), kLoggerCaption, 20s);
  HWND floorWindow = WaitForTopWindow(floor.Id(), L"QV590 floor edit", 20s);
  HWND loggerEdit = loggerWindow ? GetDlgItem(loggerWindow, 1004) : nullptr;
  HWND floorEdit = floorWindow ? GetDlgItem(floorWindow, 1004) : nullptr;
  if (!loggerEdit || !floorEdit) return std::puts("urlsave: a window was not found"), 1;
  TypeKeys(loggerEdit, 3);  // the first writes of each (file creation) are not counted
  TypeKeys(floorEdit, 3);
  std::vector<double> ours, bare;
  for (int round = 0; round < 5; ++round) {  // interleaved, so a change of load falls on both alike
    const auto a = TypeKeys(loggerEdit, keys / 5), b = TypeKeys(floorEdit, keys / 5);
    ours.insert(ours.end(), a.begin(), a.end());
    bare.insert(bare.end(), b.begin(), b.end());
  }
  const std::string field = WideToAnsi(qv590::testing::WindowText(loggerEdit));
  const bool saved = FileBytes(oursFolder + L"\\url.usb") == field;
  std::printf(
      "urlsave: keystroke to saved, ours median %.2f ms p90 %.2f ms; direct write median %.2f ms p90 %.2f "
      "ms; ratio %.2f (%s)\n",
      Percentile(ours, 0.5), Percentile(ours, 0.9), Percentile(bare, 0.5), Percentile(bare, 0.9),
      Percentile(ours, 0.5) / Percentile(bare, 0.5), saved ? "file holds the field" : "FILE DIFFERS");
  return saved ? 0 : 1;
}

struct MemoryUse {
  double workingMiB, peakMiB;
};

MemoryUse MemoryOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(process, &counters, sizeof counters);
  constexpr double kMiB = 1024.0 * 1024.0;
  return {static_cast<double>(counters.WorkingSetSize) / kMiB, static_cast<double>(counters.PeakWorkingSetSize) / kMiB};
}

// Wine reports no private bytes of another process; perf.sh reads them from the host instead.
void PrintMemory(const char* name, const MemoryUse& ours, const MemoryUse& bare) {
  std::printf(
      "memory %s: working set ours %.2f MiB, floor %.2f MiB, ratio %.2f; peak ours %.2f MiB, floor %.2f "
      "MiB, ratio %.2f\n",
      name, ours.workingMiB, bare.workingMiB, ours.workingMiB / bare.workingMiB, ours.peakMiB, bare.peakMiB,
      ours.peakMiB / bare.peakMiB);
}

int Memory(const std::wstring& folder) {
  qv590::testing::BoxProcess box;
  if (!box.Running()) return std::puts("box did not start"), 1;
  InstallLogger(folder);
  qv590::testing::ProgramProcess console(Bin(L"QV590Demo.exe"));
  qv590::testing::ProgramProcess logger(folder + L"\\Ringbook.exe", L"", folder);
  qv590::testing::ProgramProcess consoleFloor(Bin(L"floor.exe"), L"window");
  qv590::testing::ProgramProcess loggerFloor(Bin(L"floor.exe"), L"tray \"" + folder + L"\"", folder);
  WaitForTopWindow(console.Id(), kConsoleCaption, 20s);
  WaitForTopWindow(logger.Id(), kLoggerCaption, 20s);
  WaitForTopWindow(consoleFloor.Id(), L"QV590 floor window", 20s);
  WaitForTopWindow(loggerFloor.Id(), L"QV590 floor tray", 20s);
  for (int i = 0; i < 20; ++i) {  // a call needs an idle line: each one ends unanswered
    const std::string line = std::to_string(i % 4 + 1);
    box.Command("call " + line + " 5550" + std::to_string(i));
    box.Command("missed " + line);
  }
  Sleep(3000);
  PrintMemory("QV590Demo", MemoryOf(console.Handle()), MemoryOf(consoleFloor.Handle()));
  PrintMemory("Ringbook", MemoryOf(logger.Handle()), MemoryOf(loggerFloor.Handle()));
  return 0;
}

// The call history's files: 100,000 calls (8,333 a month) over the 12 months up to this one, on three desks; six
// in ten answered with a talk time, three missed (a third of those done), one without caller ID; each call row
// with its page's address. Returns the rows written.
struct HistoryFiles {
  int calls = 0;
  int rows = 0;
};

HistoryFiles WriteHistoryFiles(const std::wstring& folder) {
  using namespace qv590::history;
  constexpr int kMonths = 12, kPerMonth = 100000 / kMonths;
  constexpr const char* kNames[] = {
      "Ann Smith", "Bob Jones", "Zo\xC3\xAB Kraus", "Martin Dubois", "Priya Patel", "Olu Adeyemi",
      "",          "",          "Mary-Jane O'Neill"};
  constexpr const char* kDesks[] = {"front-desk", "back-office", "hall"};
  const std::wstring history = folder + L"\\History";
  CreateDirectoryW(history.c_str(), nullptr);
  SYSTEMTIME today;
  GetLocalTime(&today);
  HistoryFiles files;
  for (int m = 0; m < kMonths; ++m) {
    const int number = MonthNumber(today.wYear, today.wMonth) - (kMonths - 1) + m;
    const int year = number / 12, month = number % 12 + 1;
    std::string bytes = MonthFileStart();
    for (int i = 0; i < kPerMonth; ++i) {
      const int n = m * kPerMonth + i;
      HistoryRow row;
      const int second = i * (27 * 86400 / kPerMonth);
      row.time = {year, month, 1 + second / 86400, second / 3600 % 24, second / 60 % 60, second % 60};
      row.desk = kDesks[n % 3];
      row.line = 1 + n % 4;
      row.id =
          row.desk + "-" + std::to_string(TimeKey(row.time)) + "-" + std::to_string(row.line) + "-" + std::to_string(n);
      if (n % 10 != 9) {
        const std::string digits = std::to_string(1000000 + n * 7 % 1000000).substr(1);
        row.number = "+44 20 79" + digits.substr(0, 2) + " " + digits.substr(2);
        row.name = kNames[n % std::size(kNames)];
        row.page = "http://crm.example/call?tel=%2B442079" + digits + "&line=" + std::to_string(row.line);
      }
      bytes += FormatHistoryRow(row);
      row.page.clear();
      int rows = 1;
      if (n % 10 < 6) {
        row.event = HistoryEvent::Answered;
        bytes += FormatHistoryRow(row);
        row.event = HistoryEvent::Ended;
        row.talkSeconds = n % 600;
        bytes += FormatHistoryRow(row);
        rows += 2;
      } else {
        row.event = HistoryEvent::Missed;
        bytes += FormatHistoryRow(row);
        ++rows;
        if (n % 3 == 0) {
          row.event = HistoryEvent::Done;
          row.by = kDesks[(n + 1) % 3];
          bytes += FormatHistoryRow(row);
          ++rows;
        }
      }
      files.rows += rows;
      ++files.calls;
    }
    const std::string name = MonthFileName({year, month, 1, 0, 0, 0});
    std::ofstream((history + L"\\" + std::wstring(name.begin(), name.end())).c_str(), std::ios::binary) << bytes;
  }
  return files;
}

struct ListShown {
  double window = -1;  // start until the top window exists
  double count = -1;   // until its list view reports all its rows
  double ready = -1;   // until the window and the list are painted and the first row's first cell reads
};

// Start until a top window captioned caption shows a painted list of rows rows whose first cell reads.
ListShown ShowListOnce(const std::wstring& path, const std::wstring& arguments, const std::wstring& folder,
                       const wchar_t* caption, int rows) {
  const auto start = Clock::now();
  qv590::testing::ProgramProcess program(path, arguments, folder);
  ListShown times;
  const auto deadline = start + 20s;
  while (times.ready < 0 && Clock::now() < deadline) {
    HWND window = qv590::testing::WaitForWindow(program.Id(), nullptr, caption, 0ms);
    HWND list = window ? FindListViewDeep(window) : nullptr;
    if (window && times.window < 0) times.window = Ms(Clock::now() - start);
    if (list && IsWindowVisible(window) && qv590::testing::ListViewRowCount(list) == rows) {
      if (times.count < 0) times.count = Ms(Clock::now() - start);
      if (Painted(window) && Painted(list) && (rows == 0 || !qv590::testing::ListViewCell(list, 0, 0).empty()))
        times.ready = Ms(Clock::now() - start);
    }
    if (times.ready < 0) Sleep(2);
    if (times.ready < 0 && Clock::now() >= deadline)
      std::printf("history: %ls: window %p, list %p, %d rows of %d\n", caption, static_cast<void*>(window),
                  static_cast<void*>(list), list ? qv590::testing::ListViewRowCount(list) : -1, rows);
  }
  program.Terminate();
  program.WaitForExit(10s);
  return times;
}

// From start on, until the visible top window captioned caption of process processId shows a painted list of
// rows rows whose first cell reads; times from start, ready -1 when not within timeout.
ListShown WaitListShown(DWORD processId, const wchar_t* caption, int rows, Clock::time_point start,
                        std::chrono::milliseconds timeout) {
  ListShown times;
  const auto deadline = Clock::now() + timeout;
  while (times.ready < 0 && Clock::now() < deadline) {
    HWND window = qv590::testing::WaitForWindow(processId, nullptr, caption, 0ms);
    HWND list = window ? FindListViewDeep(window) : nullptr;
    if (window && times.window < 0) times.window = Ms(Clock::now() - start);
    if (list && IsWindowVisible(window) && qv590::testing::ListViewRowCount(list) == rows) {
      if (times.count < 0) times.count = Ms(Clock::now() - start);
      if (Painted(window) && Painted(list) && (rows == 0 || !qv590::testing::ListViewCell(list, 0, 0).empty()))
        times.ready = Ms(Clock::now() - start);
    }
    if (times.ready < 0) Sleep(1);
  }
  return times;
}

void PrintShown(const char* name, const std::vector<ListShown>& runs, const std::vector<ListShown>& floor) {
  const auto values = [](const std::vector<ListShown>& all, double ListShown::*phase) {
    std::vector<double> times;
    for (const ListShown& run : all) times.push_back(run.*phase);
    return times;
  };
  const auto median = [&](const std::vector<ListShown>& all, double ListShown::*phase) {
    return Percentile(values(all, phase), 0.5);
  };
  const double a = median(runs, &ListShown::ready);
  if (floor.empty()) {
    std::printf("history %s: ours median %.1f ms (window %.1f ms, rows counted %.1f ms)\n", name, a,
                median(runs, &ListShown::window), median(runs, &ListShown::count));
    return;
  }
  const double b = median(floor, &ListShown::ready);
  std::printf(
      "history %s: ours median %.1f ms; floor median %.1f ms; ratio %.2f (ours: window %.1f ms, rows counted %.1f "
      "ms, fastest %.1f ms, slowest %.1f ms; floor: window %.1f ms, rows counted %.1f ms)\n",
      name, a, b, a / b, median(runs, &ListShown::window), median(runs, &ListShown::count),
      Percentile(values(runs, &ListShown::ready), 0.0), Percentile(values(runs, &ListShown::ready), 1.0),
      median(floor, &ListShown::window), median(floor, &ListShown::count));
}

int HistoryWindowShown(int runs, const std::wstring& folder) {
  qv590::testing::BoxProcess box;
  if (!box.Running()) return std::puts("box did not start"), 1;
  const std::wstring full = folder + L"\\full", empty = folder + L"\\empty";
  CreateDirectoryW(full.c_str(), nullptr);
  CreateDirectoryW(empty.c_str(), nullptr);
  InstallLogger(full);
  InstallLogger(empty);
  std::ofstream((full + L"\\ringbook.ini").c_str(), std::ios::binary) << "";
  std::ofstream((empty + L"\\ringbook.ini").c_str(), std::ios::binary) << "";
  const HistoryFiles files = WriteHistoryFiles(full);
  std::printf("history: %d calls, %d rows in 12 month files\n", files.calls, files.rows);
  std::vector<ListShown> ours, bare, none;
  for (int i = 0; i < runs; ++i) {  // interleaved, so a change of load falls on all alike
    ours.push_back(ShowListOnce(full + L"\\Ringbook.exe", L"/history", full, L"Call history", files.calls));
    bare.push_back(
        ShowListOnce(Bin(L"floor.exe"), L"histlist \"" + full + L"\"", full, L"QV590 floor histlist", files.rows));
    none.push_back(ShowListOnce(empty + L"\\Ringbook.exe", L"/history", empty, L"Call history", 0));
  }
  for (const auto* all : {&ours, &bare, &none})
    for (const ListShown& run : *all)
      if (run.ready < 0) return std::puts("history: a window never showed its rows"), 1;
  PrintShown("window", ours, bare);
  PrintShown("window, no calls", none, {});
  return 0;
}

constexpr UINT kShowHistoryMessage = WM_APP + 120;  // what a second start posts to the running Ringbook
constexpr UINT kTrayNotify = WM_APP + 105;          // the tray icon's callback message
constexpr UINT kFloorOpenList = WM_APP + 3, kFloorHideList = WM_APP + 4;

enum class OpenWay { TrayMenu, SecondStart };

// The tray icon's menu, as a right-click opens it; then its first item ("Call history") chosen by the keyboard.
// Returns the time the choice was made (the request), or nothing when the menu never came.
std::optional<Clock::time_point> ChooseFromTrayMenu(DWORD processId, HWND dialog) {
  PostMessageW(dialog, kTrayNotify, 0, WM_RBUTTONUP);
  HWND menu = nullptr;
  qv590::testing::WaitUntil(
      [&] { return (menu = qv590::testing::WaitForWindow(processId, L"#32768", nullptr, 0ms)) != nullptr; }, 5s);
  if (menu == nullptr) return std::nullopt;
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYUP, VK_DOWN, 0xC0000001);
  Sleep(100);  // the item highlighted
  const auto start = Clock::now();
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(menu, WM_KEYUP, VK_RETURN, 0xC0000001);
  return start;
}

struct OpenTimes {
  ListShown first;  // the first opening after the start: the window is made
  ListShown again;  // closed and opened again
};

// A Ringbook started beside the calls in folder, its dialog painted and idle; the window opened the given way,
// closed, opened again.
std::optional<OpenTimes> OpenInRunning(const std::wstring& folder, int calls, OpenWay way) {
  qv590::testing::ProgramProcess ringbook(folder + L"\\Ringbook.exe", L"", folder);
  HWND dialog = WaitForTopWindow(ringbook.Id(), kLoggerCaption, 30s);
  if (!dialog || !qv590::testing::WaitUntil([&] { return LoggerReady(dialog); }, 30s)) return std::nullopt;
  Sleep(500);  // started: its load is done before its dialog shows, and it has settled
  OpenTimes times;
  for (ListShown* run : {&times.first, &times.again}) {
    std::optional<Clock::time_point> start;
    qv590::testing::ProgramProcess second;
    if (way == OpenWay::TrayMenu) {
      start = ChooseFromTrayMenu(ringbook.Id(), dialog);
      if (!start) return std::puts("histopen: the tray menu never opened"), std::nullopt;
    } else {
      start = Clock::now();
      second = qv590::testing::ProgramProcess(folder + L"\\Ringbook.exe", L"/history", folder);
    }
    *run = WaitListShown(ringbook.Id(), L"Call history", calls, *start, 20s);
    if (run->ready < 0) return std::nullopt;
    if (second.Started()) second.WaitForExit(10s);
    HWND window = qv590::testing::WaitForWindow(ringbook.Id(), nullptr, L"Call history", 0ms);
    PostMessageW(window, WM_CLOSE, 0, 0);
    qv590::testing::WaitUntil([&] { return !IsWindowVisible(window); }, 10s);
    Sleep(300);
  }
  ringbook.Terminate();
  ringbook.WaitForExit(10s);
  return times;
}

// The floor: floor.exe histopen with the rows in memory, asked to make and show its list window, then again;
// asked by a message (the menu's floor) or by a second process, floor.exe histask, that posts it and ends.
std::optional<OpenTimes> OpenInFloor(const std::wstring& folder, int rows, OpenWay way) {
  qv590::testing::ProgramProcess floor(Bin(L"floor.exe"), L"histopen \"" + folder + L"\"", folder);
  HWND host = nullptr;
  qv590::testing::WaitUntil([&] { return (host = FindWindowW(L"QV590Floor", L"QV590 floor histopen")) != nullptr; },
                            30s);
  if (host == nullptr) return std::nullopt;
  Sleep(500);
  OpenTimes times;
  for (ListShown* run : {&times.first, &times.again}) {
    const auto start = Clock::now();
    qv590::testing::ProgramProcess second;
    if (way == OpenWay::TrayMenu)
      PostMessageW(host, kFloorOpenList, 0, 0);
    else
      second = qv590::testing::ProgramProcess(Bin(L"floor.exe"), L"histask");
    *run = WaitListShown(floor.Id(), L"QV590 floor histopen list", rows, start, 20s);
    if (run->ready < 0) return std::nullopt;
    if (second.Started()) second.WaitForExit(10s);
    PostMessageW(host, kFloorHideList, 0, 0);
    HWND window = FindWindowW(L"QV590Floor", L"QV590 floor histopen list");
    qv590::testing::WaitUntil([&] { return !IsWindowVisible(window); }, 10s);
    Sleep(300);
  }
  floor.Terminate();
  floor.WaitForExit(10s);
  return times;
}

int HistoryOpen(int runs, const std::wstring& folder) {
  qv590::testing::BoxProcess box;
  if (!box.Running()) return std::puts("box did not start"), 1;
  InstallLogger(folder);
  std::ofstream((folder + L"\\ringbook.ini").c_str(), std::ios::binary) << "";
  const HistoryFiles files = WriteHistoryFiles(folder);
  std::printf("histopen: %d calls, %d rows in 12 month files\n", files.calls, files.rows);
  std::vector<ListShown> menuFirst, menuAgain, secondFirst, secondAgain;
  std::vector<ListShown> postFirst, postAgain, askFirst, askAgain;  // the floors of the two ways
  for (int i = 0; i < runs; ++i) {  // interleaved, so a change of load falls on all alike
    const std::optional<OpenTimes> menu = OpenInRunning(folder, files.calls, OpenWay::TrayMenu);
    const std::optional<OpenTimes> post = OpenInFloor(folder, files.rows, OpenWay::TrayMenu);
    const std::optional<OpenTimes> second = OpenInRunning(folder, files.calls, OpenWay::SecondStart);
    const std::optional<OpenTimes> ask = OpenInFloor(folder, files.rows, OpenWay::SecondStart);
    if (!menu || !post || !second || !ask) return std::puts("histopen: a window never showed its rows"), 1;
    menuFirst.push_back(menu->first);
    menuAgain.push_back(menu->again);
    postFirst.push_back(post->first);
    postAgain.push_back(post->again);
    secondFirst.push_back(second->first);
    secondAgain.push_back(second->again);
    askFirst.push_back(ask->first);
    askAgain.push_back(ask->again);
  }
  PrintShown("open, tray menu, first", menuFirst, postFirst);
  PrintShown("open, tray menu, again", menuAgain, postAgain);
  PrintShown("open, second start, first", secondFirst, askFirst);
  PrintShown("open, second start, again", secondAgain, askAgain);
  return 0;
}

// Caller ID to field 1003, history off (no ringbook.ini) and on (an empty one; and beside 100,000 calls), the
// settings taking turns round by round, as scripts/mqtt-timing.sh does.
int HistoryCall(int calls) {
  qv590::testing::BoxProcess box;
  if (!box.Running()) return std::puts("box did not start"), 1;
  struct Setting {
    const char* name;
    bool ini;
    bool full;
    std::vector<double> times;
  };
  std::vector<Setting> settings = {
      {"history off (no ringbook.ini)", false, false, {}},
      {"history on (empty ringbook.ini)", true, false, {}},
      {"history on, 100,000 calls loaded", true, true, {}},
  };
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round)
    for (std::size_t step = 0; step < settings.size(); ++step) {
      Setting& setting = settings[(step + static_cast<std::size_t>(round)) % settings.size()];
      qv590::testing::TemporaryFolder folder;
      if (setting.ini) qv590::testing::WriteBytes(folder.path() / "ringbook.ini", "");
      if (setting.full) WriteHistoryFiles(folder.path().wstring());
      qv590::testing::RingbookProcess ringbook(folder.path());
      if (!ringbook.Start()) return std::printf("historycall: %s did not start\n", setting.name), 1;
      Sleep(1500);
      for (int i = 0; i < calls; ++i) {
        const int line = 1 + i % 4;
        const std::wstring tail = L"(" + std::to_wstring(i) + L")SS.txt";
        const auto start = Clock::now();
        box.Command("call " + std::to_string(line) + " 55500" + std::to_string(i));
        while (!ringbook.FieldText(qv590::testing::kLogFileField).ends_with(tail))
          if (Clock::now() - start > 20s)
            return std::printf("historycall: %s: call %d not shown\n", setting.name, i), 1;
        setting.times.push_back(Ms(Clock::now() - start));
        box.Command("missed " + std::to_string(line));
      }
      ringbook.EndSession();
    }
  const double off = Percentile(settings[0].times, 0.5);
  std::printf("historycall: %d calls per setting in %d rounds\n", calls * kRounds, kRounds);
  for (const Setting& setting : settings)
    std::printf("historycall %s: median %.2f ms p90 %.2f ms; %.2fx off\n", setting.name, Percentile(setting.times, 0.5),
                Percentile(setting.times, 0.9), Percentile(setting.times, 0.5) / off);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::wstring figure = argc > 1 ? argv[1] : L"";
  const int count = argc > 2 ? _wtoi(argv[2]) : 0;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"qv590-perf-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  if (figure == L"burst") return Burst(count ? count : 10000);
  if (figure == L"caller") return Caller(count ? count : 100, folder);
  if (figure == L"startup") return Startup(count ? count : 10, folder, true);
  if (figure == L"console-startup") return Startup(count ? count : 10, folder, false);
  if (figure == L"urlsave") return UrlSave(count ? count : 100, folder);
  if (figure == L"memory") return Memory(folder);
  if (figure == L"history") return HistoryWindowShown(count ? count : 10, folder);
  if (figure == L"histopen") return HistoryOpen(count ? count : 7, folder);
  if (figure == L"historycall") return HistoryCall(count ? count : 30);
  std::puts(
      "usage: perf_driver.exe burst|caller|startup|console-startup|urlsave|memory|history|histopen|historycall [N]");
  return 2;
}
