#include "logger/app/phonebook_desk.h"

#include "base/utf8.h"
#include "logger/app/win32_files.h"
#include "logger/settings/mqtt_settings.h"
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

DWORD WINAPI LoadWork(void* parameter) {
  auto* job = static_cast<PhonebookLoad*>(parameter);
  try {
    job->result = phonebook::LoadPhonebook(job->files, job->rules, ReadWholeFile, AnsiToUtf8);
  } catch (...) {
    job->result.reset();  // out of memory: the phonebook stays as it was
  }
  const HWND window = job->window;
  job->finished.store(true, std::memory_order_release);  // from here on the job is the dialog's to take
  // A dialog that is gone takes no message: the job is then ours to free.
  if (!PostMessageW(window, WM_PHONEBOOK_LOADED, 0, reinterpret_cast<LPARAM>(job))) delete job;
  return 0;
}

}  // namespace

PhonebookDesk::PhonebookDesk(win32::CSystemTray& tray) : tray_(tray) {}

PhonebookDesk::~PhonebookDesk() { Stop(); }

void PhonebookDesk::Start(HWND dialog, const phonebook::PhonebookSettings& settings, const std::wstring& settingsPath) {
  dialog_ = dialog;
  files_ = settings.files;
  rules_ = settings.rules;
  balloon_ = settings.balloon;
  if (!settings.problems.empty()) {
    notice_ = phonebook::PhonebookProblemsText(settingsPath, settings);
    PostMessageW(dialog_, WM_PHONEBOOK_NOTICE, 0, 0);
  }
  if (files_.empty()) return;
  StartLoad();
  SetTimer(dialog_, kPhonebookTimerId, kPhonebookCheckMs, nullptr);
}

CallNotifier* PhonebookDesk::Notifier() { return balloon_ ? this : nullptr; }

void PhonebookDesk::Stop() {
  if (dialog_ != nullptr && IsWindow(dialog_)) KillTimer(dialog_, kPhonebookTimerId);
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
  auto job = std::make_unique<PhonebookLoad>();
  job->window = dialog_;
  job->files = files_;
  job->rules = rules_;
  // A work item of the system's thread pool: Ringbook starts no thread of its own (its lean runtime has no
  // std::thread), and the pool's thread is the system's to keep.
  if (!QueueUserWorkItem(LoadWork, job.get(), WT_EXECUTELONGFUNCTION)) {
    stamps_.clear();  // tried again at the next check
    return;
  }
  loading_ = job.release();
}

void PhonebookDesk::OnTimer() {
  if (loading_ == nullptr && Stamps() != stamps_) StartLoad();
}

void PhonebookDesk::OnLoaded(LPARAM result) {
  // Any program on the desktop can post this message: only the load this desk started, once it has finished,
  // is taken (and freed); anything else is ignored.
  if (loading_ == nullptr || result != reinterpret_cast<LPARAM>(loading_) ||
      !loading_->finished.load(std::memory_order_acquire))
    return;
  const std::unique_ptr<PhonebookLoad> job(loading_);
  loading_ = nullptr;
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
