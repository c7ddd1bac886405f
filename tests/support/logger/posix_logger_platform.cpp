/*
 * Carries out the logger's file operations with POSIX calls while the logger keeps using paths
 * with backslashes. Paths go through PosixPath on the way to the system, and WindowsStylePath
 * makes them from real folders. Several calls also note their arguments in public members for the
 * test to inspect, and the clock is a plain member that Now hands out.
 */
#include "tests/support/logger/posix_logger_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "logger/core/app_directory.h"

namespace qv590::testing {
namespace {

std::string Latin1(std::wstring_view text) {
  std::string bytes;
  for (const wchar_t c : text) bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  return bytes;
}

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take fewer bytes than asked, so the rest is offered again until none is left.
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::wstring WindowsStylePath(const std::filesystem::path& path) {
  std::wstring text;
  for (const char c : path.string()) {
    // Going through unsigned char keeps bytes from 0x80 up positive: 0xC3 becomes U+00C3, which
    // Latin1 turns back into the same byte. A UTF-8 folder name thus survives the way there and
    // back.
    text.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
  }
  return text;
}

std::filesystem::path PosixPath(const std::wstring& windowsPath) {
  std::string text = Latin1(windowsPath);
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

std::filesystem::path FolderForPathLength(const std::filesystem::path& root, std::wstring_view tail,
                                          std::size_t pathBufferChars) {
  // Counts everything but the new folder's name: root, one separator, tail and terminator. For
  // "/tmp/t" (6), a tail of 8 and a buffer of 260 that is 16, so the name gets 244 letters. The
  // buffer must be larger than this sum, as the subtraction is unsigned.
  const std::size_t fixed = WindowsStylePath(root).size() + std::wstring_view(L"\\").size() + tail.size() + 1;
  const std::filesystem::path folder = root / std::string(pathBufferChars - fixed, 'd');
  std::filesystem::create_directory(folder);
  return folder;
}

PosixLoggerPlatform::PosixLoggerPlatform(const std::filesystem::path& folder, const std::wstring& programName)
    : modulePath(WindowsStylePath(folder) + L"\\" + programName) {}

std::optional<std::wstring> PosixLoggerPlatform::ModulePath() { return modulePath; }

logger::LocalTime PosixLoggerPlatform::Now() {
  // The reading is copied before the clock moves. From 14:59:59 with ticking on, the caller gets
  // 14:59:59 and the next reading is 15:00:00.
  const logger::LocalTime read = now;
  if (tickOnEveryRead && ++now.second == 60) {  // within a day is enough for a test
    now.second = 0;
    if (++now.minute == 60) {
      now.minute = 0;
      ++now.hour;
    }
  }
  return read;
}

std::wstring PosixLoggerPlatform::WidenAnsi(std::string_view text) {
  std::wstring wide;
  for (const char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

std::string PosixLoggerPlatform::NarrowAnsi(std::wstring_view text) { return Latin1(text); }

void PosixLoggerPlatform::CreateDirectory(const std::wstring& path) {
  // The request is recorded whether or not mkdir succeeds; its result is not looked at, so a
  // folder that already exists is no error.
  createdDirectories.push_back(path);
  ::mkdir(PosixPath(path).c_str(), 0755);
}

logger::FileCreateResult PosixLoggerPlatform::CreateNewFile(const std::wstring& path, std::string_view bytes) {
  ++fileCreations;
  // O_EXCL makes the check for an existing file and the creation one step. A taken name then shows
  // as EEXIST and is told apart from other failures.
  const int descriptor = ::open(PosixPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (descriptor < 0) return errno == EEXIST ? logger::FileCreateResult::NameTaken : logger::FileCreateResult::Failed;
  const bool written = WriteAll(descriptor, bytes);
  ::close(descriptor);
  return written ? logger::FileCreateResult::Written : logger::FileCreateResult::Failed;
}

std::optional<std::string> PosixLoggerPlatform::ReadFilePrefix(const std::wstring& path, std::size_t maxBytes) {
  readPaths.push_back(path);
  const int descriptor = ::open(PosixPath(path).c_str(), O_RDONLY);
  if (descriptor < 0) return std::nullopt;
  std::string bytes(maxBytes, '\0');
  std::size_t total = 0;
  while (total < maxBytes) {
    // A read may return less than asked, so it continues behind what has arrived until maxBytes is
    // reached or 0 marks the end of the file.
    const ssize_t got = ::read(descriptor, bytes.data() + total, maxBytes - total);
    if (got < 0) {
      ::close(descriptor);
      return std::nullopt;  // e.g. a folder of that name: Windows would not open it as a file either
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  ::close(descriptor);
  // Drops the zero padding when the file was shorter than maxBytes.
  bytes.resize(total);
  return bytes;
}

bool PosixLoggerPlatform::ReplaceFile(const std::wstring& path, std::string_view bytes) {
  replacedPaths.push_back(path);
  const std::filesystem::path target = PosixPath(path);
  // The new content is written to a second file and renamed over the target, so a failed write
  // leaves the old content in place.
  const std::filesystem::path temporary = PosixPath(logger::ReplacementPath(path));
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (descriptor < 0) return false;
  const bool written = WriteAll(descriptor, bytes);
  ::close(descriptor);
  // The rename is tried only after a complete write; if either fails, the temporary file is
  // removed.
  if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

void PosixLoggerPlatform::OpenAddress(const std::wstring& address) { openedAddresses.push_back(address); }

}  // namespace qv590::testing
