// Measures the programs under Wine against their floors (floor.exe) and prints one line per figure.
//   perf_driver.exe burst N        N events from the box until the console's list view shows the last
//   perf_driver.exe caller N       caller ID sent by the box until the logger's address reaches the browser
//   perf_driver.exe startup N      process start until the window shows its four rows
//   perf_driver.exe memory         peak working set of each program after a short run with calls
// The browser launcher appends each address to the file named by QV590_BROWSER_LOG (set by perf.sh).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/support/box_process.h"
#include "tests/e2e/support/list_view_reader.h"
#include "tests/e2e/support/program_process.h"
#include "tests/e2e/support/wait.h"
#include "tests/e2e/support/window_search.h"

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
  e2e::WaitUntil([&] { return (window = e2e::WaitForWindow(processId, nullptr, caption, 0ms)) != nullptr; },
                 timeout);
  return window;
}

bool FourRowsShown(HWND list) {
  return list && e2e::ListViewRowCount(list) == 4 && e2e::ListViewCell(list, 3, 0) == L"Line4";
}

std::wstring Bin(const wchar_t* name) { return e2e::BinFolder() + L"\\" + name; }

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
  return e2e::WaitUntil([&] { return BrowserLines() >= count; }, 30s);
}

int Burst(int count) {
  e2e::BoxProcess box;
  if (!box.Running()) return std::puts("box did not start"), 1;
  e2e::ProgramProcess console(Bin(L"QV590Demo.exe"));
  HWND window = WaitForTopWindow(console.Id(), kConsoleCaption, 20s);
  HWND list = window ? FindListViewDeep(window) : nullptr;
  if (!list) return std::puts("console window not found"), 1;

  // Talk times 0 .. count-1 on line index 3: every event changes the same cell, the last shows count-1.
  const std::wstring lastText = count - 1 < 10 ? L"0" + std::to_wstring(count - 1) : std::to_wstring(count - 1);
  const auto start = Clock::now();
  const e2e::BoxReply reply = box.Command("flood 3 187 " + std::to_string(count));
  if (!reply.ok) return std::printf("flood refused: %s\n", reply.message.c_str()), 1;
  const bool shown = e2e::WaitUntil([&] { return e2e::ListViewCell(list, 3, 7) == lastText; }, 300s);
  const auto elapsed = Clock::now() - start;
  std::printf("burst: %d events shown in %.1f ms (%s)\n", count, Ms(elapsed), shown ? "complete" : "INCOMPLETE");
  return shown ? 0 : 1;
}

int Caller(int calls, const std::wstring& folder) {
  e2e::BoxProcess box;
  if (!box.Running()) return std::puts("box did not start"), 1;
  InstallLogger(folder);
  e2e::ProgramProcess logger(folder + L"\\Ringbook.exe", L"", folder);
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

  e2e::ProgramProcess floor(Bin(L"floor.exe"), L"caller \"" + folder + L"\"", folder);
  HWND floorWindow = WaitForTopWindow(floor.Id(), L"QV590 floor caller", 20s);
  if (!floorWindow) return std::puts("floor window not found"), 1;
  std::vector<double> bare;
  for (int i = 0; i < calls; ++i) {
    const size_t before = BrowserLines();
    const auto start = Clock::now();
    PostMessageW(floorWindow, WM_APP, 0, 0);
    if (!WaitForBrowserLines(before + 1)) return std::printf("caller floor: call %d lost\n", i), 1;
    bare.push_back(Ms(Clock::now() - start));
  }
  std::printf("caller: ours median %.1f ms p99 %.1f ms; floor median %.1f ms p99 %.1f ms; ratio %.2f / %.2f\n",
              Percentile(ours, 0.5), Percentile(ours, 0.99), Percentile(bare, 0.5), Percentile(bare, 0.99),
              Percentile(ours, 0.5) / Percentile(bare, 0.5), Percentile(ours, 0.99) / Percentile(bare, 0.99));
  return 0;
}

double StartOnce(const std::wstring& path, const std::wstring& arguments, const wchar_t* caption) {
  const auto start = Clock::now();
  e2e::ProgramProcess program(path, arguments);
  HWND list = nullptr;
  e2e::WaitUntil(
      [&] {
        HWND window = e2e::WaitForWindow(program.Id(), nullptr, caption, 0ms);
        list = window ? FindListViewDeep(window) : nullptr;
        return FourRowsShown(list);
      },
      30s);
  const double ms = Ms(Clock::now() - start);
  program.Terminate();
  program.WaitForExit(10s);
  return list ? ms : -1;
}

int Startup(int runs) {
  e2e::BoxProcess box;
  if (!box.Running()) return std::puts("box did not start"), 1;
  std::vector<double> ours, bare;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(StartOnce(Bin(L"QV590Demo.exe"), L"", kConsoleCaption));
    bare.push_back(StartOnce(Bin(L"floor.exe"), L"window", L"QV590 floor window"));
  }
  const double a = Percentile(ours, 0.5), b = Percentile(bare, 0.5);
  std::printf("startup: ours median %.1f ms; floor median %.1f ms; ratio %.2f\n", a, b, a / b);
  return 0;
}

int Memory(const std::wstring& folder) {
  e2e::BoxProcess box;
  if (!box.Running()) return std::puts("box did not start"), 1;
  InstallLogger(folder);
  e2e::ProgramProcess console(Bin(L"QV590Demo.exe"));
  e2e::ProgramProcess logger(folder + L"\\Ringbook.exe", L"", folder);
  WaitForTopWindow(console.Id(), kConsoleCaption, 20s);
  WaitForTopWindow(logger.Id(), kLoggerCaption, 20s);
  for (int i = 0; i < 20; ++i) {  // a call needs an idle line: each one ends unanswered
    const std::string line = std::to_string(i % 4 + 1);
    box.Command("call " + line + " 5550" + std::to_string(i));
    box.Command("missed " + line);
  }
  Sleep(3000);
  for (const auto* program : {&console, &logger}) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(program->Handle(), &counters, sizeof counters);
    std::printf("memory: %s peak working set %.1f MiB\n", program == &console ? "QV590Demo" : "Ringbook",
                static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0));
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring figure = argc > 1 ? argv[1] : L"";
  const int count = argc > 2 ? _wtoi(argv[2]) : 0;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"qv590-perf-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  if (figure == L"burst") return Burst(count ? count : 10000);
  if (figure == L"caller") return Caller(count ? count : 100, folder);
  if (figure == L"startup") return Startup(count ? count : 10);
  if (figure == L"memory") return Memory(folder);
  std::puts("usage: perf_driver.exe burst|caller|startup|memory [N]");
  return 2;
}
