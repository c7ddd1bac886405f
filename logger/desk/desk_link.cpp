#include "logger/desk/desk_link.h"

#include "base/decimal_text.h"
#include "base/flat_json.h"
#include "base/joined_text.h"
#include "base/utf8.h"
#include "base/wipe.h"
#include "logger/desk/call_message.h"
#include "logger/desk/line_states.h"

namespace qv590::logger {

using mqtt::ClientOptions;
using mqtt::LinkStatus;
using mqtt::Millis;
using mqtt::PublishPacket;
using mqtt::Transport;
using mqtt::Will;
namespace {

// A count as the text of a retained message.
std::string DecimalText(int count) {
  std::string text;
  return AppendDecimal(text, count);
}

constexpr char kOnline[] = "online";
constexpr char kOffline[] = "offline";

}  // namespace

DelayRandom::DelayRandom(std::uint64_t seed)
    : state_(static_cast<std::uint32_t>(seed ^ (seed >> 32)) | 1u) {}  // never 0, where xorshift stays

Millis DelayRandom::NextDelay() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return kShortestRediscovery + state_ % (kLongestRediscovery - kShortestRediscovery + 1);
}

ClientOptions DeskClientOptions(const MqttSettings& settings, const DeskTopics& topics) {
  ClientOptions options;
  options.connect.clientId = "ringbook-" + settings.desk;
  options.connect.cleanSession = false;  // the broker keeps a subscriber's calls while it is away
  options.connect.keepAliveSeconds = 30;
  options.connect.will = Will{topics.status, kOffline, 1, true};
  options.connect.username = settings.username;
  options.connect.password = settings.password;
  if (settings.subscribe) {
    options.subscriptions.push_back(settings.boundSenders ? topics.deskCalls : topics.call);
    options.subscriptions.push_back(topics.outcomes);
    options.subscriptions.push_back(topics.dones);
    options.subscriptions.push_back(topics.recents);
  }
  if (!topics.hubStatus.empty()) options.subscriptions.push_back(topics.hubStatus);
  return options;
}

DeskLink::DeskLink(MqttSettings settings, Transport& transport, OutboxFile& outboxFile, std::wstring outboxPath,
                   DeskLinkSink& sink, SoftwareInfo software)
    : settings_(std::move(settings)),
      topics_(settings_),
      client_(DeskClientOptions(settings_, topics_), transport, *this),
      outbox_(outboxFile, std::move(outboxPath)),
      sink_(sink),
      software_(std::move(software)) {
  if (settings_.password) WipeString(*settings_.password);  // the client has its copy
  settings_.password.reset();
}

void DeskLink::Start(Millis now) {
  random_ = DelayRandom(now);
  if (settings_.publish)
    for (Outbox::Entry& entry : outbox_.Load()) PublishCall(std::move(entry.payload), entry.token);
  client_.Start(now);
}

void DeskLink::Stop() {
  // At once, ahead of anything still queued: there is no waiting for an acknowledgement on the way out.
  if (client_.Connected()) client_.Publish(topics_.status, kOffline, 0, true);
  client_.Stop();
  outbox_.Compact();
}

void DeskLink::OnCallLogged(const logger::CallRecord& call) {
  if (!settings_.publish) return;
  CallMessage message;
  message.calldate = call.calldate;
  message.id = call.id;
  message.desk = settings_.desk;
  message.line = call.lineNumber;
  message.number = call.numberUtf8;
  message.log = call.logFile;
  message.name = PublishedName(call.name);
  message.utcOffset = call.utcOffsetMinutes;
  std::string payload = CallMessageJson(message);
  const std::uint64_t token = outbox_.Add(payload);
  PublishCall(std::move(payload), token);
  if (!Discovering() || call.lineNumber < 1 || call.lineNumber > kLineCount) return;
  std::optional<EventCall>& logged = missable_[static_cast<std::size_t>(call.lineNumber - 1)];
  logged = EventCall{message.line, message.number, message.calldate, message.id};
  PublishEvent("incoming", *logged);
}

