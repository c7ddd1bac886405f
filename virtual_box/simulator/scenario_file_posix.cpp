#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "virtual_box/simulator/scenario_file.h"

namespace qv590::box {
namespace {

// The path with every link followed; empty when it does not exist.
std::string RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

}  // namespace

FileRead ReadRegularFileInside(const std::string& folder, const std::string& path, std::size_t maxBytes,
                               std::string& text) {
  const std::string realFolder = RealPath(folder);
  const std::string realPath = RealPath(path);
  if (realFolder.empty() || realPath.size() <= realFolder.size() + 1 ||
      realPath.compare(0, realFolder.size(), realFolder) != 0 || realPath[realFolder.size()] != '/')
    return FileRead::CannotRead;
  // Not blocking: opening a pipe would otherwise wait for a writer.
  const int fd = ::open(realPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FileRead::CannotRead;
  const std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) {
    ::close(*f);
    delete f;
  });
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return FileRead::CannotRead;
  if (static_cast<std::size_t>(status.st_size) > maxBytes) return FileRead::TooLarge;
  text.assign(maxBytes + 1, '\0');  // one byte more shows a file that grew meanwhile
  std::size_t read = 0;
  while (read < text.size()) {
    const ssize_t got = ::read(fd, text.data() + read, text.size() - read);
    if (got < 0) return FileRead::CannotRead;
    if (got == 0) break;
    read += static_cast<std::size_t>(got);
  }
  if (read > maxBytes) return FileRead::TooLarge;
  text.resize(read);
  return FileRead::Read;
}

}  // namespace qv590::box
