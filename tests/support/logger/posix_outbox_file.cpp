/*
 * Stores the outbox on the real file system and counts the work done. Append pushes its bytes
 * through to the disk before it reports success, and Replace writes a neighbouring file and
 * renames it over the old one.
 */
#include "tests/support/logger/posix_outbox_file.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/support/file_bytes.h"

namespace qv590::testing {
namespace {

std::filesystem::path Native(const std::wstring& path) { return std::filesystem::path(path); }

}  // namespace

std::wstring WidePath(const std::filesystem::path& path) { return path.wstring(); }

std::string ReadFile(const std::filesystem::path& path) { return ReadBytes(path).value_or(""); }

std::optional<std::string> PosixOutboxFile::ReadAll(const std::wstring& path) { return ReadBytes(Native(path)); }

bool PosixOutboxFile::Append(const std::wstring& path, std::string_view bytes) {
  ++appends;
  const bool cut = cutNextAppendAt.has_value();
  if (cut) bytes = bytes.substr(0, *cutNextAppendAt);
  // Cleared at once, so a cut affects a single append.
  cutNextAppendAt.reset();
  bytesWritten += bytes.size();
  FILE* file = std::fopen(Native(path).c_str(), "ab");
  if (file == nullptr) return false;
  // The order matters: fflush hands the C library's buffer to the system, and only then can fsync
  // force it to the disk.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
                       fsync(fileno(file)) == 0;
  // fclose stands first so that the file is closed even after a failed write. A cut at 3 of
  // "abcdef" leaves "abc" in the file and still returns false.
  return std::fclose(file) == 0 && written && !cut;
}

bool PosixOutboxFile::Replace(const std::wstring& path, std::string_view bytes) {
  ++replaces;
  bytesWritten += bytes.size();
  const std::filesystem::path temporary = Native(path + L".new");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, Native(path), error);
  return !error;
}

void PosixOutboxFile::Remove(const std::wstring& path) {
  std::error_code ignored;
  std::filesystem::remove(Native(path), ignored);
}

}  // namespace qv590::testing
