#include "logger/app/single_instance.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include "base/hex_digits.h"
#include "logger/app/ringbook_dialog.h"

namespace qv590::logger {
namespace {

constexpr DWORD kLongestPath = 32768;  // characters, with the \\?\ form
constexpr wchar_t kMarkPrefix[] = L"Ringbook-";
constexpr wchar_t kSessionPrefix[] = L"Local\\";  // per session: another user's Ringbook is theirs

// The program's folder, upper-cased (file names are compared without case), hashed with 64-bit FNV-1a over
// its UTF-16 units: a kernel object name may not hold the path itself (no '\', at most MAX_PATH characters).
// False when the folder is not known.
bool HashProgramFolder(std::uint64_t& hash) {
  const std::unique_ptr<wchar_t[]> buffer(new wchar_t[kLongestPath]);  // too big for the stack
  wchar_t* const path = buffer.get();
  const DWORD length = GetModuleFileNameW(nullptr, path, kLongestPath);
  if (length == 0 || length >= kLongestPath) return false;
  DWORD folder = length;
  while (folder > 0 && path[folder - 1] != L'\\') --folder;
  if (folder <= 1) return false;
  CharUpperBuffW(path, folder - 1);
  hash = 14695981039346656037ull;
  for (DWORD i = 0; i + 1 < folder; ++i) {
    hash ^= static_cast<std::uint16_t>(path[i]);
    hash *= 1099511628211ull;
  }
  return true;
}

struct Search {
  const wchar_t* mark;
  HWND found;
};

BOOL CALLBACK FindMarked(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  if (GetPropW(window, search->mark) == nullptr) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

SingleInstance::SingleInstance() {
  std::uint64_t hash = 0;
  if (!HashProgramFolder(hash)) return;
  wchar_t* end = std::copy(std::begin(kMarkPrefix), std::end(kMarkPrefix) - 1, mark_);
  for (int shift = 60; shift >= 0; shift -= 4) *end++ = static_cast<wchar_t>(kLowerHexDigits[(hash >> shift) & 0xF]);
  *end = L'\0';
}

SingleInstance::~SingleInstance() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool SingleInstance::Claim() {
  if (mark_[0] == L'\0') return true;
  wchar_t name[64] = {};
  std::copy(std::begin(mark_), std::end(mark_),
            std::copy(std::begin(kSessionPrefix), std::end(kSessionPrefix) - 1, name));
  mutex_ = CreateMutexW(nullptr, FALSE, name);
  return !(mutex_ != nullptr && GetLastError() == ERROR_ALREADY_EXISTS);
}

void SingleInstance::ShowRunning() const {
  // What a double-click on its tray icon does: restored if minimised, shown, brought to the front.
  PostToRunning(WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDBLCLK);
}

void SingleInstance::ShowRunningHistory() const { PostToRunning(WM_SHOW_HISTORY, 0, 0); }

void SingleInstance::PostToRunning(UINT message, WPARAM wParam, LPARAM lParam) const {
  // The running one may be starting (its dialog not yet made): look for a while.
  for (int tries = 0; tries < 100; ++tries) {
    Search search{mark_, nullptr};
    EnumWindows(FindMarked, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      DWORD processId = 0;
      GetWindowThreadProcessId(search.found, &processId);
      // The user started this one, so it may hand the front to the running one.
      AllowSetForegroundWindow(processId);
      PostMessageW(search.found, message, wParam, lParam);
      return;
    }
    Sleep(100);
  }
}

}  // namespace qv590::logger
