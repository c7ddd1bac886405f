// The exported operations of QV590Device.dll: the window, the calling convention and the guard that lets no
// exception out. The operations themselves are DeviceSession's.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "device/device_library.h"
#include "library/device_session.h"
#include "library/window_sink.h"

namespace {

using qv590box::DeviceSession;

// The library's one state: a C interface has nowhere else to keep it. Never destroyed, so that nothing
// joins threads while the loader lock is held at process exit.
DeviceSession& TheSession() {
  static DeviceSession* const session = new DeviceSession;
  return *session;
}

template <typename Operation>
int Guarded(Operation operation) noexcept {
  try {
    return operation(TheSession());
  } catch (...) {
    return 0;
  }
}

std::string ExeName() {
  // Room for the longest path the system allows, so a program deep in folders still has its name.
  std::string path(32768, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  const std::string_view full(path.data(), length < path.size() ? length : 0);
  const std::size_t slash = full.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? full : full.substr(slash + 1));
}

}  // namespace

extern "C" {

int QV590_CALL QV590_InitDevice(HWND window) {
  return Guarded([window](DeviceSession& session) {
    const auto port = qv590box::PortFromEnvironment();
    if (!port || window == nullptr) {
      session.Close();  // a second init replaces the first, even when it fails
      return 0;
    }
    qv590box::LinkSettings settings;
    settings.port = *port;
    settings.exeName = ExeName();
    return session.InitDevice(reinterpret_cast<std::uintptr_t>(window), std::make_unique<qv590box::WindowSink>(window),
                              settings);
  });
}

int QV590_CALL QV590_GetDevice() {
  return Guarded([](DeviceSession& s) { return s.GetDevice(); });
}

int QV590_CALL QV590_FreeDevice() {
  return Guarded([](DeviceSession& s) { return s.FreeDevice(); });
}

int QV590_CALL QV590_GetCallerID(int line, char* number, char* second, char* third) {
  return Guarded([&](DeviceSession& s) { return s.GetCallerID(line, number, second, third); });
}

int QV590_CALL QV590_GetDialDigit(int line, char* digits) {
  return Guarded([&](DeviceSession& s) { return s.GetDialDigit(line, digits); });
}

int QV590_CALL QV590_GetCollateralDialDigit(int line, char* digits) {
  return Guarded([&](DeviceSession& s) { return s.GetCollateralDialDigit(line, digits); });
}

int QV590_CALL QV590_GetRingIndex(int line) {
  return Guarded([&](DeviceSession& s) { return s.GetRingIndex(line); });
}

int QV590_CALL QV590_GetCPUVersion(int line, char* version) {
  return Guarded([&](DeviceSession& s) { return s.GetCPUVersion(line, version); });
}

int QV590_CALL QV590_GetCPUID(int line, char* id) {
  return Guarded([&](DeviceSession& s) { return s.GetCPUID(line, id); });
}

int QV590_CALL QV590_ReadParameter(int line) {
  return Guarded([&](DeviceSession& s) { return s.ReadParameter(line); });
}

int QV590_CALL QV590_GetParameter(int line, DeviceParameters* parameters) {
  return Guarded([&](DeviceSession& s) { return s.GetParameter(line, parameters); });
}

int QV590_CALL QV590_SetParameter(int line, DeviceParameters* parameters) {
  return Guarded([&](DeviceSession& s) { return s.SetParameter(line, parameters); });
}

int QV590_CALL QV590_SetLED(int line, int mode) {
  return Guarded([&](DeviceSession& s) { return s.SetLED(line, mode); });
}

int QV590_CALL QV590_SetBusy(int line, int state) {
  return Guarded([&](DeviceSession& s) { return s.SetBusy(line, state); });
}

int QV590_CALL QV590_ShowCollateralPhoneDialed(int on) {
  return Guarded([&](DeviceSession& s) { return s.ShowCollateralPhoneDialed(on); });
}

int QV590_CALL QV590_SetDialOutStartTalkingTime(int seconds) {
  return Guarded([&](DeviceSession& s) { return s.SetDialOutStartTalkingTime(seconds); });
}

int QV590_CALL QV590_SetRingOffTime(int seconds) {
  return Guarded([&](DeviceSession& s) { return s.SetRingOffTime(seconds); });
}

}  // extern "C"
