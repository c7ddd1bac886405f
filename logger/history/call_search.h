#pragma once
// The call history's search rule, apart from any window: digits in the query match anywhere in the digits of
// the call's number (so "7946" and "020 7946" both find "+44 20 7946 0018"), other text matches the caller's
// name without regard to case.
#include <string>
#include <string_view>

namespace qv590::history {

// The digits 0-9 of a number, in order.
std::string NumberDigits(std::string_view number);
void AppendNumberDigits(std::string& out, std::string_view number);
// UTF-8 text with upper case letters made lower case (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic), for
// comparing without regard to case. Bytes that are not UTF-8 are kept as they are.
std::string FoldCase(std::string_view utf8);
void AppendFoldedCase(std::string& out, std::string_view utf8);

class CallSearch {
 public:
  // query: UTF-8 as typed. Blanks around it do not count; an empty query finds every call.
  explicit CallSearch(std::string_view query);

  bool FindsAll() const { return findsAll_; }
  // digits: NumberDigits of the call's number; foldedName: FoldCase of its name.
  bool Matches(std::string_view digits, std::string_view foldedName) const;

 private:
  bool findsAll_ = false;
  bool byNumber_ = false;
  std::string digits_;     // a number query's digits
  std::string trunkless_;  // the same without a leading trunk prefix "0" or international prefix "00"; or empty
  std::string text_;       // a name query, folded
};

}  // namespace qv590::history