void DeskLink::OnLineEvent(int lineNumber, int code, std::int32_t data) {
  // Each line's state goes to the broker for the office board and a hub alike; the missed event is a hub's.
  if (lineNumber < 1 || lineNumber > kLineCount) return;
  const auto index = static_cast<std::size_t>(lineNumber - 1);
  std::optional<EventCall>& missable = missable_[index];
  if (code == EVT_MISSED_CALL) {
    if (missable) PublishEvent("missed", *missable);
    missable.reset();  // once per call
    return;
  }
  const std::optional<std::string_view> state = HubLineState(code, data);
  if (!state || *state == lineStates_[index]) return;
  if (*state == kLineOffHook) missable.reset();  // answered: it can no longer be missed
  lineStates_[index] = *state;
  PublishLine(index);
}

void DeskLink::PublishCall(std::string payload, std::uint64_t token) {
  // For desks of earlier versions and desks that take calls from any client, then under this desk's own level.
  // A broker acknowledges a client's messages in the order it sent them, so the outbox lets the call go once the
  // second has arrived.
  client_.Publish(topics_.call, payload, 1, false);
  client_.Publish(topics_.deskCall, std::move(payload), 1, false, token);
}

void DeskLink::PublishEvent(std::string_view type, const EventCall& call) {
  // Live news for a hub, kept in memory until delivered but not in the outbox: a hub has no use for an event
  // from a run that has ended, and the call itself is in the outbox.
  FlatJsonWriter writer;
  writer.String("event_type", type)
      .Integer("line", call.line)
      .String("number", call.number)
      .String("calldate", call.calldate)
      .String("id", call.id);
  client_.Publish(topics_.event, writer.Finish(), 1, false);
}

void DeskLink::PublishLine(std::size_t index) {
  // Retained like the box: sent when connected, and the latest again on every connection.
  if (client_.Connected() && !lineStates_[index].empty())
    client_.Publish(topics_.lines[index], lineStates_[index], 1, true);
}

void DeskLink::PublishDiscovery() {
  for (TopicMessage& message : DiscoveryMessages(settings_, topics_, software_, missedCount_.has_value()))
    client_.Publish(std::move(message.topic), std::move(message.payload), 1, true);
}

void DeskLink::OnBoxStateChanged(bool online) {
  // Retained: only the latest state matters, so a change while away is sent once connected. The box tells
  // each of its lines: the state goes once.
  if (boxOnline_ == online) return;
  boxOnline_ = online;
  if (client_.Connected()) client_.Publish(topics_.box, online ? kOnline : kOffline, 1, true);
}

void DeskLink::OnConnected() {
  client_.Publish(topics_.status, kOnline, 1, true);
  if (Discovering()) PublishDiscovery();
  if (boxOnline_) client_.Publish(topics_.box, *boxOnline_ ? kOnline : kOffline, 1, true);
  if (missedCount_) client_.Publish(topics_.missed, DecimalText(*missedCount_), 1, true);
  for (std::size_t index = 0; index < lineStates_.size(); ++index) PublishLine(index);
  for (int slot = 0; slot < kRecentSlots; ++slot)
    if (recentWaiting_ & (std::uint64_t{1} << slot)) PublishRecentSlot(slot);
  recentWaiting_ = 0;
}

void DeskLink::PublishRecentSlot(int slot) {
  client_.Publish(Joined({topics_.recent, DecimalText(slot)}), recentSlots_[slot], 1, true);
}

void DeskLink::PublishRecent(int slot, const RecentMessage& message) {
  if (!settings_.publish || slot < 0 || slot >= kRecentSlots) return;
  std::string payload = RecentJson(message);
  if (payload == recentSlots_[slot]) return;
  recentSlots_[slot] = std::move(payload);
  if (!client_.Connected()) {
    recentWaiting_ |= std::uint64_t{1} << slot;
    return;
  }
  PublishRecentSlot(slot);
}

void DeskLink::OnMessage(const PublishPacket& message, Millis now) {
  if (Discovering() && message.topic == topics_.hubStatus) return OnHubStatus(message, now);
  if (!settings_.subscribe) return;
  if (settings_.boundSenders ? IsDeskCallTopic(message.topic) : message.topic == topics_.call)
    return OnCallFromElsewhere(message, now);
  OnOfficeMessage(message);
}

