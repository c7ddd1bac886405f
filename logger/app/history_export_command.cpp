#include "logger/app/history_export_command.h"

#include "logger/app/history_setup.h"
#include "logger/app/win32_files.h"
#include "logger/app/win32_history_folder.h"
#include "logger/history/history_store.h"

namespace qv590::logger {

int RunHistoryExport(LoggerPlatform& platform, const history::StartRequest& request) {
  constexpr int kFailed = 2;
  if (request.command != history::StartCommand::Export) return kFailed;
  const std::optional<HistorySetup> setup = ReadHistorySetup(platform);
  if (!setup) return kFailed;
  // The file as the user named it, from the folder the command runs in.
  const DWORD length = GetFullPathNameW(request.file.c_str(), 0, nullptr, nullptr);
  if (length == 0) return kFailed;
  std::wstring path(length, L'\0');
  const DWORD written = GetFullPathNameW(request.file.c_str(), length, path.data(), nullptr);
  if (written == 0 || written >= length) return kFailed;
  path.resize(written);
  if (path.empty() || path.back() == L'\\') return kFailed;

  Win32HistoryFolder folder(setup->folder);
  history::HistoryStore store(folder, setup->settings.months);
  store.Read(platform.Now());  // the running Ringbook's files are only read: it deletes the expired ones itself
  const std::string bytes = history::ExportCsv(store.Calls(), history::SelectCalls(store.Calls(), request.filter));
  // Whole or not at all: the bytes go to a file beside it and take its name only once they are on the disk.
  return ReplaceFileAtomically(path, bytes) ? 0 : kFailed;
}

}  // namespace qv590::logger
