#pragma once
// The memory a program holds right now, as the task manager shows it.
#include <windows.h>

#include <cstddef>

namespace qv590::e2e {

// Bytes of the process's working set; 0 if it cannot be read.
std::size_t WorkingSetBytes(HANDLE process);

}  // namespace qv590::e2e
