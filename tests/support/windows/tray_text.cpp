/*
 * Collects the texts of tooltip windows, whichever process owns them. Each tooltip is asked for
 * its tools one by one and then for its title; the control answers into a RemoteBuffer in its own
 * process, from where the text is copied back. Nothing is kept between calls, so waiting for a
 * text means repeating the whole collection.
 */
#include "tests/support/windows/tray_text.h"

#include <commctrl.h>

#include <algorithm>

#include "tests/support/windows/remote_buffer.h"
#include "tests/support/windows/wait.h"

namespace qv590::testing {
namespace {

constexpr std::size_t kTextCapacity = 1024;  // characters

// Visibility is not tested, so hidden tooltips are collected too.
BOOL CALLBACK CollectTooltip(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  if (std::wstring_view(name) == TOOLTIPS_CLASSW) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  return TRUE;
}

// The system does not translate pointers in these control messages, so lParam must be an address
// in the tooltip's process. True means only that the message was answered within 5 seconds; the
// control's own result is dropped.
bool Ask(HWND tooltip, UINT message, WPARAM wParam, const RemoteBuffer& remote) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(tooltip, message, wParam, reinterpret_cast<LPARAM>(remote.Address()), SMTO_ABORTIFHUNG,
                             5000, &ignored) != 0;
}

// The text behind a pointer of the tooltip's process (the buffer given, or the tool's own text).
std::wstring RemoteText(const RemoteBuffer& remote, const wchar_t* address) {
  // A value below 65536 is a string resource id, not an address to read from.
  if (address == nullptr || IS_INTRESOURCE(address)) return {};
  std::vector<wchar_t> text(kTextCapacity, L'\0');
  // Read what can be read: the text may end near the end of its page.
  for (std::size_t size = text.size(); size > 0; size /= 2)
    if (remote.ReadAt(address, text.data(), size * sizeof(wchar_t))) break;
  // Ends the text even if all 1024 characters were filled, so at most 1023 are kept.
  text.back() = L'\0';
  return std::wstring(text.data());
}

void ReadTooltip(HWND tooltip, std::vector<std::wstring>& texts) {
  const auto tools = static_cast<int>(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0));
  for (int i = 0; i < tools; ++i) {
    RemoteBuffer remote(tooltip, sizeof(TTTOOLINFOW) + kTextCapacity * sizeof(wchar_t));
    if (!remote.Ready()) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = reinterpret_cast<LPWSTR>(remote.Address(sizeof tool));
    const wchar_t empty = L'\0';
    // The structure is read back because the control may have changed lpszText to point elsewhere
    // than at the buffer.
    if (!remote.Write(0, &tool, sizeof tool) || !remote.Write(sizeof tool, &empty, sizeof empty) ||
        !Ask(tooltip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), remote) || !remote.Read(0, &tool, sizeof tool))
      continue;
    texts.push_back(RemoteText(remote, tool.lpszText));
  }
  // A balloon's title.
  RemoteBuffer remote(tooltip, sizeof(TTGETTITLE) + kTextCapacity * sizeof(wchar_t));
  if (!remote.Ready()) return;
  TTGETTITLE title{};
  title.dwSize = sizeof title;
  title.cch = static_cast<UINT>(kTextCapacity);
  title.pszTitle = reinterpret_cast<WCHAR*>(remote.Address(sizeof title));
  const wchar_t empty = L'\0';
  if (remote.Write(0, &title, sizeof title) && remote.Write(sizeof title, &empty, sizeof empty) &&
      Ask(tooltip, TTM_GETTITLE, 0, remote)) {
    // title was not read back: pszTitle still holds the remote address set above, where the
    // control put its text.
    const std::wstring text = RemoteText(remote, title.pszTitle);
    if (!text.empty()) texts.push_back(text);
  }
}

}  // namespace

std::vector<std::wstring> TooltipTexts() {
  std::vector<HWND> tooltips;
  EnumWindows(CollectTooltip, reinterpret_cast<LPARAM>(&tooltips));
  std::vector<std::wstring> texts;
  for (const HWND tooltip : tooltips) ReadTooltip(tooltip, texts);
  return texts;
}

bool WaitForTooltipText(const std::wstring& text, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        // The timeout is checked between collections only; one that is under way is not cut short.
        const std::vector<std::wstring> texts = TooltipTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
      },
      timeout);
}

}  // namespace qv590::testing
