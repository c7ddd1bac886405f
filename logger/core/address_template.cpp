/*
 * Fills an address template with a call's values and yields the result only if it is a web
 * address. IsAddressTemplate decides whether the typed text is a template at all; TemplateAddress
 * walks the text once, copying plain characters and putting encoded values in place of
 * placeholders. Both use the same lookup, so they agree on which braces count.
 */
#include "logger/core/address_template.h"

#include "logger/core/percent_encoding.h"

namespace qv590::logger {
namespace {

struct Placeholder {
  std::wstring_view name;
  std::string CallValues::*value;
};

constexpr Placeholder kPlaceholders[] = {
    {L"number", &CallValues::number}, {L"number_e164", &CallValues::numberE164}, {L"name", &CallValues::name},
    {L"line", &CallValues::line},     {L"calldate", &CallValues::calldate},      {L"desk", &CallValues::desk},
    {L"id", &CallValues::id},
};

const Placeholder* Known(std::wstring_view name) {
  for (const Placeholder& placeholder : kPlaceholders)
    if (placeholder.name == name) return &placeholder;
  return nullptr;
}

// The placeholder whose '{' is at text[at], or null.
const Placeholder* PlaceholderAt(std::wstring_view text, std::size_t at, std::size_t& end) {
  // Stopping at either brace keeps a stray one from hiding a placeholder: in "{a{name}" the first
  // '{' fails at the second, which then matches on its own.
  end = text.find_first_of(L"{}", at + 1);
  if (end == std::wstring_view::npos || text[end] != L'}') return nullptr;
  return Known(text.substr(at + 1, end - at - 1));
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const wchar_t c = text[i] >= L'A' && text[i] <= L'Z' ? static_cast<wchar_t>(text[i] - L'A' + L'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsAddressTemplate(std::wstring_view text) {
  for (std::size_t at = text.find(L'{'), end = 0; at != std::wstring_view::npos; at = text.find(L'{', at + 1))
    if (PlaceholderAt(text, at, end) != nullptr) return true;
  return false;
}

std::optional<std::wstring> TemplateAddress(std::wstring_view text, const CallValues& values) {
  std::wstring address;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = 0;
    const Placeholder* placeholder = text[at] == L'{' ? PlaceholderAt(text, at, end) : nullptr;
    if (placeholder == nullptr) {
      address += text[at++];
      continue;
    }
    // The scan resumes after the template's closing brace, so an inserted value is never itself
    // searched for placeholders.
    const std::string encoded = PercentEncode(values.*placeholder->value);
    address.append(encoded.begin(), encoded.end());
    at = end + 1;
  }
  // Tested on the finished text. A value cannot supply the scheme, since its ':' arrives as %3A.
  if (!StartsWithNoCase(address, L"http:") && !StartsWithNoCase(address, L"https:")) return std::nullopt;
  return address;
}

}  // namespace qv590::logger
