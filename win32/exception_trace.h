#pragma once
// The one place where an exception that must stop (at a window procedure, a program's entry) is turned into a
// trace for the debugger instead of vanishing: OutputDebugString, shown by DebugView, a debugger or WINEDEBUG.

namespace qv590::win32 {

// Call only from inside a catch block. Writes "<where>: <what()>" (or "unknown exception") as one debug string;
// allocates nothing and throws nothing, so it is safe even for std::bad_alloc.
void TraceCaughtException(const char* where) noexcept;

}  // namespace qv590::win32
