#pragma once
// A console window stand-in: field texts in a map, the dial-number switch, and the messages shown.
#include <map>
#include <string>
#include <vector>

#include "console/console_view.h"

namespace qv590::testing {

class FakeView final : public ConsoleView {
 public:
  std::map<EditField, std::string> fields;
  bool showPhoneNumber = true;
  std::vector<std::string> errors;    // ShowErrorMessage
  std::vector<std::string> messages;  // ShowMessage

  std::string FieldText(EditField field) const override {
    const auto found = fields.find(field);
    return found == fields.end() ? std::string() : found->second;
  }
  void SetFieldText(EditField field, std::string_view text) override { fields[field] = std::string(text); }
  bool ShowPhoneNumberChecked() const override { return showPhoneNumber; }
  void ShowErrorMessage(std::string_view text) override { errors.emplace_back(text); }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
};

}  // namespace qv590::testing
