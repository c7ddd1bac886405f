// The exported operations of QV590Device.dll: the calling convention and the guard that lets no exception
// out, for each operation of the list. The operations themselves are DeviceSession's.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "device/device_library.h"
#include "virtual_box/library/device_session.h"
#include "virtual_box/library/window_sink.h"
#include "virtual_box/protocol/limits_and_port.h"

namespace {

using qv590::box::DeviceSession;

std::string ExeName() {
  // Room for the longest path the system allows, so a program deep in folders still has its name.
  std::string path(32768, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  const std::string_view full(path.data(), length < path.size() ? length : 0);
  const std::size_t slash = full.find_last_of("\\/");
  const std::string_view name = slash == std::string_view::npos ? full : full.substr(slash + 1);
  // The box takes a name of at most kMaxExeName bytes; a longer one (none that Windows makes) is cut to that.
  return std::string(name.substr(0, qv590::box::kMaxExeName));
}

// The box's port from the environment; the events posted to the program's window.
class ProcessHost final : public qv590::box::SessionHost {
 public:
  std::optional<qv590::box::LinkSettings> Settings() override {
    const auto port = qv590::box::PortSetting(std::getenv(qv590::box::kPortVariable));
    if (!port) return std::nullopt;
    qv590::box::LinkSettings settings;
    settings.port = *port;
    settings.exeName = ExeName();
    return settings;
  }
  std::unique_ptr<qv590::box::EventSink> SinkFor(void* window) override {
    return std::make_unique<qv590::box::WindowSink>(static_cast<HWND>(window));
  }
};

// The library's one state: a C interface has nowhere else to keep it. Never destroyed, so that nothing
// joins threads while the loader lock is held at process exit.
DeviceSession& TheSession() {
  static DeviceSession* const session = new DeviceSession(*new ProcessHost);
  return *session;
}

// An exception answers 0 instead of crossing into the program.
template <typename Operation>
int Guarded(Operation operation) noexcept {
  try {
    return operation();
  } catch (...) {
    return 0;
  }
}

}  // namespace

extern "C" {

#define QV590_EXPORT(name, kind, bytes, travels, parameters, arguments) \
  int QV590_CALL QV590_##name parameters {                              \
    return Guarded([&] { return TheSession().name arguments; });        \
  }
QV590_DEVICE_OPERATIONS(QV590_EXPORT)
#undef QV590_EXPORT

}  // extern "C"
