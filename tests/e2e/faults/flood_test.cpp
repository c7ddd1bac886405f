// A flood of 100,000 events from the virtual box reaches a window whole and in order.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "device/device_event.h"
#include "device/device_library.h"
#include "tests/e2e/faults/sequence_window.h"
#include "tests/support/windows/box_process.h"

namespace qv590::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kFloodSize = 100000;
// A limit for the whole flood to be handled, not a speed requirement: it only stops a stuck test.
constexpr auto kFloodLimit = 180s;

std::string FloodCommand(int lineIndex, int code) {
  return "flood " + std::to_string(lineIndex) + " " + std::to_string(code) + " " + std::to_string(kFloodSize);
}

TEST(Flood, EveryEventReachesTheWindowWholeAndInOrder) {
  testing::BoxProcess box;
  ASSERT_TRUE(box.Running());
  SequenceWindow window(qv590::EVT_TALK_TIME);
  ASSERT_NE(QV590_InitDevice(window.Handle()), 0);
  // The units come online first: a version and an identifier event for each of the four, other codes.
  constexpr int kUnitEvents = 8;
  ASSERT_TRUE(window.PumpUntil([&] { return window.OtherEvents() >= kUnitEvents; }, 10s));

  const auto reply = box.Command(FloodCommand(2, qv590::EVT_TALK_TIME));
  ASSERT_TRUE(reply.ok) << reply.message;
  // Events arrive in order: once an event sent after the flood is there, so is everything doubled in it.
  ASSERT_TRUE(box.Command("event 2 100 0").ok);
  EXPECT_TRUE(window.PumpUntil([&] { return window.OtherEvents() > kUnitEvents; }, kFloodLimit))
      << "only " << window.Count() << " events arrived";
  EXPECT_EQ(window.Count(), kFloodSize);
  EXPECT_FALSE(window.FirstBreak().has_value())
      << "event " << window.FirstBreak()->expected << " carried " << window.FirstBreak()->received;
  QV590_FreeDevice();
}

}  // namespace
}  // namespace qv590::e2e
