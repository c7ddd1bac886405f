#include "logger/core/tray_tip.h"

namespace qv590::logger {
namespace {

constexpr wchar_t kNoBoxLine[] = L"No box";

// Appends "\n" and line, at most room characters in all, never ending on the first half of a surrogate pair.
void AppendLine(std::wstring& text, const std::wstring& line, std::size_t room) {
  if (room <= 1) return;
  std::wstring kept = line.substr(0, room - 1);
  if (!kept.empty() && kept.back() >= 0xD800 && kept.back() <= 0xDBFF) kept.pop_back();
  text += L'\n';
  text += kept;
}

}  // namespace

bool TrayTip::OnDeviceEvent(const DeviceEvent& event) {
  if (event.line < 0 || event.line >= qv590::kLineCount) return false;  // no line of the box
  const bool before = HasBox();
  const unsigned bit = 1u << static_cast<unsigned>(event.line);
  if (event.code == qv590::EVT_USB_ENABLE) enabledLines_ |= bit;
  if (event.code == qv590::EVT_USB_DISABLE) enabledLines_ &= ~bit;
  return HasBox() != before;
}

std::wstring TrayTip::Text() const {
  std::wstring text = title_.substr(0, kMaxTrayTipLength);
  const std::size_t noBoxRoom = HasBox() ? 0 : 1 + std::char_traits<wchar_t>::length(kNoBoxLine);
  const std::size_t left = kMaxTrayTipLength - text.size();
  if (!brokerLine_.empty()) AppendLine(text, brokerLine_, left > noBoxRoom ? left - noBoxRoom : 0);
  if (!HasBox()) AppendLine(text, kNoBoxLine, kMaxTrayTipLength - text.size());
  return text;
}

}  // namespace qv590::logger
