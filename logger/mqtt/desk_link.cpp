#include "logger/mqtt/desk_link.h"

#include "logger/mqtt/call_message.h"
#include "base/utf8.h"
#include "base/wipe.h"

namespace qv590::logger {

using mqtt::ClientOptions;
using mqtt::Millis;
using mqtt::Transport;
using mqtt::Will;
namespace {

constexpr char kOnline[] = "online";
constexpr char kOffline[] = "offline";

}  // namespace

DeskTopics::DeskTopics(const MqttSettings& settings) : call(settings.topic + "/call") {
  const std::string desk = settings.topic + "/desk/" + settings.desk;
  box = desk + "/box";
  status = desk + "/status";
}

ClientOptions DeskClientOptions(const MqttSettings& settings, const DeskTopics& topics) {
  ClientOptions options;
  options.connect.clientId = "ringbook-" + settings.desk;
  options.connect.cleanSession = false;  // the broker keeps a subscriber's calls while it is away
  options.connect.keepAliveSeconds = 30;
  options.connect.will = Will{topics.status, kOffline, 1, true};
  options.connect.username = settings.username;
  options.connect.password = settings.password;
  if (settings.subscribe) options.subscriptions.push_back(topics.call);
  return options;
}

DeskLink::DeskLink(MqttSettings settings, Transport& transport, OutboxFile& outboxFile, std::wstring outboxPath,
                   ReceivedCallSink& sink)
    : settings_(std::move(settings)),
      topics_(settings_),
      client_(DeskClientOptions(settings_, topics_), transport, *this),
      outbox_(outboxFile, std::move(outboxPath)),
      sink_(sink) {
  if (settings_.password) WipeString(*settings_.password);  // the client has its copy
  settings_.password.reset();
}

void DeskLink::Start(Millis now) {
  if (settings_.publish)
    for (Outbox::Entry& entry : outbox_.Load())
      client_.Publish(topics_.call, std::move(entry.payload), 1, false, entry.token);
  client_.Start(now);
}

void DeskLink::Stop() {
  // At once, ahead of anything still queued: there is no waiting for an acknowledgement on the way out.
  if (client_.Connected()) client_.Publish(topics_.status, kOffline, 0, true);
  client_.Stop();
  outbox_.Compact();
}

void DeskLink::OnCallLogged(const logger::LoggedCall& call) {
  if (!settings_.publish) return;
  CallMessage message;
  message.calldate = CallDateText(call.time);
  message.id = CallId(settings_.desk, message.calldate, call.lineNumber, call.counter);
  message.desk = settings_.desk;
  message.line = call.lineNumber;
  message.number = Utf8FromWide(call.number);
  message.log = Utf8FromWide(call.logFileName);
  message.name = call.name;
  std::string payload = CallMessageJson(message);
  const std::uint64_t token = outbox_.Add(payload);
  client_.Publish(topics_.call, std::move(payload), 1, false, token);
}

void DeskLink::OnBoxStateChanged(bool online) {
  // Retained: only the latest state matters, so a change while away is sent once connected.
  boxOnline_ = online;
  if (client_.Connected()) client_.Publish(topics_.box, online ? kOnline : kOffline, 1, true);
}

void DeskLink::OnConnected() {
  client_.Publish(topics_.status, kOnline, 1, true);
  if (boxOnline_) client_.Publish(topics_.box, *boxOnline_ ? kOnline : kOffline, 1, true);
}

void DeskLink::OnMessage(const std::string& topic, const std::string& payload, bool payloadCut) {
  if (!settings_.subscribe || topic != topics_.call || payloadCut) return;
  const std::optional<CallMessage> call = ParseCallMessage(payload);
  if (!call || call->desk == settings_.desk || !seenIds_.Add(call->id)) return;
  const std::optional<std::wstring> number = WideFromUtf8(call->number);
  const std::optional<logger::LocalTime> time = ParseCallDate(call->calldate);
  if (!number || !time) return;
  sink_.OnReceivedCall(call->line, *number, *time, call->name);
}

void DeskLink::OnDelivered(std::uint64_t token) {
  if (token != 0) outbox_.Remove(token);
}

}  // namespace qv590::logger
