// Any "Open URL:" text (UTF-16 units) and any call values through the address templates: each known
// placeholder "{name}" is replaced by its value percent-encoded, everything else stays as typed, the text is a
// template exactly when it holds one, and only an http: or https: address comes out.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/require.h"
#include "logger/core/address_template.h"

namespace {

using qv590::logger::CallValues;
using qv590::testing::Require;

struct Known {
  std::wstring_view placeholder;
  std::string CallValues::*value;
};
constexpr Known kKnown[] = {
    {L"{number}", &CallValues::number}, {L"{number_e164}", &CallValues::numberE164}, {L"{name}", &CallValues::name},
    {L"{line}", &CallValues::line},     {L"{calldate}", &CallValues::calldate},      {L"{desk}", &CallValues::desk},
    {L"{id}", &CallValues::id},
};

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::wstring Encoded(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::wstring text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (Unreserved(byte)) {
      text += static_cast<wchar_t>(byte);
    } else {
      text += L'%';
      text += static_cast<wchar_t>(kHex[byte >> 4]);
      text += static_cast<wchar_t>(kHex[byte & 0xF]);
    }
  }
  return text;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view lower) {
  if (text.size() < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const wchar_t c = text[i] >= L'A' && text[i] <= L'Z' ? static_cast<wchar_t>(text[i] + 32) : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  CallValues values;
  for (const Known& known : kKnown) values.*known.value = input.ConsumeRandomLengthString(80);
  std::wstring text;
  while (input.remaining_bytes() >= 2) text += static_cast<wchar_t>(input.ConsumeIntegral<std::uint16_t>());

  // The expected address, placeholder by placeholder from the left.
  std::wstring expected;
  bool anyPlaceholder = false;
  for (std::size_t at = 0; at < text.size();) {
    const Known* found = nullptr;
    for (const Known& known : kKnown)
      if (std::wstring_view(text).substr(at).starts_with(known.placeholder)) found = &known;
    if (found == nullptr) {
      expected += text[at++];
      continue;
    }
    anyPlaceholder = true;
    expected += Encoded(values.*found->value);
    at += found->placeholder.size();
  }

  Require(qv590::logger::IsAddressTemplate(text) == anyPlaceholder);
  const std::optional<std::wstring> address = qv590::logger::TemplateAddress(text, values);
  const bool web = StartsWithNoCase(expected, L"http:") || StartsWithNoCase(expected, L"https:");
  Require(address.has_value() == web);
  if (address) Require(*address == expected);
  return 0;
}
