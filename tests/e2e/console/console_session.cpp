/*
 * Starts a test's own box and reads back its journal, keeping only the lines that begin with
 * QV590Demo.exe, in their order and with that name cut off.
 */
#include "tests/e2e/console/console_session.h"

#include "tests/support/windows/box_process.h"

namespace qv590::e2e {
namespace {

using namespace qv590::testing;  // the shared test helpers

constexpr std::string_view kProgramPrefix = "QV590Demo.exe ";

}  // namespace

struct ConsoleBox::Impl {
  BoxProcess box;
};

ConsoleBox::ConsoleBox() : impl_(std::make_unique<Impl>()) {}
ConsoleBox::~ConsoleBox() = default;

bool ConsoleBox::Running() const { return impl_->box.Running(); }

bool ConsoleBox::Send(std::string_view command) { return impl_->box.Command(command).ok; }

std::vector<std::string> ConsoleBox::ConsoleCalls() {
  std::vector<std::string> calls;
  for (const std::string& line : impl_->box.Journal()) {
    // The prefix ends in a space, so "QV590Demo.exe QV590_GetDevice" becomes "QV590_GetDevice";
    // rfind at position 0 matches only at the line's start.
    if (line.rfind(kProgramPrefix, 0) == 0) calls.push_back(line.substr(kProgramPrefix.size()));
  }
  return calls;
}

bool ConsoleBox::WaitUntilConsoleLeft() { return impl_->box.WaitUntilProgramLeft("QV590Demo.exe"); }

void UsePortWithoutBox() { ExportBoxPort(FreeLocalPort()); }

}  // namespace qv590::e2e
