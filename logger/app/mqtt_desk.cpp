#include "logger/app/mqtt_desk.h"

#include "logger/app_directory.h"
#include "logger/app/ini_file.h"
#include "logger/app/password_protection.h"
#include "logger/app/win32_files.h"
#include "logger/mqtt/ini_text.h"
#include "base/utf8.h"
#include "base/wipe.h"

namespace qv590::logger {
namespace {

constexpr char kSection[] = "mqtt";  // kSettingsSection, as the file's names are compared

// Replaces the clear password with its protected form, so the clear text stays in the file only until the
// first start; the file keeps its encoding, line ends and every other line. When the file or its folder cannot
// be written, the password stays as the administrator wrote it.
void ProtectPasswordInFile(const std::wstring& path, IniText& ini, const std::string& password) {
  const std::optional<std::wstring> stored = ProtectPassword(password);
  if (!stored) return;
  ini.Set(kSection, "password_protected", *stored);
  ini.Remove(kSection, "password");
  std::string bytes = ini.Bytes();
  ReplaceFileAtomically(path, bytes);
  WipeString(bytes);
}

std::wstring ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = static_cast<DWORD>(std::size(name));
  return GetComputerNameW(name, &length) ? std::wstring(name, length) : std::wstring();
}

}  // namespace

MqttDesk::MqttDesk(LoggerPlatform& platform, CallerLogger& logger) : platform_(platform), logger_(logger) {}

MqttDesk::~MqttDesk() { Stop(); }

void MqttDesk::Start(HINSTANCE instance, HWND dialog) {
  // The desk of an address template's {desk} and {id}: the computer's name unless [mqtt] names it.
  logger_.SetDeskName(Utf8FromWide(ComputerName()));
  // A program folder that is not known holds no settings: Ringbook as ever.
  const std::optional<std::wstring> directory = AppDirectoryOf(platform_.ModulePath());
  if (!directory) return;
  const std::wstring path = *directory + L"\\" + qv590::logger::kSettingsFileName;
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;  // no file: Ringbook as ever
  std::optional<std::string> bytes = ReadIniBytes(path);
  if (!bytes) return;  // as without a file
  IniText ini(*bytes);
  WipeString(*bytes);
  const SettingsReading reading =
      ini.encoding() == IniText::Encoding::Unknown
          ? UnreadableSettings()
          : ReadMqttSettings([&](const wchar_t* key) { return ini.Value(kSection, Utf8FromWide(key)); }, ComputerName(),
                             UnprotectPassword);
  if (reading.passwordInClear) ProtectPasswordInFile(path, ini, *reading.passwordInClear);
  switch (reading.outcome) {
    case qv590::logger::SettingsReading::Outcome::Off: return;
    case qv590::logger::SettingsReading::Outcome::Unusable:
      window_ = std::make_unique<MqttWindow>("", 0);
      if (window_->Create(instance)) window_->ShowNoticeLater(dialog, SettingProblemsText(path, reading.problems));
      return;
    case qv590::logger::SettingsReading::Outcome::On: return Link(instance, reading.settings, *directory);
  }
}

void MqttDesk::Link(HINSTANCE instance, const qv590::logger::MqttSettings& settings, const std::wstring& directory) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
  winsockStarted_ = true;
  window_ = std::make_unique<MqttWindow>(settings.host, settings.port);
  if (!window_->Create(instance)) return;
  const std::wstring outbox = directory + L"\\" + qv590::logger::kOutboxFileName;
  link_ = std::make_unique<qv590::logger::DeskLink>(settings, *window_, outboxFile_, outbox, *this);
  window_->Attach(&link_->client());
  logger_.SetListener(link_.get());
  logger_.SetDeskName(settings.desk);
  link_->Start(MqttWindow::Now());
  window_->ArmTimer();
}

void MqttDesk::Stop() {
  if (link_) {
    logger_.SetListener(nullptr);
    link_->Stop();
    window_->Attach(nullptr);
  }
  link_.reset();
  window_.reset();
  if (winsockStarted_) WSACleanup();
  winsockStarted_ = false;
}

void MqttDesk::OnReceivedCall(int lineNumber, const std::wstring& number, const LocalTime& time,
                              const std::string& name) {
  logger_.LogCallFromElsewhere(lineNumber, number, time, name);
}

}  // namespace qv590::logger
