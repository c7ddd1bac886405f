#include "logger/app/phonebook_desk.h"

#include "base/utf8.h"
#include "logger/app/ini_file.h"
#include "logger/app/win32_files.h"
#include "logger/core/app_directory.h"
#include "logger/settings/mqtt_settings.h"
#include "logger/settings/phonebook_settings.h"
#include "win32/text.h"

namespace qv590::logger {
namespace {

constexpr ULONGLONG kMaxFileBytes = 64ull * 1024 * 1024;  // far beyond any office's phonebook
constexpr wchar_t kBrokenTitle[] = L"Phonebook";
constexpr wchar_t kBrokenText[] = L"Could not be read:";

std::optional<std::string> ReadWholeFile(const std::wstring& path) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file.Valid() || !GetFileSizeEx(file.Get(), &size) || static_cast<ULONGLONG>(size.QuadPart) > kMaxFileBytes)
    return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr)) {
      return std::nullopt;
    }
    if (read == 0) break;  // the file shrank meanwhile
    done += read;
  }
  bytes.resize(done);
  return bytes;
}

std::string AnsiToUtf8(std::string_view bytes) { return Utf8FromWide(win32::WidenAnsi(bytes)); }

// One load, owned by its work item until the result is posted, then by the message.
struct LoadJob {
  HWND window;
  std::vector<std::wstring> files;
  phonebook::NumberRules rules;
  std::optional<phonebook::LoadedPhonebook> result;
};

DWORD WINAPI LoadWork(void* parameter) {
  auto* job = static_cast<LoadJob*>(parameter);
  try {
    job->result = phonebook::LoadPhonebook(job->files, job->rules, ReadWholeFile, AnsiToUtf8);
  } catch (...) {
    job->result.reset();  // out of memory: the phonebook stays as it was
  }
  // A dialog that is gone takes no message: the job is then ours to free.
  if (!PostMessageW(job->window, WM_PHONEBOOK_LOADED, 0, reinterpret_cast<LPARAM>(job))) delete job;
  return 0;
}

}  // namespace

PhonebookDesk::PhonebookDesk(LoggerPlatform& platform, CallerLogger& logger, win32::CSystemTray& tray)
    : platform_(platform), logger_(logger), tray_(tray) {}

PhonebookDesk::~PhonebookDesk() { Stop(); }

void PhonebookDesk::Start(HWND dialog) {
  dialog_ = dialog;
  // Even without a phonebook, a template's {number_e164} is formed where the number says its country.
  logger_.SetDirectory(this);
  const std::optional<std::wstring> directory = AppDirectoryOf(platform_.ModulePath());
  if (!directory) return;
  const std::wstring path = *directory + L"\\" + qv590::logger::kSettingsFileName;
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;  // no file: Ringbook as ever
  // With the file (even an empty one), an "Open URL:" text with a placeholder is a template.
  logger_.SetTemplatesEnabled(true);
  const phonebook::PhonebookSettings settings = phonebook::ReadPhonebookSettings(
      [&](const wchar_t* key) { return ReadIniValue(path, phonebook::kPhonebookSection, key); },
      [&](const wchar_t* key) { return ReadIniValue(path, phonebook::kNotifySection, key); }, *directory);
  files_ = settings.files;
  rules_ = settings.rules;
  balloon_ = settings.balloon;
  if (balloon_) logger_.SetNotifier(this);
  if (!settings.problems.empty()) {
    notice_ = qv590::logger::SettingProblemsText(path, settings.problems);
    PostMessageW(dialog_, WM_PHONEBOOK_NOTICE, 0, 0);
  }
  if (files_.empty()) return;
  StartLoad();
  SetTimer(dialog_, kPhonebookTimerId, kPhonebookCheckMs, nullptr);
}

void PhonebookDesk::Stop() {
  if (dialog_ != nullptr && IsWindow(dialog_)) KillTimer(dialog_, kPhonebookTimerId);
  logger_.SetDirectory(nullptr);
  logger_.SetNotifier(nullptr);
}

std::vector<PhonebookDesk::FileStamp> PhonebookDesk::Stamps() const {
  std::vector<FileStamp> stamps;
  for (const std::wstring& file : files_) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FileStamp stamp;
    if (GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) {
      stamp = {true, data.ftLastWriteTime, (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
    }
    stamps.push_back(stamp);
  }
  return stamps;
}

void PhonebookDesk::StartLoad() {
  stamps_ = Stamps();
  auto job = std::make_unique<LoadJob>(LoadJob{dialog_, files_, rules_, std::nullopt});
  // A work item of the system's thread pool: Ringbook starts no thread of its own (its lean runtime has no
  // std::thread), and the pool's thread is the system's to keep.
  if (!QueueUserWorkItem(LoadWork, job.get(), WT_EXECUTELONGFUNCTION)) {
    stamps_.clear();  // tried again at the next check
    return;
  }
  job.release();
  loading_ = true;
}

void PhonebookDesk::OnTimer() {
  if (!loading_ && Stamps() != stamps_) StartLoad();
}

void PhonebookDesk::OnLoaded(LPARAM result) {
  const std::unique_ptr<LoadJob> job(reinterpret_cast<LoadJob*>(result));
  loading_ = false;
  if (!job->result) return;
  phonebook_ = std::make_unique<phonebook::Phonebook>(std::move(job->result->phonebook));
  ShowBrokenFiles(job->result->brokenFiles);
}

void PhonebookDesk::ShowBrokenFiles(const std::vector<std::wstring>& broken) {
  // Named once: the same broken files are not named again at every reload, a new one is.
  if (broken == brokenShown_) return;
  brokenShown_ = broken;
  if (broken.empty()) return;
  std::wstring text = kBrokenText;
  for (const std::wstring& file : broken) text.append(L"\n").append(file);
  tray_.ShowBalloon(kBrokenTitle, text, true);
}

void PhonebookDesk::OnNotice() { MessageBoxW(dialog_, notice_.c_str(), L"Ringbook", MB_OK | MB_ICONWARNING); }

std::string PhonebookDesk::NameFor(std::string_view number) {
  if (!phonebook_) return {};
  const std::optional<std::string_view> name = phonebook_->Find(number);
  return name ? std::string(*name) : std::string();
}

std::string PhonebookDesk::E164For(std::string_view number) {
  return phonebook::E164(phonebook::Canonical(number, rules_));
}

void PhonebookDesk::ShowCallNotice(const std::wstring& title, const std::wstring& text) {
  tray_.ShowBalloon(title, text);
}

}  // namespace qv590::logger
