// Any bytes as ringbook.ini. Unchanged, the file is written back byte for byte; after the password's
// protected form replaces it, the file reads back in the same encoding with that form and without the
// password, and every other key of the section reads as before.
#include <cstdint>
#include <string>

#include "fuzz/require.h"
#include "logger/settings/ini_text.h"

namespace {

using qv590::logger::IniText;
using qv590::testing::Require;

constexpr const char* kKeys[] = {"broker", "topic", "desk", "username", "publish", "subscribe"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  IniText ini(bytes);
  Require(ini.Bytes() == bytes);
  if (ini.encoding() == IniText::Encoding::Unknown) return 0;
  std::optional<std::wstring> before[std::size(kKeys)];
  for (std::size_t i = 0; i < std::size(kKeys); ++i)
    if (const auto value = ini.Value("mqtt", kKeys[i]); value && value->readable) before[i] = value->text;

  ini.Set("mqtt", "password_protected", L"0a1b2c");
  ini.Remove("mqtt", "password");
  const IniText after(ini.Bytes());
  Require(after.encoding() == ini.encoding());
  const auto stored = after.Value("mqtt", "password_protected");
  Require(stored && stored->readable && stored->text == L"0a1b2c");
  Require(!after.Value("mqtt", "password"));
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    if (!before[i]) continue;
    const auto value = after.Value("mqtt", kKeys[i]);
    Require(value && value->readable && value->text == *before[i]);
  }
  return 0;
}
