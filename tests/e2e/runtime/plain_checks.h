#pragma once
// The runtime checks are plain programs: GoogleTest needs the very runtime parts they replace. Each check is a
// function whose EXPECTs print the line of what failed; RunChecks runs them in order, prints PASS or FAIL for
// each and the verdict, and gives the exit code.
#include <cstddef>
#include <cstdio>

namespace qv590::plain_checks {

struct Check {
  const char* name;
  void (*run)();
};

inline int& Failures() {
  static int failures = 0;
  return failures;
}

inline void Expect(bool holds, const char* what, int line) {
  if (holds) return;
  ++Failures();
  std::printf("  line %d: expected %s\n", line, what);
}

template <std::size_t N>
int RunChecks(const Check (&checks)[N]) {
  int failedChecks = 0;
  for (const Check& check : checks) {
    const int before = Failures();
    check.run();
    const bool passed = Failures() == before;
    if (!passed) ++failedChecks;
    std::printf("%s %s\n", passed ? "PASS" : "FAIL", check.name);
  }
  std::printf("%d of %zu checks failed\n", failedChecks, N);
  return failedChecks == 0 ? 0 : 1;
}

}  // namespace qv590::plain_checks

#define EXPECT(condition) ::qv590::plain_checks::Expect((condition), #condition, __LINE__)