bool DeskLink::OnOfficeMessage(const PublishPacket& message) {
  if (message.payloadCut) return false;  // a cut one is no message
  // A desk's recent calls are retained, so that a desk starting later has them at once.
  if (const auto slot = RecentOfTopic(message.topic, topics_.desks)) {
    const std::optional<RecentMessage> recent = ParseRecentMessage(message.payload);
    // Only a desk tells its own calls (the id under its name, as for a call); this desk knows its own.
    if (recent && recent->desk == slot->first && recent->desk != settings_.desk &&
        recent->id.compare(0, recent->desk.size() + 1, recent->desk + "-") == 0)
      sink_.OnReceivedRecent(*recent);
    return true;
  }
  // Retained outcomes and done marks are old news at every start.
  if (message.retain) return false;
  if (const std::optional<std::string_view> desk = DeskOfTopic(message.topic, topics_.desks, "outcome")) {
    const std::optional<OutcomeMessage> outcome = ParseOutcomeMessage(message.payload);
    // Only a desk tells what became of its own calls; this desk's own come back to it and are known.
    if (outcome && outcome->desk == *desk && outcome->desk != settings_.desk) sink_.OnReceivedOutcome(*outcome);
    return true;
  }
  if (const std::optional<std::string_view> who = DeskOfTopic(message.topic, topics_.desks, "done")) {
    const std::optional<DoneMessage> done = ParseDoneMessage(message.payload);
    if (done && done->by == *who && done->by != settings_.desk) sink_.OnReceivedDone(*done);
    return true;
  }
  return false;
}

void DeskLink::PublishOutcome(const OutcomeMessage& message) {
  if (settings_.publish) client_.Publish(topics_.outcome, OutcomeJson(message), 1, false);
}

void DeskLink::PublishMissedCount(int count) {
  if (!settings_.publish || missedCount_ == count) return;
  missedCount_ = count;
  if (client_.Connected()) client_.Publish(topics_.missed, DecimalText(count), 1, true);
}

void DeskLink::PublishDone(const DoneMessage& message) {
  if (settings_.publish) client_.Publish(topics_.done, DoneJson(message), 1, false);
}

void DeskLink::OnHubStatus(const PublishPacket& message, Millis now) {
  // The hub's birth (retained or not): it may have forgotten the desk, so the desk introduces itself again.
  // More births while it waits change nothing: a burst of them gives one introduction, and none is put off.
  if (message.payloadCut || message.payload != kOnline || rediscoveryWaits_) return;
  rediscoveryWaits_ = true;
  client_.SetAlarm(now + random_.NextDelay());
}

void DeskLink::OnAlarm(Millis /*now*/) {
  rediscoveryWaits_ = false;
  if (client_.Connected()) PublishDiscovery();  // when not, the next connection introduces the desk anyway
}

void DeskLink::OnCallFromElsewhere(const PublishPacket& message, Millis now) {
  // A retained call would come again at every start and reconnect: it is never a call, whatever it holds, and
  // its id is not remembered either.
  if (message.payloadCut || message.retain) return;
  const std::optional<CallMessage> call = ParseCallMessage(message.payload);
  if (!call || call->desk == settings_.desk || !IsPeerNumber(call->number)) return;
  // Bound senders: the desk a call names is the topic level the broker let its sender write to.
  if (settings_.boundSenders && message.topic != Joined({settings_.topic, "/desk/", call->desk, "/call"})) return;
  const std::optional<std::wstring> number = WideFromUtf8(call->number);
  const std::optional<logger::LocalTime> time = ParseCallDate(call->calldate);
  if (!number || !time || !seenIds_.Add(call->id)) return;
  sink_.OnReceivedCall(logger::ReceivedCall{call->line, *number, call->number, *time, now, call->name, call->utcOffset,
                                            call->desk, call->id});
}

bool DeskLink::IsDeskCallTopic(std::string_view topic) const {
  const std::string prefix = Joined({settings_.topic, "/desk/"});
  if (!topic.starts_with(prefix) || !topic.ends_with("/call")) return false;
  const std::string_view desk = topic.substr(prefix.size(), topic.size() - prefix.size() - 5);
  return !desk.empty() && desk.find('/') == std::string_view::npos;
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
  if (token != 0) outbox_.Remove(token);
}

}  // namespace qv590::logger
