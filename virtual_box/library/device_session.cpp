#include "device_session.h"

namespace qv590box {
namespace {

bool IsLine(int line) { return line >= 0 && line < qv590::kLineCount; }

}  // namespace

int DeviceSession::InitDevice(std::uint64_t window, std::unique_ptr<EventSink> sink, const LinkSettings& settings) {
  std::lock_guard lock(mutex_);
  CloseLink();
  auto link = std::make_unique<DeviceLink>(settings, *sink);
  if (!link->Open()) return 0;
  link->Record(CallRecord(Operation::InitDevice, {static_cast<std::int64_t>(window)}));
  sink_ = std::move(sink);
  link_ = std::move(link);
  return 1;
}

int DeviceSession::GetDevice() {
  std::lock_guard lock(mutex_);
  return Forward(CallRecord(Operation::GetDevice, {})) ? 1 : 0;
}

int DeviceSession::FreeDevice() {
  std::lock_guard lock(mutex_);
  if (!link_) return 0;
  link_->Record(CallRecord(Operation::FreeDevice, {}));
  CloseLink();
  return 1;
}

void DeviceSession::Close() {
  std::lock_guard lock(mutex_);
  CloseLink();
}

void DeviceSession::CloseLink() {
  if (link_) link_->Close();
  link_.reset();
  sink_.reset();
}

bool DeviceSession::Forward(const CallRecord& call) {
  if (!link_) return false;
  link_->Record(call);
  return link_->Connected();
}

int DeviceSession::ReadText(const CallRecord& call, int line, Field field, char* buffer, std::size_t size) {
  std::lock_guard lock(mutex_);
  if (!link_) return static_cast<int>(CopyText({}, buffer, size));
  link_->Record(call);
  return static_cast<int>(link_->Delivery().ReadText(line, field, buffer, size));
}

int DeviceSession::GetCallerID(int line, char* number, char* second, char* third) {
  const int copied =
      ReadText(CallRecord(Operation::GetCallerID, {line}), line, Field::CallerId, number, qv590::kLongTextBufferSize);
  // The box reports no name or call time, so the other two fields are empty.
  CopyText({}, second, qv590::kLongTextBufferSize);
  CopyText({}, third, qv590::kLongTextBufferSize);
  return number != nullptr && copied > 0 ? 1 : 0;
}

int DeviceSession::GetDialDigit(int line, char* digits) {
  return ReadText(CallRecord(Operation::GetDialDigit, {line}), line, Field::Digits, digits, qv590::kLongTextBufferSize);
}

int DeviceSession::GetCollateralDialDigit(int line, char* digits) {
  return ReadText(CallRecord(Operation::GetCollateralDialDigit, {line}), line, Field::Collateral, digits,
                  qv590::kLongTextBufferSize);
}

int DeviceSession::GetCPUVersion(int line, char* version) {
  return ReadText(CallRecord(Operation::GetCPUVersion, {line}), line, Field::Version, version,
                  qv590::kShortTextBufferSize);
}

int DeviceSession::GetCPUID(int line, char* id) {
  return ReadText(CallRecord(Operation::GetCPUID, {line}), line, Field::Id, id, qv590::kShortTextBufferSize);
}

int DeviceSession::GetRingIndex(int line) {
  std::lock_guard lock(mutex_);
  if (!link_) return 0;
  link_->Record(CallRecord(Operation::GetRingIndex, {line}));
  return link_->Delivery().ReadRingIndex(line);
}

int DeviceSession::ReadParameter(int line) {
  // The box answers with EVT_PARAMETERS once it has the request.
  std::lock_guard lock(mutex_);
  return Forward(CallRecord(Operation::ReadParameter, {line})) && IsLine(line) ? 1 : 0;
}

int DeviceSession::GetParameter(int line, DeviceParameters* parameters) {
  std::lock_guard lock(mutex_);
  if (!Forward(CallRecord(Operation::GetParameter, {line})) || parameters == nullptr) return 0;
  *parameters = link_->Delivery().ReadParameters(line);
  return 1;
}

int DeviceSession::SetParameter(int line, const DeviceParameters* parameters) {
  const bool valid = parameters != nullptr && IsLine(line) && ParametersInRange(*parameters);
  const DeviceParameters values = parameters ? *parameters : DeviceParameters{};
  std::lock_guard lock(mutex_);
  const bool boxThere = link_ && link_->Connected();
  CallRecord call(Operation::SetParameter, {line, values.ringOn, values.ringOff, values.hookOn, values.hookOff,
                                            values.callerIdOverTime, values.noLineTime});
  // The box stores only accepted values; the journal shows what the program was told.
  call.withResult = true;
  call.result = boxThere && valid ? 1 : 0;
  if (link_) link_->Record(call);
  return call.result;
}

int DeviceSession::SetLED(int line, int mode) {
  std::lock_guard lock(mutex_);
  return Forward(CallRecord(Operation::SetLED, {line, mode})) && IsLine(line) && mode >= 1 && mode <= 10 ? 1 : 0;
}

int DeviceSession::SetBusy(int line, int state) {
  std::lock_guard lock(mutex_);
  return Forward(CallRecord(Operation::SetBusy, {line, state})) && IsLine(line) && (state == 0 || state == 1) ? 1 : 0;
}

int DeviceSession::ShowCollateralPhoneDialed(int on) {
  std::lock_guard lock(mutex_);
  return Forward(CallRecord(Operation::ShowCollateralPhoneDialed, {on})) ? 1 : 0;
}

int DeviceSession::SetDialOutStartTalkingTime(int seconds) {
  std::lock_guard lock(mutex_);
  return Forward(CallRecord(Operation::SetDialOutStartTalkingTime, {seconds})) ? 1 : 0;
}

int DeviceSession::SetRingOffTime(int seconds) {
  std::lock_guard lock(mutex_);
  return Forward(CallRecord(Operation::SetRingOffTime, {seconds})) ? 1 : 0;
}

}  // namespace qv590box
