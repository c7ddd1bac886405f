// The password on its way in: ringbook.ini decoded, its settings read, the clear password replaced by its
// protected form and the file's new bytes made, leaves no freed block holding it, in the file's encoding or as
// UTF-8, for a short password (held inside a string) and a long one.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/wipe.h"
#include "logger/settings/ringbook_settings.h"
#include "tests/support/freed_secret_watch.h"
#include "tests/support/utf16_bytes.h"

namespace qv590::logger {
namespace {

using testing::FreedSecretWatch;

std::optional<std::string> Unseal(const std::wstring& stored) {
  if (stored.rfind(L"sealed:", 0) != 0) return std::nullopt;
  return std::string(stored.begin() + 7, stored.end());
}

TEST(SettingsSecret, ReadingTheFileAndProtectingItsPasswordLeavesItInNoFreedBlock) {
  const struct {
    const char* what;
    std::string password;
    bool utf16;
  } cases[] = {
      {"short, UTF-8", "pw-Q7x!", false},
      {"long, UTF-8", "A-Long-Broker-Password-0123456789-abcdefghij", false},
      {"short, UTF-16", "pw-Q7x!", true},
      {"long, UTF-16", "A-Long-Broker-Password-0123456789-abcdefghij", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text =
        "[phonebook]\r\nfile=a.csv\r\n[mqtt]\r\nbroker=mqtt.lan\r\nusername=desk\r\npassword=" + c.password +
        "\r\ndesk=front\r\n";
    std::string bytes = c.utf16 ? testing::Utf16LeFileFromUtf8(text) : text;
    // The watch for the form the file holds, for the form Ringbook keeps (UTF-8), and for the wide text the
    // settings are read as (wchar_t: UTF-16 on Windows, UTF-32 here).
    const std::wstring wide(c.password.begin(), c.password.end());
    const std::string wideBytes(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
    const std::string fileForm = c.utf16 ? Utf16LeFromUtf8(c.password).value() : c.password;
    for (const std::string& form : {fileForm, c.password, wideBytes}) {
      const FreedSecretWatch watch(form);
      {
        std::optional<IniText> ini(std::in_place, bytes);
        {
          const RingbookSettings settings = ReadRingbookSettings(ini, L"PC-7", L"C:\\Ringbook", Unseal);
          ASSERT_TRUE(settings.mqtt.passwordInClear);
          ASSERT_EQ(settings.mqtt.settings.password, c.password);
          // As the program does: the protected form in, the clear one out, the new bytes written and wiped.
          ini->Set("mqtt", "password_protected", L"sealed:x");
          ini->Remove("mqtt", "password");
          std::string written = ini->Bytes();
          WipeString(written);
        }
      }
      EXPECT_EQ(watch.FreedHolding(), 0u) << "a freed block of " << watch.FirstFreedHoldingSize() << " bytes";
      EXPECT_GT(watch.FreedScanned(), 0u);
    }
    WipeString(bytes);
  }
}

}  // namespace
}  // namespace qv590::logger
