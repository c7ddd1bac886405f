// The C++ library reports a broken precondition (a string past its maximum size, a position out of range)
// through these functions. The runtime's own throw std::length_error and its kin, whose string members pull
// in the library's copy-on-write string, its explicit string instantiations and std::random_device: a large
// part of every program that uses std::string at all. These throw the same allocation errors and, for the
// rest, an exception that carries the library's message without a string. The programs catch every
// exception the same way (catch (...)), so nothing they do depends on the type.
// std::thread, std::mutex and std::condition_variable report a failed system call through
// __throw_system_error, whose std::system_error brings error categories with std::string messages (a large
// part of the device library, which uses them): here it throws the same string-free exception.
// Every function of the runtime's own file is defined here, so that file never joins the link.
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class LibraryFault final : public std::exception {
 public:
  explicit LibraryFault(const char* message) : message_(message) {}
  const char* what() const noexcept override { return message_; }

 private:
  const char* message_;
};

}  // namespace

namespace std {

void __throw_bad_exception() { throw std::bad_exception(); }
void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
void __throw_bad_cast() { throw std::bad_cast(); }
void __throw_bad_typeid() { throw std::bad_typeid(); }
void __throw_logic_error(const char* message) { throw LibraryFault(message); }
void __throw_domain_error(const char* message) { throw LibraryFault(message); }
void __throw_invalid_argument(const char* message) { throw LibraryFault(message); }
void __throw_length_error(const char* message) { throw LibraryFault(message); }
void __throw_out_of_range(const char* message) { throw LibraryFault(message); }
void __throw_out_of_range_fmt(const char* format, ...) { throw LibraryFault(format); }
void __throw_runtime_error(const char* message) { throw LibraryFault(message); }
void __throw_range_error(const char* message) { throw LibraryFault(message); }
void __throw_overflow_error(const char* message) { throw LibraryFault(message); }
void __throw_underflow_error(const char* message) { throw LibraryFault(message); }
void __throw_system_error(int) { throw LibraryFault("system error"); }

}  // namespace std
