#pragma once
// The simulated box: four lines with their hook state, units and settings, the box-wide settings and the
// journal of library calls. Pure logic: commands and calls in, messages for library clients out.
#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "virtual_box/protocol/box_messages.h"
#include "virtual_box/protocol/library_call.h"
#include "virtual_box/simulator/command.h"

namespace qv590::box {

struct Outcome {
  bool ok = true;
  std::string message;                // one line for the user
  std::vector<std::string> data;      // extra lines (journal, status)
  std::vector<BoxMessage> broadcast;  // to every library client, in order
};

enum class Hook { Idle, Ringing, TalkingIncoming, TalkingOutgoing, NoLine };

struct LineUnit {
  Hook hook = Hook::Idle;
  int rings = 0;
  std::string version;
  std::string id;
  int ledMode = 1;
  bool free = true;
  DeviceParameters parameters{};
};

class Box {
 public:
  static constexpr std::size_t kJournalLimit = 20000;  // oldest lines go first

  Box();

  Outcome Execute(const Command& command);
  // What a library client hears when it connects: every unit comes online.
  std::vector<BoxMessage> UnitsOnline() const;
  bool Plugged() const { return plugged_; }
  // One library call: journalled as "<exe> QV590_SetLED 0 1" and applied to the box. Returns what the box
  // answers the calling library client only (the parameters it asked for).
  std::vector<BoxMessage> RecordCall(std::string_view exeName, const LibraryCall& call);

  const std::deque<std::string>& Journal() const { return journal_; }
  std::vector<std::string> Status() const;
  const LineUnit& Line(int index) const { return lines_[static_cast<std::size_t>(index)]; }
  bool CollateralShown() const { return collateralShown_; }
  int DialOutStartTalkingTime() const { return dialOutStartTalkingTime_; }
  int RingOffTime() const { return ringOffTime_; }

 private:
  Outcome OnLineCommand(const Command& command);
  Outcome OnCall(int line, const std::string& number);
  Outcome OnRing(int line);
  Outcome OnAnswer(int line);
  Outcome OnHangup(int line);
  Outcome OnMissed(int line);
  Outcome OnDigits(int line, Field field, int code, const std::string& digits);
  Outcome OnTalk(int line, std::int64_t seconds);
  Outcome OnNoLine(int line);
  Outcome OnUnit(int line, const std::string& version, const std::string& id);
  Outcome OnUnplug();
  Outcome OnPlug();
  void UnitOnline(int line, std::vector<BoxMessage>& out) const;
  std::vector<BoxMessage> ApplyCall(const LibraryCall& call);
  LineUnit& At(int line) { return lines_[static_cast<std::size_t>(line)]; }

  std::array<LineUnit, 4> lines_;
  bool plugged_ = true;
  bool collateralShown_ = true;
  int dialOutStartTalkingTime_ = 3;
  int ringOffTime_ = 7;
  std::deque<std::string> journal_;
};

}  // namespace qv590::box
