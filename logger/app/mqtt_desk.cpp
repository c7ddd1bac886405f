#include "logger/app/mqtt_desk.h"

#include "base/utf8.h"
#include "base/wipe.h"
#include "logger/app/ringbook_version.h"

namespace qv590::logger {
namespace {

constexpr std::size_t kMaxAuthorityFileSize = 65536;

}  // namespace

MqttDesk::MqttDesk(LoggerPlatform& platform, CallerLogger& logger, win32::CSystemTray& tray, TrayTip& tip)
    : platform_(platform), logger_(logger), tray_(tray), tip_(tip) {}

MqttDesk::~MqttDesk() { Stop(); }

void MqttDesk::Start(HINSTANCE instance, HWND dialog, SettingsReading& reading, const std::wstring& settingsPath,
                     const std::wstring& directory) {
  if (reading.outcome == SettingsReading::Outcome::On && reading.settings.tls) SetUpTls(reading, directory);
  switch (reading.outcome) {
    case SettingsReading::Outcome::Off: return;
    case SettingsReading::Outcome::Unusable:
      window_ = std::make_unique<MqttWindow>("", 0);
      if (window_->Create(instance))
        window_->ShowNoticeLater(dialog, SettingProblemsText(settingsPath, reading.problems));
      return;
    case SettingsReading::Outcome::On: return Link(instance, reading.settings, directory);
  }
}

CallListener* MqttDesk::Listener() { return link_.get(); }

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
  reading.problems.push_back({caFile.empty() ? L"broker" : L"cafile", caFile, WidenAscii(problem)});
  reading.outcome = qv590::logger::SettingsReading::Outcome::Unusable;
}

void MqttDesk::Link(HINSTANCE instance, const qv590::logger::MqttSettings& settings, const std::wstring& directory) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
  winsockStarted_ = true;
  settings_ = settings;
  if (settings_.password) WipeString(*settings_.password);  // the client keeps its own copy
  settings_.password.reset();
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
  OnStatusChanged(link_->MqttClient().Status());
  link_->Start(MqttWindow::Now());
  window_->ArmTimer();
}

void MqttDesk::Stop() {
  if (link_) {
    // Safe inside a client call too: the client only says goodbye, closes and marks itself stopped. The logger
    // no longer tells the link of its calls by now (the dialog's shutdown takes its office away first).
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

void MqttDesk::OnReceivedCall(const ReceivedCall& call) {
  const CallRecord record = logger_.LogCallFromElsewhere(call);
  if (history_ != nullptr) history_->OnCallFromElsewhere(record, call);
}

void MqttDesk::OnReceivedOutcome(const OutcomeMessage& message) {
  if (history_ != nullptr) history_->OnOutcomeFromElsewhere(message);
}

void MqttDesk::OnReceivedDone(const DoneMessage& message) {
  if (history_ != nullptr) history_->OnDoneFromElsewhere(message);
}

void MqttDesk::OnReceivedRecent(const RecentMessage& message) {
  if (history_ != nullptr) history_->OnRecentFromElsewhere(message);
}

void MqttDesk::OnStatusChanged(const qv590::mqtt::LinkStatus& status) {
  // A refused certificate is what the user needs to know while the client goes on trying (and finds the
  // connection lost each time), until a broker is trusted.
  const wchar_t* refusal = window_ ? window_->certificateRefusal() : nullptr;
  const std::wstring text = refusal != nullptr
                                ? std::wstring(L"MQTT: broker certificate not trusted (") + refusal + L")"
                                : WideFromUtf8(DeskStatusText(status, settings_)).value_or(std::wstring());
  tip_.SetBrokerLine(text);
  tray_.SetTooltip(tip_.Text());
  // Told once: the client goes on retrying, and the tip keeps saying it.
  const unsigned kind = refusal != nullptr ? 1u << 31 : 1u << static_cast<unsigned>(status.kind);
  if ((refusal == nullptr && !IsDeskProblem(status)) || (told_ & kind) != 0) return;
  told_ |= kind;
  tray_.ShowBalloon(tip_.Title(), text, true);
}

}  // namespace qv590::logger
