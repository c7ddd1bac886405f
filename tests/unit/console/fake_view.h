/*
 * Stands between the code under test and the assertions: calls that change the window overwrite or
 * append to public members, and queries answer from those same members, so a test can plant input
 * before a run and read results after it. Most changing calls also append one line to the journal
 * when there is one. ShowInvalidIntegerMessage fills only the errors list, and the two queries
 * leave no trace.
 */
#pragma once
// A console window stand-in: field texts in a map, the controls' start-up state, and the messages shown. Given a
// journal, it writes what it is told there too, so a test can see it in order with the library's calls.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/console_commands.h"
#include "console/console_view.h"
#include "console/integer_conversion.h"

namespace qv590::testing {

class FakeView final : public console::ConsoleView {
 public:
  using EditField = console::EditField;
  using Switch = console::Switch;

  FakeView() = default;
  // Keeps only the address of the vector, so the journal must outlive the view. Without one, Note
  // does nothing.
  explicit FakeView(std::vector<std::string>& journal) : journal_(&journal) {}

  std::map<EditField, std::string> fields;  // as typed
  std::set<EditField> unmappable;           // fields holding a character the code page cannot hold
  bool showPhoneNumber = true;
  std::vector<std::string> errors;    // ShowInvalidIntegerMessage
  std::vector<std::string> messages;  // ShowMessage
  std::vector<std::string> lineChoices;
  int selectedLineChoice = -1;
  bool tableShown = false;
  int ledChoice = console::kNoLedMode;
  std::map<Switch, bool> switches;

  // The unmappable check comes first, so a field listed there gives nullopt even if it also has a
  // text. A field never set gives empty text, not nullopt.
  std::optional<std::string> FieldText(EditField field) const override {
    if (unmappable.count(field) != 0) return std::nullopt;
    return Typed(field);
  }
  void SetFieldText(EditField field, std::string_view text) override {
    fields[field] = std::string(text);
    Note("SetFieldText(" + std::string(FieldName(field)) + ", " + std::string(text) + ")");
  }
  bool ShowPhoneNumberChecked() const override { return showPhoneNumber; }
  void ShowInvalidIntegerMessage(EditField field) override {
    errors.push_back(console::InvalidIntegerMessage(Typed(field)));
  }
  void ShowMessage(std::string_view text) override {
    messages.emplace_back(text);
    Note("ShowMessage(" + std::string(text) + ")");
  }

  void AddLineChoice(std::string_view name) override {
    lineChoices.emplace_back(name);
    Note("AddLineChoice(" + std::string(name) + ")");
  }
  void SelectLineChoice(int item) override {
    selectedLineChoice = item;
    Note("SelectLineChoice(" + std::to_string(item) + ")");
  }
  void ShowLineTable() override {
    tableShown = true;
    Note("ShowLineTable()");
  }
  void SelectLedChoice(int mode) override {
    ledChoice = mode;
    Note("SelectLedChoice(" + std::to_string(mode) + ")");
  }
  void SetSwitch(Switch which, bool on) override {
    switches[which] = on;
    // Keeps the answer of ShowPhoneNumberChecked in step with the switch; the other switch must
    // leave it alone.
    if (which == Switch::DialNumber) showPhoneNumber = on;
    Note(std::string("SetSwitch(") + (which == Switch::DialNumber ? "DialNumber" : "CollateralDigits") + ", " +
         (on ? "on" : "off") + ")");
  }

 private:
  static const char* FieldName(EditField field) {
    switch (field) {
      case EditField::RingOn: return "RingOn";
      case EditField::RingOff: return "RingOff";
      case EditField::HookOn: return "HookOn";
      case EditField::HookOff: return "HookOff";
      case EditField::CallerIdOverTime: return "CallerIdOverTime";
      case EditField::NoLineTime: return "NoLineTime";
      case EditField::OutgoingTalkingWait: return "OutgoingTalkingWait";
      case EditField::MissedCallWait: return "MissedCallWait";
    }
    // Reached only for a value outside the cases above. With no default label, a compiler can warn
    // when an enumerator is left out.
    return "?";
  }
  std::string Typed(EditField field) const {
    // Looks up with find because operator[] would insert an empty entry, and tests compare the
    // fields map as a whole.
    const auto found = fields.find(field);
    return found == fields.end() ? std::string() : found->second;
  }
  void Note(std::string step) {
    if (journal_ != nullptr) journal_->push_back(std::move(step));
  }

  std::vector<std::string>* journal_ = nullptr;
};

}  // namespace qv590::testing
