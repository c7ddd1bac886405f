// The C personality routine of the window programs (lean_runtime/clean_up_personality.cpp, the C++ one under
// the C one's name), linked into this program in place of the runtime's: C++ exceptions thrown through C
// functions with clean-ups run every clean-up, innermost first, and reach the C++ catch above them with their
// value and type. A plain program, like runtime_threads_check.
#include <stdexcept>

#include "clean_ups_in_c.h"
#include "plain_checks.h"

namespace {

struct Thrown {
  int value;
};

void ThrowValue(int value) { throw Thrown{value}; }

void ThrowLibraryError(int) { throw std::out_of_range("line"); }

void AThrowThroughACleanUpRunsItAndIsCaught() {
  int cleanUps = 0;
  int caught = 0;
  try {
    CallWithOneCleanUp(ThrowValue, 7, &cleanUps);
  } catch (const Thrown& thrown) {
    caught = thrown.value;
  }
  EXPECT(cleanUps == 1);
  EXPECT(caught == 7);
}

void CleanUpsRunInnermostFirst() {
  CleanUpOrder order{};
  bool caught = false;
  try {
    CallThroughTwoCleanUps(ThrowValue, 3, &order);
  } catch (const Thrown& thrown) {
    caught = thrown.value == 3;
  }
  EXPECT(caught);
  EXPECT(order.count == 2);
  EXPECT(order.which[0] == 1);
  EXPECT(order.which[1] == 2);
}

void ALibraryErrorIsCaughtByItsBaseClass() {
  int cleanUps = 0;
  bool caught = false;
  try {
    CallWithOneCleanUp(ThrowLibraryError, 0, &cleanUps);
  } catch (const std::exception&) {
    caught = true;
  }
  EXPECT(cleanUps == 1);
  EXPECT(caught);
}

}  // namespace

int main() {
  const qv590::plain_checks::Check checks[] = {
      {"AThrowThroughACleanUpRunsItAndIsCaught", AThrowThroughACleanUpRunsItAndIsCaught},
      {"CleanUpsRunInnermostFirst", CleanUpsRunInnermostFirst},
      {"ALibraryErrorIsCaughtByItsBaseClass", ALibraryErrorIsCaughtByItsBaseClass},
  };
  return qv590::plain_checks::RunChecks(checks);
}
