/*
 * Holds the demo as a string literal in the scenario format, so it goes through ParseScenario and
 * PlayScenario as a file would, and the returned view stays valid for the whole run.
 */
#include "virtual_box/simulator/demo.h"

namespace qv590::box {

std::string_view DemoScenario() {
  return R"(# Calls on all four lines, overlapping a little, as on a busy afternoon.
call 1 +15551234567
sleep 1500
ring 1
sleep 800
answer 1
call 3 0207946000
sleep 1200
digits 1 12
talk 1 5
sleep 1000
ring 3
sleep 1000
missed 3
call 2 5559876
sleep 1000
answer 2
collateral 2 456
talk 1 12
sleep 1500
talk 2 4
hangup 1
sleep 1000
answer 4
digits 4 0800123456
sleep 1500
talk 4 9
talk 2 9
sleep 1000
hangup 2
hangup 4
sleep 1000
noline 3
sleep 1500
hangup 3
ring 4
sleep 1000
missed 4
sleep 2000
)";
}

}  // namespace qv590::box
