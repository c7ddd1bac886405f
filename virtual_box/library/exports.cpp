// The exported operations of QV590Device.dll. Each one is journalled by the box, answers from what the
// library has stored, and lets no exception out.
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "device/device_library.h"
#include "library/device_link.h"
#include "library/window_sink.h"

namespace {

using qv590box::DeviceLink;
using qv590box::LineData;

// The library's one state: a C interface has nowhere else to keep it. Never destroyed, so that nothing
// joins threads while the loader lock is held at process exit.
struct Library {
  std::mutex mutex;
  std::unique_ptr<qv590box::WindowSink> sink;
  std::unique_ptr<DeviceLink> link;
};

Library& TheLibrary() {
  static Library* const library = new Library;
  return *library;
}

std::string ExeName() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string full(path);
  const std::size_t slash = full.find_last_of("\\/");
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

std::string HandleText(HWND window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  return text;
}

std::string Words(std::initializer_list<long long> values) {
  std::string text;
  for (const long long value : values) {
    text += ' ';
    text += std::to_string(value);
  }
  return text;
}

// Runs one operation with the link (null when not initialised) after forwarding the call to the box.
template <typename Operation>
int WithLink(const std::string& call, Operation operation) noexcept {
  try {
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    if (library.link) library.link->Call(call);
    return operation(library.link.get());
  } catch (...) {
    return 0;
  }
}

LineData Stored(DeviceLink* link, int line) { return link ? link->Store().Get(line) : LineData{}; }

int CopyOut(const std::string& text, char* buffer, std::size_t size) {
  return static_cast<int>(qv590box::CopyText(text, buffer, size));
}

bool IsLine(int line) { return line >= 0 && line < qv590::kLineCount; }

}  // namespace

extern "C" {

int QV590_CALL QV590_InitDevice(HWND window) {
  try {
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    if (library.link) library.link->Close();
    library.link.reset();
    const auto port = qv590box::PortFromEnvironment();
    if (!port || window == nullptr) return 0;
    auto sink = std::make_unique<qv590box::WindowSink>(window);
    qv590box::LinkSettings settings;
    settings.port = *port;
    settings.exeName = ExeName();
    auto link = std::make_unique<DeviceLink>(settings, *sink);
    if (!link->Open()) return 0;
    link->Call("QV590_InitDevice " + HandleText(window));
    library.sink = std::move(sink);
    library.link = std::move(link);
    return 1;
  } catch (...) {
    return 0;
  }
}

int QV590_CALL QV590_GetDevice() {
  return WithLink("QV590_GetDevice", [](DeviceLink* link) { return link && link->Connected() ? 1 : 0; });
}

int QV590_CALL QV590_FreeDevice() {
  try {
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    if (!library.link) return 0;
    library.link->Call("QV590_FreeDevice");
    library.link->Close();
    library.link.reset();
    library.sink.reset();
    return 1;
  } catch (...) {
    return 0;
  }
}

int QV590_CALL QV590_GetCallerID(int line, char* number, char* second, char* third) {
  return WithLink("QV590_GetCallerID" + Words({line}), [&](DeviceLink* link) {
    const std::string callerId = Stored(link, line).callerId;
    CopyOut(callerId, number, qv590::kLongTextBufferSize);
    // The box reports no name or call time, so the other two fields are empty.
    CopyOut({}, second, qv590::kLongTextBufferSize);
    CopyOut({}, third, qv590::kLongTextBufferSize);
    return number != nullptr && !callerId.empty() ? 1 : 0;
  });
}

int QV590_CALL QV590_GetDialDigit(int line, char* digits) {
  return WithLink("QV590_GetDialDigit" + Words({line}), [&](DeviceLink* link) {
    return CopyOut(Stored(link, line).digits, digits, qv590::kLongTextBufferSize);
  });
}

int QV590_CALL QV590_GetCollateralDialDigit(int line, char* digits) {
  return WithLink("QV590_GetCollateralDialDigit" + Words({line}), [&](DeviceLink* link) {
    return CopyOut(Stored(link, line).collateral, digits, qv590::kLongTextBufferSize);
  });
}

int QV590_CALL QV590_GetRingIndex(int line) {
  return WithLink("QV590_GetRingIndex" + Words({line}),
                  [&](DeviceLink* link) { return Stored(link, line).ringIndex; });
}

int QV590_CALL QV590_GetCPUVersion(int line, char* version) {
  return WithLink("QV590_GetCPUVersion" + Words({line}), [&](DeviceLink* link) {
    return CopyOut(Stored(link, line).version, version, qv590::kShortTextBufferSize);
  });
}

int QV590_CALL QV590_GetCPUID(int line, char* id) {
  return WithLink("QV590_GetCPUID" + Words({line}), [&](DeviceLink* link) {
    return CopyOut(Stored(link, line).id, id, qv590::kShortTextBufferSize);
  });
}

int QV590_CALL QV590_ReadParameter(int line) {
  // The box answers with EVT_PARAMETERS once it has the request.
  return WithLink("QV590_ReadParameter" + Words({line}),
                  [&](DeviceLink* link) { return link && IsLine(line) ? 1 : 0; });
}

int QV590_CALL QV590_GetParameter(int line, DeviceParameters* parameters) {
  return WithLink("QV590_GetParameter" + Words({line}), [&](DeviceLink* link) {
    if (parameters == nullptr || !link) return 0;
    *parameters = Stored(link, line).parameters;
    return 1;
  });
}

int QV590_CALL QV590_SetParameter(int line, DeviceParameters* parameters) {
  try {
    const bool accepted = parameters != nullptr && IsLine(line) && qv590box::ParametersInRange(*parameters);
    const DeviceParameters values = parameters ? *parameters : DeviceParameters{};
    const std::string call = "QV590_SetParameter" + Words({line, values.ringOn, values.ringOff, values.hookOn,
                                                           values.hookOff, values.callerIdOverTime,
                                                           values.noLineTime});
    // The box stores only accepted values; the journal shows what the program was told.
    return WithLink(call + (accepted ? " -> 1" : " -> 0"),
                    [&](DeviceLink* link) { return link && accepted ? 1 : 0; });
  } catch (...) {
    return 0;
  }
}

int QV590_CALL QV590_SetLED(int line, int mode) {
  return WithLink("QV590_SetLED" + Words({line, mode}),
                  [&](DeviceLink* link) { return link && IsLine(line) && mode >= 1 && mode <= 10 ? 1 : 0; });
}

int QV590_CALL QV590_SetBusy(int line, int state) {
  return WithLink("QV590_SetBusy" + Words({line, state}),
                  [&](DeviceLink* link) { return link && IsLine(line) && (state == 0 || state == 1) ? 1 : 0; });
}

int QV590_CALL QV590_ShowCollateralPhoneDialed(int on) {
  return WithLink("QV590_ShowCollateralPhoneDialed" + Words({on}), [](DeviceLink* link) { return link ? 1 : 0; });
}

int QV590_CALL QV590_SetDialOutStartTalkingTime(int seconds) {
  return WithLink("QV590_SetDialOutStartTalkingTime" + Words({seconds}),
                  [](DeviceLink* link) { return link ? 1 : 0; });
}

int QV590_CALL QV590_SetRingOffTime(int seconds) {
  return WithLink("QV590_SetRingOffTime" + Words({seconds}), [](DeviceLink* link) { return link ? 1 : 0; });
}

}  // extern "C"
