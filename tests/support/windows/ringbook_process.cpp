#include "tests/support/windows/ringbook_process.h"

#include <atomic>

#include "tests/support/windows/wait.h"

namespace qv590::testing {
namespace {

struct WindowSearch {
  DWORD processId;
  HWND found;
  HWND except;
};

BOOL CALLBACK FindProcessDialog(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<WindowSearch*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t caption[64] = {};
  GetWindowTextW(window, caption, 64);
  const bool anyProcess = search->processId == 0;
  if ((!anyProcess && owner != search->processId) || std::wstring_view(caption) != kDialogCaption) return TRUE;
  search->found = window;
  return FALSE;
}

BOOL CALLBACK FindOtherVisibleWindow(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<WindowSearch*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || window == search->except || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

RingbookProcess::RingbookProcess(std::filesystem::path folder) : folder_(std::move(folder)) {
  for (const wchar_t* name : {L"Ringbook.exe", L"QV590Device.dll"})
    std::filesystem::copy_file(testing::BinFolder() / name, folder_ / name,
                               std::filesystem::copy_options::overwrite_existing);
}

RingbookProcess::~RingbookProcess() { Kill(); }

bool RingbookProcess::Start() { return Start(L""); }

bool RingbookProcess::Start(const std::wstring& arguments) {
  process_ = ProgramProcess((folder_ / L"Ringbook.exe").wstring(), arguments, folder_.wstring());
  return process_.Started() && FindDialog(process_.Id()) && WaitUntilReady();
}

bool RingbookProcess::StartFromLinux() {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  const auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char loader[1024] = {};
  char port[16] = {};
  if (toUnix == nullptr || GetEnvironmentVariableA("QV590_WINE", loader, sizeof(loader)) == 0) return false;
  GetEnvironmentVariableA("QV590_BOX_PORT", port, sizeof(port));
  char* program = toUnix((folder_ / L"Ringbook.exe").c_str());
  if (program == nullptr) return false;
  // A program that is not a Windows one (env) is run by Wine as a Linux program; it passes on the box's port,
  // which this process set for Windows programs only.
  const std::string command =
      std::string("Z:\\usr\\bin\\env QV590_BOX_PORT=") + port + " \"" + loader + "\" \"" + program + "\"";
  HeapFree(GetProcessHeap(), 0, program);
  std::wstring commandLine(command.begin(), command.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION launcher{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &launcher))
    return false;
  CloseHandle(launcher.hProcess);
  CloseHandle(launcher.hThread);
  if (!FindDialog(0)) return false;
  DWORD processId = 0;
  const DWORD threadId = GetWindowThreadProcessId(dialog_, &processId);
  process_ = ProgramProcess::Open(processId, threadId);
  return process_.Started() && WaitUntilReady();
}

bool RingbookProcess::FindDialog(DWORD processId) {
  return WaitUntil([this, processId] {
    WindowSearch search{processId, nullptr, nullptr};
    EnumWindows(&FindProcessDialog, reinterpret_cast<LPARAM>(&search));
    dialog_ = search.found;
    return dialog_ != nullptr && field(kOpenUrlField) != nullptr;
  });
}

bool RingbookProcess::WaitUntilReady() {
  // The fields exist before the dialog's start-up has run. The dialog's loop then shows the window the
  // first time it runs out of messages, which would undo an early hide: wait for that moment too.
  return WaitUntil([this] { return WaitForInputIdle(process_.Handle(), 0) == 0; }) && Sync();
}

void RingbookProcess::Kill() { process_.Terminate(99); }

bool RingbookProcess::EndSession() {
  SendMessageTimeoutW(dialog_, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
  return process_.WaitForExit(std::chrono::seconds(10)).has_value();
}

bool RingbookProcess::HasExited() const { return process_.WaitForExit(std::chrono::milliseconds(0)).has_value(); }

DWORD RingbookProcess::ExitCode() const {
  DWORD code = 0;
  GetExitCodeProcess(process_.Handle(), &code);
  return code;
}

std::wstring RingbookProcess::FieldText(int id) const {
  // Another program's edit text comes only through WM_GETTEXT, which the system copies across.
  wchar_t text[1024] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutW(field(id), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &length);
  return std::wstring(text, length);
}

bool RingbookProcess::OtherWindowVisible() const {
  WindowSearch search{process_.Id(), nullptr, dialog_};
  EnumWindows(&FindOtherVisibleWindow, reinterpret_cast<LPARAM>(&search));
  return search.found != nullptr;
}

bool RingbookProcess::Type(int id, std::wstring_view text) const {
  for (wchar_t c : text) PostMessageW(field(id), WM_CHAR, c, 1);
  return Sync();
}

bool RingbookProcess::SetFieldText(int id, std::wstring_view text) const {
  const std::wstring whole(text);
  SendMessageTimeoutW(field(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(whole.c_str()), SMTO_ABORTIFHUNG, 5000,
                      nullptr);
  return Sync();
}

bool RingbookProcess::PressKey(int id, WORD virtualKey) const {
  // Posted, so they pass through the dialog's own message loop like real key strokes.
  const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  PostMessageW(field(id), WM_KEYDOWN, virtualKey, static_cast<LPARAM>(1 | (scan << 16)));
  PostMessageW(field(id), WM_KEYUP, virtualKey, static_cast<LPARAM>(1 | (scan << 16) | (3u << 30)));
  return Sync();
}

LRESULT RingbookProcess::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(dialog_, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
  return static_cast<LRESULT>(result);
}

bool RingbookProcess::Sync() const {
  // A thread takes its posted messages in order, but handles sent ones first, so a sent message proves
  // nothing. Instead a harmless marker is posted last - a new text limit for the read-only caller field,
  // far above anything shown - and read back: once it is there, everything posted before it was handled.
  static std::atomic<int> serial{0};
  const WPARAM marker = 100000 + static_cast<WPARAM>(serial++);
  PostMessageW(field(kCallerIdField), EM_LIMITTEXT, marker, 0);
  return WaitUntil([&] {
    DWORD_PTR limit = 0;
    SendMessageTimeoutW(field(kCallerIdField), EM_GETLIMITTEXT, 0, 0, SMTO_ABORTIFHUNG, 5000, &limit);
    return limit == marker;
  });
}

}  // namespace qv590::testing
