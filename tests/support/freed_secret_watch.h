#pragma once
// A watch over the heap for a secret left behind in freed memory, for a test program of its own: linking this
// library replaces the program's global operator new and delete, every form of them. Each block carries a
// header that links it into the list of live blocks; while a watch runs, every block handed back to operator
// delete is scanned for the bytes of the secret before it is freed. Memory that C code takes with malloc
// directly is not seen.
#include <cstddef>
#include <string_view>

namespace qv590::testing {

class FreedSecretWatch {
 public:
  static constexpr std::size_t kLongestSecret = 256;

  // Starts watching for secret (at least 4 bytes, at most kLongestSecret), which the watch copies into storage
  // of its own, never the heap. One watch at a time.
  explicit FreedSecretWatch(std::string_view secret);
  ~FreedSecretWatch();  // stops watching
  FreedSecretWatch(const FreedSecretWatch&) = delete;
  FreedSecretWatch& operator=(const FreedSecretWatch&) = delete;

  // Blocks freed since the watch started that still held the whole secret.
  std::size_t FreedHolding() const;
  // The size of the first of them (0 when there is none): it tells which buffer it was.
  std::size_t FirstFreedHoldingSize() const;
  // Blocks freed since the watch started, each scanned.
  std::size_t FreedScanned() const;
  // Live blocks that hold the secret now, scanned on the call.
  std::size_t LiveHolding() const;
};

}  // namespace qv590::testing
