#include "logger/app/password_protection.h"

#include "base/hex_digits.h"
#include "logger/app/win32_api.h"

#include <wincrypt.h>

#include <string_view>

namespace qv590::logger {
namespace {

// Binds the protected form to Ringbook's own use, so no other program's protected data passes for it.
constexpr char kEntropy[] = "Ringbook MQTT broker password";

DATA_BLOB Blob(const void* bytes, std::size_t size) {
  return {static_cast<DWORD>(size), static_cast<BYTE*>(const_cast<void*>(bytes))};
}

std::optional<std::string> FromHex(const std::wstring& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigitValue(hex[i]), low = HexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// The protection functions, loaded from the system folder only when a password is there to protect, so
// Ringbook without a password (most desks, and every desk without MQTT) never loads them.
class Crypt32 {
 public:
  Crypt32() : module_(LoadLibraryExW(L"crypt32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}
  ~Crypt32() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  Crypt32(const Crypt32&) = delete;
  Crypt32& operator=(const Crypt32&) = delete;

  template <typename Function>
  Function* Get(const char* name) const {
    if (module_ == nullptr) return nullptr;
    // Through the generic function pointer type, the one cast the compiler accepts between function types.
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

// CryptProtectData or CryptUnprotectData (the same shape) over bytes, bound to kEntropy, never asking the user.
// The result's copy in the system's buffer is wiped before the buffer is freed.
template <typename Function>
std::optional<std::string> Transform(const char* name, std::string_view bytes) {
  DATA_BLOB in = Blob(bytes.data(), bytes.size());
  DATA_BLOB entropy = Blob(kEntropy, sizeof kEntropy - 1);
  DATA_BLOB out = {};
  const Crypt32 crypt32;
  const auto transform = crypt32.Get<Function>(name);
  if (transform == nullptr || !transform(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return std::nullopt;
  std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return result;
}

}  // namespace

std::optional<std::wstring> ProtectPassword(const std::string& password) {
  const std::optional<std::string> protectedBytes = Transform<decltype(CryptProtectData)>("CryptProtectData", password);
  if (!protectedBytes) return std::nullopt;
  std::wstring hex;
  for (const char byte : *protectedBytes) {
    const auto value = static_cast<unsigned char>(byte);
    hex += static_cast<wchar_t>(kLowerHexDigits[value >> 4]);
    hex += static_cast<wchar_t>(kLowerHexDigits[value & 0x0F]);
  }
  return hex;
}

std::optional<std::string> UnprotectPassword(const std::wstring& stored) {
  const std::optional<std::string> bytes = FromHex(stored);
  if (!bytes) return std::nullopt;
  return Transform<decltype(CryptUnprotectData)>("CryptUnprotectData", *bytes);
}

}  // namespace qv590::logger
