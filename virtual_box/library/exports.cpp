// The exported operations of QV590Device.dll: the window, the calling convention and the guard that lets no
// exception out. The operations themselves are DeviceSession's.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "device/device_library.h"
#include "virtual_box/library/device_session.h"
#include "virtual_box/library/window_sink.h"
#include "virtual_box/protocol/wire.h"

namespace {

using qv590::box::DeviceSession;

// The library's one state: a C interface has nowhere else to keep it. Never destroyed, so that nothing
// joins threads while the loader lock is held at process exit.
DeviceSession& TheSession() {
  static DeviceSession* const session = new DeviceSession;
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

// One of the session's operations, guarded.
template <auto Operation, typename... Arguments>
int Run(Arguments... arguments) noexcept {
  return Guarded([&] { return (TheSession().*Operation)(arguments...); });
}

std::string ExeName() {
  // Room for the longest path the system allows, so a program deep in folders still has its name.
  std::string path(32768, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  const std::string_view full(path.data(), length < path.size() ? length : 0);
  const std::size_t slash = full.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? full : full.substr(slash + 1));
}

int InitSession(HWND window) {
  DeviceSession& session = TheSession();
  const auto port = qv590::box::PortSetting(std::getenv(qv590::box::kPortVariable));
  if (!port || window == nullptr) {
    session.Close();  // a second init replaces the first, even when it fails
    return 0;
  }
  qv590::box::LinkSettings settings;
  settings.port = *port;
  settings.exeName = ExeName();
  return session.InitDevice(reinterpret_cast<std::uintptr_t>(window), std::make_unique<qv590::box::WindowSink>(window),
                            settings);
}

}  // namespace

extern "C" {

int QV590_CALL QV590_InitDevice(HWND window) {
  return Guarded([window] { return InitSession(window); });
}

int QV590_CALL QV590_GetDevice() { return Run<&DeviceSession::GetDevice>(); }
int QV590_CALL QV590_FreeDevice() { return Run<&DeviceSession::FreeDevice>(); }
int QV590_CALL QV590_GetCallerID(int line, char* number, char* second, char* third) {
  return Run<&DeviceSession::GetCallerID>(line, number, second, third);
}
int QV590_CALL QV590_GetDialDigit(int line, char* digits) { return Run<&DeviceSession::GetDialDigit>(line, digits); }
int QV590_CALL QV590_GetCollateralDialDigit(int line, char* digits) {
  return Run<&DeviceSession::GetCollateralDialDigit>(line, digits);
}
int QV590_CALL QV590_GetRingIndex(int line) { return Run<&DeviceSession::GetRingIndex>(line); }
int QV590_CALL QV590_GetCPUVersion(int line, char* version) {
  return Run<&DeviceSession::GetCPUVersion>(line, version);
}
int QV590_CALL QV590_GetCPUID(int line, char* id) { return Run<&DeviceSession::GetCPUID>(line, id); }
int QV590_CALL QV590_ReadParameter(int line) { return Run<&DeviceSession::ReadParameter>(line); }
int QV590_CALL QV590_GetParameter(int line, DeviceParameters* parameters) {
  return Run<&DeviceSession::GetParameter>(line, parameters);
}
int QV590_CALL QV590_SetParameter(int line, DeviceParameters* parameters) {
  return Run<&DeviceSession::SetParameter>(line, parameters);
}
int QV590_CALL QV590_SetLED(int line, int mode) { return Run<&DeviceSession::SetLED>(line, mode); }
int QV590_CALL QV590_SetBusy(int line, int state) { return Run<&DeviceSession::SetBusy>(line, state); }
int QV590_CALL QV590_ShowCollateralPhoneDialed(int on) { return Run<&DeviceSession::ShowCollateralPhoneDialed>(on); }
int QV590_CALL QV590_SetDialOutStartTalkingTime(int seconds) {
  return Run<&DeviceSession::SetDialOutStartTalkingTime>(seconds);
}
int QV590_CALL QV590_SetRingOffTime(int seconds) { return Run<&DeviceSession::SetRingOffTime>(seconds); }

}  // extern "C"
