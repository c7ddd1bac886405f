// The C++ runtime's default terminate handler prints the name of the exception's type, demangled, before it
// aborts. A window program has no console to print it to, yet the demangler and the printf it needs are
// a large part of every file. Defining the handler here keeps the runtime's own out of the link.
// Reached only when an exception escapes everything (our window procedures catch them all).
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
