// url.usb holding arbitrary bytes: the load shows at most 255 bytes up to the first NUL, and urlBase and the
// rewritten file hold exactly the first 254 of them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/logger/memory_logger_platform.h"
#include "logger/core/url_setting.h"

namespace {

// Stands in for the window: text put into the URL field is saved at once, so a Load that fills the
// field re-enters the same UrlSetting through Save before it returns.
class ForwardingView : public qv590::logger::LoggerView {
 public:
  explicit ForwardingView(qv590::logger::UrlSetting& url) : url_(url) {}
  void SetFieldText(qv590::logger::LoggerField field, const std::wstring& text) override {
    // Text for other fields must not reach Save or overwrite the text that is compared below.
    if (field != qv590::logger::LoggerField::OpenUrl) return;
    shown = text;
    url_.Save(text);
  }
  std::wstring FieldText(qv590::logger::LoggerField) const override { return shown; }
  void EnableField(qv590::logger::LoggerField, bool) override {}

  std::wstring shown;

 private:
  qv590::logger::UrlSetting& url_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using qv590::testing::Require;
  const std::string stored(reinterpret_cast<const char*>(data), size);
  qv590::testing::MemoryLoggerPlatform platform;
  const std::wstring settingPath = L"C:\\Tools\\url.usb";
  platform.files[settingPath] = stored;
  qv590::logger::UrlSetting url(platform);
  ForwardingView view(url);

  url.Load(view);

  // The NUL is sought in all of stored, which is harmless: substr clamps its count, so a NUL at
  // 300, or none, keeps the whole 255-byte prefix.
  const std::string text = stored.substr(0, qv590::logger::kUrlFileReadLimit).substr(0, stored.find('\0'));
  Require(view.shown == platform.WidenAnsi(text));
  // With 255 bytes and no NUL, the view shows all 255 but urlBase and the file drop the last.
  Require(url.UrlBase() == text.substr(0, qv590::logger::kUrlBaseLimit));
  Require(platform.files.at(settingPath) == url.UrlBase());
  return 0;
}
