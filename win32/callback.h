#pragma once
// Callback: what a control calls when its event happens, set by the window that owns both. A lambda capturing
// at most two pointers' worth (typically `this` and a value) is kept inside the object itself: no allocation
// and, unlike std::function, no copy or destroy code generated per handler.
#include <new>
#include <type_traits>

namespace qv590::win32 {

class Callback {
 public:
  Callback() = default;

  template <typename Function>
  requires(!std::is_same_v<std::decay_t<Function>, Callback>)
      Callback(Function function)  // NOLINT: implicit, so that `button.onClick = [this] { ... };` reads naturally
      : invoke_(&Invoke<Function>) {
    static_assert(sizeof(Function) <= sizeof(storage_) && alignof(Function) <= alignof(void*),
                  "a handler captures at most two pointers");
    static_assert(std::is_trivially_copyable_v<Function> && std::is_trivially_destructible_v<Function>,
                  "a handler captures pointers and plain values only");
    ::new (static_cast<void*>(storage_)) Function(function);
  }

  explicit operator bool() const { return invoke_ != nullptr; }
  void operator()() const {
    if (invoke_ != nullptr) invoke_(storage_);
  }

 private:
  template <typename Function>
  static void Invoke(const unsigned char* storage) {
    (*std::launder(reinterpret_cast<const Function*>(storage)))();
  }

  alignas(void*) unsigned char storage_[2 * sizeof(void*)] = {};
  void (*invoke_)(const unsigned char*) = nullptr;
};

}  // namespace qv590::win32
