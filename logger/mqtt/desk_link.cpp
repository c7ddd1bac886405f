/*
 * Connects the logger's events to an MQTT client and filters what other desks send. A logged call
 * becomes JSON, enters the outbox under a token and is published with that token, which the
 * delivery callback uses to remove the entry. Presence and box state go out as retained messages
 * on the desk's own topics and are repeated at each connection. An incoming message has to pass
 * every check in OnMessage before the sink gets a call.
 */
#include "logger/mqtt/desk_link.h"

#include "base/utf8.h"
#include "base/wipe.h"
#include "logger/mqtt/call_message.h"

namespace qv590::logger {

using mqtt::ClientOptions;
using mqtt::LinkStatus;
using mqtt::Millis;
using mqtt::PublishPacket;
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
  // The broker publishes this will itself when the connection is lost without a clean disconnect,
  // so a retained "online" does not outlast a crash.
  options.connect.will = Will{topics.status, kOffline, 1, true};
  options.connect.username = settings.username;
  options.connect.password = settings.password;
  if (settings.subscribe) options.subscriptions.push_back(topics.call);
  return options;
}

// The topics and the client options are both built from settings_, so it has to be initialised
// before them, and the password can be wiped only in the body, after the options were made.
DeskLink::DeskLink(MqttSettings settings, Transport& transport, OutboxFile& outboxFile, std::wstring outboxPath,
                   DeskLinkSink& sink)
    : settings_(std::move(settings)),
      topics_(settings_),
      client_(DeskClientOptions(settings_, topics_), transport, *this),
      outbox_(outboxFile, std::move(outboxPath)),
      sink_(sink) {
  if (settings_.password) WipeString(*settings_.password);  // the client has its copy
  settings_.password.reset();
}

void DeskLink::Start(Millis now) {
  // Load returns a copy of the entries, so moving the payloads out leaves the outbox's own text
  // whole for a later rewrite. Each call keeps its outbox token, so its acknowledgement removes
  // the right entry.
  if (settings_.publish)
    for (Outbox::Entry& entry : outbox_.Load())
      client_.Publish(topics_.call, std::move(entry.payload), 1, false, entry.token);
  client_.Start(now);
}

// A clean disconnect makes the broker discard the will, so the offline status has to be published
// here, before the client stops.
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
  // Add takes its own copy, which leaves the payload free to be moved into the client. It has to
  // come first: it writes the call to the file and yields the token that OnDelivered needs.
  const std::uint64_t token = outbox_.Add(payload);
  client_.Publish(topics_.call, std::move(payload), 1, false, token);
}

void DeskLink::OnBoxStateChanged(bool online) {
  // Retained: only the latest state matters, so a change while away is sent once connected.
  boxOnline_ = online;
  if (client_.Connected()) client_.Publish(topics_.box, online ? kOnline : kOffline, 1, true);
}

// Runs at reconnects too, when the will may have replaced the retained status with "offline". The
// box state is left out until one has been reported, since an empty boxOnline_ means not known
// yet.
void DeskLink::OnConnected() {
  client_.Publish(topics_.status, kOnline, 1, true);
  if (boxOnline_) client_.Publish(topics_.box, *boxOnline_ ? kOnline : kOffline, 1, true);
}

void DeskLink::OnMessage(const PublishPacket& message, Millis now) {
  // A retained call would come again at every start and reconnect: it is never a call, whatever it holds, and
  // its id is not remembered either.
  if (!settings_.subscribe || message.topic != topics_.call || message.payloadCut || message.retain) return;
  const std::optional<CallMessage> call = ParseCallMessage(message.payload);
  // A desk that both publishes and subscribes gets its own calls back on the shared topic; the
  // comparison of desk names drops them.
  if (!call || call->desk == settings_.desk || !IsPeerNumber(call->number)) return;
  const std::optional<std::wstring> number = WideFromUtf8(call->number);
  const std::optional<logger::LocalTime> time = ParseCallDate(call->calldate);
  // The id is added last, and only if number and time were converted: a message that fails a check
  // must not use up an id that a good one may still bring.
  if (!number || !time || !seenIds_.Add(call->id)) return;
  sink_.OnReceivedCall(logger::ReceivedCall{call->line, *number, call->number, *time, now, call->name});
}

void DeskLink::OnStatusChanged(const LinkStatus& status) { sink_.OnStatusChanged(status); }

std::string DeskStatusText(const LinkStatus& status, const MqttSettings& settings) {
  using Kind = LinkStatus::Kind;
  switch (status.kind) {
    case Kind::Connecting: return "MQTT: connecting to " + settings.host;
    case Kind::Connected: return "MQTT: connected";
    case Kind::Unreachable: return "MQTT: cannot reach " + settings.host;
    case Kind::SubscriptionRefused: return "MQTT: subscription refused";
    case Kind::TakenOver: return "MQTT: desk name " + settings.desk + " in use elsewhere";
    case Kind::Refused: break;
  }
  // These are the CONNACK return codes of MQTT 3.1.1. Code 2 rejects the client identifier, which
  // is made from the desk name.
  switch (status.returnCode) {
    case 1: return "MQTT: broker refused the protocol version";
    case 2: return "MQTT: broker refused the desk name";
    case 3: return "MQTT: broker unavailable";
    case 4: return "MQTT: broker refused the password";
    case 5: return "MQTT: broker refused the password (not authorised)";
    default: return "MQTT: broker refused the connection";
  }
}

bool IsDeskProblem(const LinkStatus& status) {
  using Kind = LinkStatus::Kind;
  return status.kind == Kind::Refused || status.kind == Kind::SubscriptionRefused || status.kind == Kind::TakenOver;
}

void DeskLink::OnDelivered(std::uint64_t token) {
  // Outbox tokens start at 1, so 0 cannot name an entry.
  if (token != 0) outbox_.Remove(token);
}

}  // namespace qv590::logger
