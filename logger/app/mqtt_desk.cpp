#include "logger/app/mqtt_desk.h"

#include "base/utf8.h"
#include "base/wipe.h"
#include "logger/app/ini_file.h"
#include "logger/app/password_protection.h"
#include "logger/app/ringbook_version.h"
#include "logger/app/win32_files.h"
#include "logger/core/app_directory.h"
#include "logger/settings/ini_text.h"

namespace qv590::logger {
namespace {

constexpr std::size_t kMaxAuthorityFileSize = 65536;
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

MqttDesk::MqttDesk(LoggerPlatform& platform, CallerLogger& logger, win32::CSystemTray& tray, std::wstring trayTip)
    : platform_(platform), logger_(logger), tray_(tray), trayTip_(std::move(trayTip)) {}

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
  SettingsReading reading =
      ini.encoding() == IniText::Encoding::Unknown
          ? UnreadableSettings()
          : ReadMqttSettings([&](const wchar_t* key) { return ini.Value(kSection, Utf8FromWide(key)); }, ComputerName(),
                             UnprotectPassword);
  if (reading.passwordInClear) ProtectPasswordInFile(path, ini, *reading.passwordInClear);
  if (reading.outcome == qv590::logger::SettingsReading::Outcome::On && reading.settings.tls)
    SetUpTls(reading, *directory);
  switch (reading.outcome) {
    case qv590::logger::SettingsReading::Outcome::Off: return;
    case qv590::logger::SettingsReading::Outcome::Unusable:
      window_ = std::make_unique<MqttWindow>("", 0);
      if (window_->Create(instance)) window_->ShowNoticeLater(dialog, SettingProblemsText(path, reading.problems));
      return;
    case qv590::logger::SettingsReading::Outcome::On: return Link(instance, reading.settings, *directory);
  }
}

void MqttDesk::SetUpTls(qv590::logger::SettingsReading& reading, const std::wstring& directory) {
  const qv590::logger::MqttSettings& settings = reading.settings;
  std::string authority;
  const std::wstring& caFile = settings.caFile;
  const bool absolute = caFile.size() > 1 && (caFile[1] == L':' || (caFile[0] == L'\\' && caFile[1] == L'\\'));
  if (!caFile.empty()) {
    // A certificate is a few kilobytes; a file far larger is not one.
    const std::optional<std::string> bytes =
        platform_.ReadFilePrefix(absolute ? caFile : directory + L"\\" + caFile, kMaxAuthorityFileSize + 1);
    if (!bytes || bytes->empty() || bytes->size() > kMaxAuthorityFileSize) {
      reading.problems.push_back({L"cafile", caFile, L"cannot be read, or is not a certificate file"});
      reading.outcome = qv590::logger::SettingsReading::Outcome::Unusable;
      return;
    }
    authority = *bytes;
  }
  const char* problem = "";
  tls_ = TlsSetup::Create(settings.host, authority, problem);
  if (tls_) return;
  reading.problems.push_back({caFile.empty() ? L"broker" : L"cafile", caFile,
                              std::wstring(problem, problem + std::char_traits<char>::length(problem))});
  reading.outcome = qv590::logger::SettingsReading::Outcome::Unusable;
}

void MqttDesk::Link(HINSTANCE instance, const qv590::logger::MqttSettings& settings, const std::wstring& directory) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
  winsockStarted_ = true;
  settings_ = settings;
  window_ = std::make_unique<MqttWindow>(settings.host, settings.port);
  if (!window_->Create(instance)) return;
  window_->UseTls(tls_.get());
  window_->onCertificateChecked = [this] { OnStatusChanged(link_->MqttClient().Status()); };
  const std::wstring outbox = directory + L"\\" + qv590::logger::kOutboxFileName;
  link_ = std::make_unique<qv590::logger::DeskLink>(settings, *window_, outboxFile_, outbox, *this,
                                                    SoftwareInfo{RINGBOOK_VERSION_TEXT, RINGBOOK_HOMEPAGE_URL});
  window_->Attach(&link_->MqttClient());
  outboxFile_.onAppended = [this] { window_->CallSoon(); };
  window_->onSoon = [this] { outboxFile_.FlushAppended(); };
  logger_.SetListener(link_.get());
  logger_.SetDeskName(settings.desk);
  OnStatusChanged(link_->MqttClient().Status());
  link_->Start(MqttWindow::Now());
  window_->ArmTimer();
}

void MqttDesk::Stop() {
  if (link_) {
    // Safe inside a client call too: the client only says goodbye, closes and marks itself stopped.
    logger_.SetListener(nullptr);
    link_->Stop();
    outboxFile_.FlushAppended();
    window_->Attach(nullptr);
  }
  // Asked from inside a call into the client (the shell pumped the end of the session while it opened a call's
  // page): the client and its window are still running below us. They go with this object instead.
  if (window_ && window_->InClientCall()) return;
  link_.reset();
  window_.reset();
  tls_.reset();
  if (winsockStarted_) WSACleanup();
  winsockStarted_ = false;
}

void MqttDesk::OnReceivedCall(const ReceivedCall& call) { logger_.LogCallFromElsewhere(call); }

void MqttDesk::OnStatusChanged(const qv590::mqtt::LinkStatus& status) {
  // A refused certificate is what the user needs to know while the client goes on trying (and finds the
  // connection lost each time), until a broker is trusted.
  const wchar_t* refusal = window_ ? window_->certificateRefusal() : nullptr;
  const std::wstring text = refusal != nullptr
                                ? std::wstring(L"MQTT: broker certificate not trusted (") + refusal + L")"
                                : WideFromUtf8(DeskStatusText(status, settings_)).value_or(std::wstring());
  tray_.SetTooltip(trayTip_ + L"\n" + text);
  // Told once: the client goes on retrying, and the tip keeps saying it.
  const unsigned kind = refusal != nullptr ? 1u << 31 : 1u << static_cast<unsigned>(status.kind);
  if ((refusal == nullptr && !IsDeskProblem(status)) || (told_ & kind) != 0) return;
  told_ |= kind;
  tray_.ShowBalloon(trayTip_, text, true);
}

}  // namespace qv590::logger
