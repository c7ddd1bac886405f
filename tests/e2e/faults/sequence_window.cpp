/*
 * Compares each matching event's data with its arrival position and keeps only the first mismatch.
 */
#include "tests/e2e/faults/sequence_window.h"

namespace qv590::e2e {

void SequenceWindow::OnDeviceEvent(const qv590::DeviceEvent& event) {
  if (event.code != code_) {
    ++otherEvents_;
    return;
  }
  if (!firstBreak_ && event.data != count_) firstBreak_ = SequenceBreak{count_, event.data};
  ++count_;
}

}  // namespace qv590::e2e
