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
  for (CallListener* listener : {history_, listener_})
    if (listener != nullptr) listener->OnLineEvent(event.line + 1, event.code, event.data);
}

int CallerLogger::CallCounter() const { return callCounter_; }

void CallerLogger::OnCallerId(int line) {
  char numberBuffer[kLongTextBufferSize] = {};
  char secondBuffer[kLongTextBufferSize] = {};
  char thirdBuffer[kLongTextBufferSize] = {};
  device_.GetCallerID(line, numberBuffer, secondBuffer, thirdBuffer);
  const std::string number(ReadLibraryText(numberBuffer));
  if (number.empty()) return;

  const LocalTime time = platform_.Now();  // the one reading every text of this call uses
  const LoggedCall call = LogCall(line + 1, CallNumber{platform_.WidenAnsi(number), number, number}, time, true);
  for (CallListener* listener : {history_, listener_})
    if (listener != nullptr) listener->OnCallLogged(call);
}

void CallerLogger::SetListener(CallListener* listener) { listener_ = listener; }

void CallerLogger::SetHistory(CallListener* history) { history_ = history; }

void CallerLogger::SetDirectory(CallDirectory* directory) { directory_ = directory; }

void CallerLogger::SetNotifier(CallNotifier* notifier) { notifier_ = notifier; }

void CallerLogger::SetDeskName(std::string desk) { desk_ = std::move(desk); }

void CallerLogger::SetTemplatesEnabled(bool enabled) { templates_ = enabled; }

void CallerLogger::LogCallFromElsewhere(const ReceivedCall& call) {
  const bool openPage = peerPages_.MayOpen(call.time, platform_.Now(), call.receivedAt);
  LogCall(call.lineNumber, CallNumber{call.number, platform_.NarrowAnsi(call.number), call.numberUtf8}, call.time,
          openPage, call.name);
}

LoggedCall CallerLogger::LogCall(int lineNumber, const CallNumber& number, const LocalTime& time, bool openPage,
                                 std::string knownName) {
  // A program folder that is not known holds no log: the call is still shown, counted and opened.
  std::optional<int> counterUsed = callCounter_;
  if (const std::optional<std::wstring> appDirectory = AppDirectoryOf(platform_.ModulePath())) {
    const std::wstring logDirectory = *appDirectory + L"\\Log\\";
    if (FitsPathBuffer(logDirectory)) platform_.CreateDirectory(logDirectory);
    counterUsed = WriteCallLog(logDirectory, lineNumber, time, CallLogRecord(lineNumber, number.record));
  }
  const int counted = counterUsed.value_or(callCounter_);

  // Every name taken: no file was written, and an earlier call's file name would mislead.
  LoggedCall call{lineNumber,
                  number.shown,
                  time,
                  counted,
                  counterUsed ? CallLogFileName(lineNumber, time, *counterUsed) : std::wstring(),
                  {},
                  {}};
  const std::string utf8Number = Utf8FromWide(call.number);
  if (directory_ != nullptr) call.name = directory_->NameFor(utf8Number);
  if (call.name.empty()) call.name = std::move(knownName);
  view_.SetFieldText(LoggerField::CallerId, call.number);
  view_.SetFieldText(LoggerField::LineId, LineNumberText(lineNumber));
  view_.SetFieldText(LoggerField::LogFile, call.logFileName);
  view_.SetFieldText(LoggerField::CallDateTime, CallDateTimeText(time));
  callCounter_ = counted == INT_MAX ? INT_MAX : counted + 1;
  if (openPage) call.address = OpenCallAddress(call, number.addressBytes, utf8Number);
  if (notifier_ != nullptr) {
    const std::optional<std::wstring> name = WideFromUtf8(call.name);
    notifier_->ShowCallNotice(CallNoticeTitle(lineNumber), CallNoticeText(name.value_or(std::wstring()), call.number));
  }
  return call;
}

std::wstring CallerLogger::OpenCallAddress(const LoggedCall& call, const std::string& addressBytes,
                                           const std::string& utf8Number) {
  const std::wstring urlBase = platform_.WidenAnsi(url_.UrlBase());
  if (!templates_ || !IsAddressTemplate(urlBase)) {
    std::wstring address = CallAddress(urlBase, addressBytes, call.lineNumber, call.time);
    platform_.OpenAddress(address);
    return address;
  }
  CallValues values;
  values.number = utf8Number;
  if (directory_ != nullptr) values.numberE164 = directory_->E164For(utf8Number);
  values.name = call.name;
  AppendDecimal(values.line, call.lineNumber);
  AppendCallDate(values.calldate, call.time);
  values.desk = desk_;
  values.id = CallId(desk_, values.calldate, call.lineNumber, call.counter);
  std::optional<std::wstring> address = TemplateAddress(urlBase, values);
  if (!address) return {};
  platform_.OpenAddress(*address);
  return std::move(*address);
}

std::optional<int> CallerLogger::WriteCallLog(const std::wstring& logDirectory, int lineNumber, const LocalTime& time,
                                              const std::string& record) {
  // An earlier run (or a colliding time sum) may already own a name: never replace it, take the next free one.
  for (int tries = 0, counter = callCounter_; tries < kLogFileNameTries; ++tries, ++counter) {
    const std::wstring path = logDirectory + CallLogFileName(lineNumber, time, counter);
    if (!FitsPathBuffer(path)) return counter;
    const FileCreateResult result = platform_.CreateNewFile(path, record);
    if (result != FileCreateResult::NameTaken || counter == INT_MAX) return counter;
  }
  return std::nullopt;  // no free name within the bound: the call goes unlogged
}

void CallerLogger::OnUsbStateChanged(bool enabled) {
  view_.EnableField(LoggerField::OpenUrl, enabled);
  view_.SetFieldText(LoggerField::LineId, enabled ? L"USB Enable" : L"USB Disable");
  if (listener_ != nullptr) listener_->OnBoxStateChanged(enabled);
}

}  // namespace qv590::logger
