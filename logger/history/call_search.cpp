/*
 * Reduces a query once to digits or to case-folded text, then tests each call by plain substring
 * search. The history stores its digits and names through the same Append functions, so a change
 * to either rule reaches both sides and must keep them alike.
 */
#include "logger/history/call_search.h"

#include "base/utf8.h"

namespace qv590::history {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What a number may carry between its digits, as people type it.
bool IsNumberPunctuation(char c) {
  return c == ' ' || c == '+' || c == '-' || c == '(' || c == ')' || c == '.' || c == '/';
}

char32_t LowerCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;  // Latin-1 capitals, but the multiplication sign
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs capitals with the small letter after them, in two runs with a few singles.
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // Its small letter lies outside the block, in Latin-1.
    if (c == 0x178) return 0xFF;
    // The capital is the odd one here, U+0139 to U+013A; elsewhere in the block it is the even
    // one, U+0100 to U+0101.
    const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddRun) return c % 2 == 1 ? c + 1 : c;
    return c % 2 == 0 ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string NumberDigits(std::string_view number) {
  std::string digits;
  AppendNumberDigits(digits, number);
  return digits;
}

void AppendNumberDigits(std::string& out, std::string_view number) {
  for (const char c : number)
    if (IsDigit(c)) out += c;
}

std::string FoldCase(std::string_view utf8) {
  std::string folded;
  AppendFoldedCase(folded, utf8);
  return folded;
}

void AppendFoldedCase(std::string& folded, std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      folded += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
      ++at;
      continue;
    }
    const std::size_t start = at;
    // On a failure one byte is copied and the scan resumes right after it, so broken text still
    // moves the loop forward.
    const std::optional<char32_t> c = DecodeUtf8(utf8, at);
    if (!c) {
      folded += utf8[start];
      at = start + 1;
      continue;
    }
    AppendUtf8(folded, LowerCase(*c));
  }
}

CallSearch::CallSearch(std::string_view query) {
  query = Trimmed(query);
  if (query.empty()) {
    findsAll_ = true;
    return;
  }
  bool digit = false, numberOnly = true;
  for (const char c : query) {
    if (IsDigit(c))
      digit = true;
    else if (!IsNumberPunctuation(c))
      numberOnly = false;
  }
  // Without a digit, "-" or "+" alone is looked up in names; "Room 12" is a name query too, as
  // letters are no number punctuation.
  byNumber_ = digit && numberOnly;
  if (!byNumber_) {
    text_ = FoldCase(query);
    return;
  }
  // "020 7946" gives "0207946" and the trunkless "207946", which "442079460018" contains. "0044
  // 20" leaves "4420"; a lone "0" leaves nothing.
  digits_ = NumberDigits(query);
  // A number typed in its national form ("020 7946") or with the international prefix ("0044 20") also finds
  // it written in its international form ("+44 20 7946 0018").
  if (digits_.size() > 2 && digits_.compare(0, 2, "00") == 0)
    trunkless_ = digits_.substr(2);
  else if (digits_.size() > 1 && digits_[0] == '0')
    trunkless_ = digits_.substr(1);
}

bool CallSearch::Matches(std::string_view digits, std::string_view foldedName) const {
  if (findsAll_) return true;
  if (!byNumber_) return foldedName.find(text_) != std::string_view::npos;
  if (digits.find(digits_) != std::string_view::npos) return true;
  // The empty test is needed: an empty string is found in every number, so each call would match.
  return !trunkless_.empty() && digits.find(trunkless_) != std::string_view::npos;
}

}  // namespace qv590::history
