#include "logger/core/caller_logger.h"

#include <climits>
#include <string>

#include "base/decimal_text.h"
#include "base/utf8.h"
#include "device/library_text.h"
#include "logger/core/address_template.h"
#include "logger/core/app_directory.h"
#include "logger/core/call_texts.h"

namespace qv590::logger {

CallerLogger::CallerLogger(DeviceApi& device, LoggerPlatform& platform, LoggerView& view, const UrlSetting& url)
    : device_(device), platform_(platform), view_(view), url_(url) {}

void CallerLogger::OnDeviceEvent(const DeviceEvent& event) {
  switch (event.code) {
    case EVT_CALLER_ID: return OnCallerId(event.line);
    case EVT_USB_ENABLE: OnUsbStateChanged(true); break;
    case EVT_USB_DISABLE: OnUsbStateChanged(false); break;
    case EVT_LINE_STATE:
    case EVT_MISSED_CALL:
    case EVT_TALK_TIME: break;
    default: return;
  }
  // Only heard, never acted on here: a hub shows the lines, the history what became of the calls.
  if (event.line < 0 || event.line >= kLineCount) return;
  for (CallListener* listener : office_.listeners) listener->OnLineEvent(event.line + 1, event.code, event.data);
}

int CallerLogger::CallCounter() const { return callCounter_; }

void CallerLogger::SetOffice(Office office) { office_ = std::move(office); }

void CallerLogger::AnnounceBox(bool online) {
  for (CallListener* listener : office_.listeners) listener->OnBoxStateChanged(online);
}

void CallerLogger::OnCallerId(int line) {
  char numberBuffer[kLongTextBufferSize] = {};
  char secondBuffer[kLongTextBufferSize] = {};
  char thirdBuffer[kLongTextBufferSize] = {};
  device_.GetCallerID(line, numberBuffer, secondBuffer, thirdBuffer);
  const std::string_view number = ReadLibraryText(numberBuffer);
  if (number.empty()) return;

  CallRecord call;
  call.lineNumber = line + 1;
  call.time = platform_.Now();  // the one reading every text of this call uses
  call.utcOffsetMinutes = platform_.UtcOffsetMinutes();
  call.number = platform_.WidenAnsi(number);
  call.numberUtf8 = Utf8FromWide(call.number);
  call.numberCodePage = number;
  LogCall(call, true);
  for (CallListener* listener : office_.listeners) listener->OnCallLogged(call);
}

CallRecord CallerLogger::LogCallFromElsewhere(const ReceivedCall& received) {
  const bool openPage =
      peerPages_.MayOpen(PeerClock{received.time, received.utcOffsetMinutes},
                         PeerClock{platform_.Now(), platform_.UtcOffsetMinutes()}, received.receivedAt);
  CallRecord call;
  call.lineNumber = received.lineNumber;
  call.time = received.time;
  call.utcOffsetMinutes = received.utcOffsetMinutes;
  call.number = received.number;
  call.numberUtf8 = received.numberUtf8;
  call.numberCodePage = platform_.NarrowAnsi(received.number);
  call.fromElsewhere = true;
  LogCall(call, openPage, received.name);
  return call;
}

void CallerLogger::LogCall(CallRecord& call, bool openPage, std::string knownName) {
  // A program folder that is not known holds no log: the call is still shown, counted and opened.
  std::optional<int> counterUsed = callCounter_;
  if (const std::optional<std::wstring> appDirectory = AppDirectoryOf(platform_.ModulePath())) {
    const std::wstring logDirectory = *appDirectory + L"\\Log\\";
    if (FitsPathBuffer(logDirectory)) platform_.CreateDirectory(logDirectory);
    counterUsed = WriteCallLog(logDirectory, call);
  }
  call.counter = counterUsed.value_or(callCounter_);
  // Every name taken: no file was written, and an earlier call's file name would mislead. A folder that is not
  // known still shows the name the file would have had.
  if (!counterUsed) call.logFile.clear();
  if (counterUsed && call.logFile.empty()) call.logFile = CallLogFileName(call.lineNumber, call.time, call.counter);
  AppendCallDate(call.calldate, call.time);
  call.id = CallId(office_.desk, call.calldate, call.lineNumber, call.counter);
  if (office_.directory != nullptr) call.name = office_.directory->NameFor(call.numberUtf8);
  if (call.name.empty()) call.name = std::move(knownName);

  view_.SetFieldText(LoggerField::CallerId, call.number);
  view_.SetFieldText(LoggerField::LineId, LineNumberText(call.lineNumber));
  view_.SetFieldText(LoggerField::LogFile, std::wstring(call.logFile.begin(), call.logFile.end()));  // ASCII
  view_.SetFieldText(LoggerField::CallDateTime, CallDateTimeText(call.time));
  callCounter_ = call.counter == INT_MAX ? INT_MAX : call.counter + 1;
  if (openPage) call.address = OpenCallAddress(call);
  // A call from another desk gives a notice only when it may open its page: a flood of calls from the broker
  // would otherwise bury the user in balloons. Every call is still logged and shown.
  if (office_.notifier != nullptr && (openPage || !call.fromElsewhere)) {
    const std::optional<std::wstring> name = WideFromUtf8(call.name);
    office_.notifier->ShowCallNotice(CallNoticeTitle(call.lineNumber),
                                     CallNoticeText(name.value_or(std::wstring()), call.number));
  }
}

std::wstring CallerLogger::OpenCallAddress(const CallRecord& call) {
  const std::wstring& urlBase = url_.UrlBaseText();
  if (!office_.templates || !IsAddressTemplate(urlBase)) {
    std::wstring address = CallAddress(urlBase, call.AddressBytes(), call.lineNumber, call.calldate);
    platform_.OpenAddress(address);
    return address;
  }
  CallValues values;
  values.number = call.numberUtf8;
  if (office_.directory != nullptr) values.numberE164 = office_.directory->E164For(call.numberUtf8);
  values.name = call.name;
  AppendDecimal(values.line, call.lineNumber);
  values.calldate = call.calldate;
  values.desk = office_.desk;
  values.id = call.id;
  std::optional<std::wstring> address = TemplateAddress(urlBase, values);
  if (!address) return {};
  platform_.OpenAddress(*address);
  return std::move(*address);
}

std::optional<int> CallerLogger::WriteCallLog(const std::wstring& logDirectory, CallRecord& call) {
  const std::string record = CallLogRecord(call.lineNumber, call.numberCodePage);
  // An earlier run (or a colliding time sum) may already own a name: never replace it, take the next free one.
  for (int tries = 0, counter = callCounter_; tries < kLogFileNameTries; ++tries, ++counter) {
    call.logFile = CallLogFileName(call.lineNumber, call.time, counter);
    const std::wstring path = logDirectory + std::wstring(call.logFile.begin(), call.logFile.end());  // ASCII
    if (!FitsPathBuffer(path)) return counter;
    const FileCreateResult result = platform_.CreateNewFile(path, record);
    if (result != FileCreateResult::NameTaken || counter == INT_MAX) return counter;
  }
  return std::nullopt;  // no free name within the bound: the call goes unlogged
}

void CallerLogger::OnUsbStateChanged(bool enabled) {
  view_.EnableField(LoggerField::OpenUrl, enabled);
  view_.SetFieldText(LoggerField::LineId, enabled ? L"USB Enable" : L"USB Disable");
  for (CallListener* listener : office_.listeners) listener->OnBoxStateChanged(enabled);
}

}  // namespace qv590::logger
