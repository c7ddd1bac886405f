/*
 * Turns the program's device calls into records queued for the box and answers them at once, from
 * the connection's state and from values the box sent earlier. InitDevice builds a sink and a
 * link, later calls use that pair, and FreeDevice or Close takes it down. One mutex is held while
 * the link is used, so no call can replace it under another. Without a link, calls answer 0 or
 * empty text and record nothing.
 */
#include "virtual_box/library/device_session.h"

namespace qv590::box {

// A null window leaves settings empty, so the old link is still closed and the answer is 0.
int DeviceSession::InitDevice(void* window) {
  const std::optional<LinkSettings> settings = window != nullptr ? host_.Settings() : std::nullopt;
  std::lock_guard lock(mutex_);
  CloseLink();
  if (!settings) return 0;
  // The link posts to this sink from its own thread, so the sink is made first and, on the early
  // return below, destroyed last.
  std::unique_ptr<EventSink> sink = host_.SinkFor(window);
  auto link = std::make_unique<DeviceLink>(*settings, *sink);
  // Without a box the window stays registered: a box plugged in later is taken and announced.
  const bool opened = link->Open(WhenAbsent::Wait);
  if (!link->Running()) return 0;
  if (opened) link->Record({.operation = Operation::InitDevice, .window = reinterpret_cast<std::uintptr_t>(window)});
  sink_ = std::move(sink);
  link_ = std::move(link);
  return opened ? 1 : 0;
}

int DeviceSession::GetDevice() { return Act({.operation = Operation::GetDevice}); }

int DeviceSession::FreeDevice() {
  std::lock_guard lock(mutex_);
  if (!link_) return 0;
  const bool hadBox = link_->HadBox();  // a window that waited for a box in vain had nothing to free
  // Recorded before the link closes, because closing still sends queued calls for up to
  // closeGrace.
  link_->Record({.operation = Operation::FreeDevice});
  CloseLink();
  return hadBox ? 1 : 0;
}

void DeviceSession::Close() {
  std::lock_guard lock(mutex_);
  CloseLink();
}

// The caller holds mutex_. The link goes before the sink, since its delivery thread may post there
// until it is stopped.
void DeviceSession::CloseLink() {
  if (link_) link_->Close();
  link_.reset();
  sink_.reset();
}

bool DeviceSession::Forward(const LibraryCall& call) {
  if (!link_) return false;
  link_->Record(call);
  // The call is only queued by now: true means the connection is up, not that the box has acted.
  return link_->Connected();
}

int DeviceSession::Act(const LibraryCall& call) {
  std::lock_guard lock(mutex_);
  // Forward comes first so that a call with refused values is still recorded, though it answers 0.
  return Forward(call) && ValuesAccepted(call) ? 1 : 0;
}

// Needs a link but no connected box: text stored before the box went away can still be read. The
// read also counts against the event that announced the text, which may release the line's next
// value.
int DeviceSession::ReadText(const LibraryCall& call, Field field, char* buffer, std::size_t size) {
  std::lock_guard lock(mutex_);
  if (!link_) return static_cast<int>(CopyText({}, buffer, size));
  link_->Record(call);
  return static_cast<int>(link_->Delivery().ReadText(call.line, field, buffer, size));
}

int DeviceSession::GetCallerID(int line, char* number, char* second, char* third) {
  const int copied = ReadText({.operation = Operation::GetCallerID, .line = line}, Field::CallerId, number,
                              qv590::kLongTextBufferSize);
  // The box reports no name or call time, so the other two fields are empty.
  CopyText({}, second, qv590::kLongTextBufferSize);
  CopyText({}, third, qv590::kLongTextBufferSize);
  return number != nullptr && copied > 0 ? 1 : 0;
}

int DeviceSession::GetDialDigit(int line, char* digits) {
  return ReadText({.operation = Operation::GetDialDigit, .line = line}, Field::Digits, digits,
                  qv590::kLongTextBufferSize);
}

int DeviceSession::GetCollateralDialDigit(int line, char* digits) {
  return ReadText({.operation = Operation::GetCollateralDialDigit, .line = line}, Field::Collateral, digits,
                  qv590::kLongTextBufferSize);
}

int DeviceSession::GetCPUVersion(int line, char* version) {
  return ReadText({.operation = Operation::GetCPUVersion, .line = line}, Field::Version, version,
                  qv590::kShortTextBufferSize);
}

int DeviceSession::GetCPUID(int line, char* id) {
  return ReadText({.operation = Operation::GetCPUID, .line = line}, Field::Id, id, qv590::kShortTextBufferSize);
}

int DeviceSession::GetRingIndex(int line) {
  std::lock_guard lock(mutex_);
  if (!link_) return 0;
  link_->Record({.operation = Operation::GetRingIndex, .line = line});
  return link_->Delivery().ReadRingIndex(line);
}

// The box answers with EVT_PARAMETERS once it has the request.
int DeviceSession::ReadParameter(int line) { return Act({.operation = Operation::ReadParameter, .line = line}); }

int DeviceSession::GetParameter(int line, DeviceParameters* parameters) {
  std::lock_guard lock(mutex_);
  // Forward runs before the null check, so the call is recorded either way. A line whose
  // parameters have not arrived gives default ones and still answers 1.
  if (!Forward({.operation = Operation::GetParameter, .line = line}) || parameters == nullptr) return 0;
  *parameters = link_->Delivery().ReadParameters(line);
  return 1;
}

// Does not go through Act, because the result must be in the call before it is recorded.
int DeviceSession::SetParameter(int line, DeviceParameters* parameters) {
  LibraryCall call{.operation = Operation::SetParameter, .line = line};
  if (parameters != nullptr) call.parameters = *parameters;
  std::lock_guard lock(mutex_);
  const bool boxThere = link_ && link_->Connected();
  // The box stores only accepted values; the journal shows what the program was told.
  call.result = boxThere && parameters != nullptr && ValuesAccepted(call) ? 1 : 0;
  if (link_) link_->Record(call);
  return call.result;
}

int DeviceSession::SetLED(int line, int mode) {
  return Act({.operation = Operation::SetLED, .line = line, .value = mode});
}

int DeviceSession::SetBusy(int line, int state) {
  return Act({.operation = Operation::SetBusy, .line = line, .value = state});
}

int DeviceSession::ShowCollateralPhoneDialed(int on) {
  return Act({.operation = Operation::ShowCollateralPhoneDialed, .value = on});
}

int DeviceSession::SetDialOutStartTalkingTime(int seconds) {
  return Act({.operation = Operation::SetDialOutStartTalkingTime, .value = seconds});
}

int DeviceSession::SetRingOffTime(int seconds) {
  return Act({.operation = Operation::SetRingOffTime, .value = seconds});
}

}  // namespace qv590::box
