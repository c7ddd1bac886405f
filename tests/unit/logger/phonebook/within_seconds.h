#pragma once
// Checks that might never return (a parser that loops): they run on a thread of their own, and when they are
// not over after a few seconds the whole test program ends at once, naming what it was doing, rather than
// running on and eating the machine's memory.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>

namespace qv590::phonebook::testing {

inline void WithinSeconds(int seconds, const std::atomic<const char*>& doing, const std::function<void()>& checks) {
  auto done = std::async(std::launch::async, checks);
  if (done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready) return done.get();
  std::fprintf(stderr, "FAILED: still at \"%s\" after %d s\n", doing.load(), seconds);
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace qv590::phonebook::testing
