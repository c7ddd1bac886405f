#include "tests/support/temporary_folder.h"

#include <random>
#include <string>
#include <system_error>

namespace qv590::testing {

TemporaryFolder::TemporaryFolder() {
  // create_directory makes the folder only if the name is free, so a random name that is taken (by a test
  // running in parallel, or left over) is simply drawn again.
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / ("qv590-test-" + std::to_string(random() % 1000000000000ULL));
    if (std::filesystem::create_directory(candidate)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::filesystem::filesystem_error("no free temporary folder name", base,
                                          std::make_error_code(std::errc::file_exists));
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace qv590::testing
