#pragma once
// urlBase, the base of the address opened for each call, kept in url.usb beside the program and shown in
// the "Open URL:" field.
#include <cstddef>
#include <optional>
#include <string>

#include "logger/core/logger_platform.h"
#include "logger/core/logger_view.h"

namespace qv590::logger {

inline constexpr std::size_t kUrlFileReadLimit = 255;  // bytes read from url.usb
inline constexpr std::size_t kUrlBaseLimit = 254;      // bytes kept in urlBase and written back

class UrlSetting {
 public:
  explicit UrlSetting(LoggerPlatform& platform);

  // Reads url.usb; if it could be read, puts its text into the OpenUrl field via view.SetFieldText. The
  // window's change notification of that field then calls Save (as on every keystroke).
  void Load(LoggerView& view);
  // urlBase := the field's text as 8-bit text, cut to 254 bytes between characters; url.usb is rewritten with
  // exactly that.
  void Save(const std::wstring& fieldText);
  const std::string& UrlBase() const;
  // The same widened through the system code page, as a call's address starts with it.
  const std::wstring& UrlBaseText() const { return urlBaseText_; }

 private:
  // nullopt when the program's folder is not known or the path would not fit a path buffer.
  std::optional<std::wstring> SettingFilePath() const;

  LoggerPlatform& platform_;
  std::string urlBase_;
  std::wstring urlBaseText_;
};

}  // namespace qv590::logger
