/*
 * Reads the working set through GetProcessMemoryInfo, which needs a process handle opened with
 * query access.
 */
#include "tests/e2e/faults/working_set.h"

#include <psapi.h>

namespace qv590::e2e {

std::size_t WorkingSetBytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(process, &counters, sizeof(counters))) return 0;
  return counters.WorkingSetSize;
}

}  // namespace qv590::e2e
