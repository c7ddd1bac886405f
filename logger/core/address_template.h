#pragma once
// Screen-pop templates: an "Open URL:" text that holds a placeholder in braces is the whole address, with each
// placeholder replaced by the call's value, instead of the text followed by "?tel=...". A text without one
// keeps the address it has always had (CallAddress).
#include <optional>
#include <string>
#include <string_view>

namespace qv590::logger {

// The values a template may ask for, each UTF-8 (empty when not known).
struct CallValues {
  std::string number;      // {number}: as received
  std::string numberE164;  // {number_e164}: "+442079460018", or empty when it cannot be formed
  std::string name;        // {name}
  std::string line;        // {line}: 1-4
  std::string calldate;    // {calldate}: YYYYMMDDhhmmss
  std::string desk;        // {desk}
  std::string id;          // {id}: as a published call carries it
};

// Whether the text holds at least one known placeholder, and so is a template.
bool IsAddressTemplate(std::wstring_view text);

// The text with each known placeholder replaced by its value percent-encoded as UTF-8 (every byte but
// A-Z a-z 0-9 - . _ ~, so the value stays one value wherever it stands); an unknown placeholder or an unmatched
// brace stays as typed. nullopt unless the result is an http: or https: address: anything else the shell would
// run or open as a file.
std::optional<std::wstring> TemplateAddress(std::wstring_view text, const CallValues& values);

}  // namespace qv590::logger
