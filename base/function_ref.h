#pragma once
// FunctionRef: a function, lambda or other callable passed down for the length of one call, without owning it.
// Two words, no allocation, and none of std::function's copy, destroy and type-information code per use.
// The callable must outlive the reference: take it as a parameter, never keep it in a member that lives on.
#include <memory>
#include <type_traits>
#include <utility>

namespace qv590 {

template <typename Signature>
class FunctionRef;

template <typename Result, typename... Args>
class FunctionRef<Result(Args...)> {
 public:
  // Implicit, so that a lambda or a function passes as it is.
  template <typename Function,
            typename = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<Function>, FunctionRef> &&
                                        std::is_invocable_r_v<Result, Function&, Args...>>>
  FunctionRef(Function&& function) noexcept  // NOLINT(google-explicit-constructor)
      : invoke_(&Invoke<std::remove_reference_t<Function>>) {
    if constexpr (std::is_function_v<std::remove_reference_t<Function>>)
      target_.function = reinterpret_cast<void (*)()>(&function);
    else
      target_.object = const_cast<void*>(static_cast<const void*>(std::addressof(function)));
  }

  Result operator()(Args... args) const { return invoke_(target_, std::forward<Args>(args)...); }

 private:
  // A function pointer may not pass through void*, so a plain function has a member of its own.
  union Target {
    void* object;
    void (*function)();
  };

  template <typename Function>
  static Result Invoke(Target target, Args... args) {
    if constexpr (std::is_function_v<Function>)
      return reinterpret_cast<Function*>(target.function)(std::forward<Args>(args)...);
    else
      return (*static_cast<Function*>(target.object))(std::forward<Args>(args)...);
  }

  Target target_;
  Result (*invoke_)(Target, Args...);
};

}  // namespace qv590
