/*
 * Builds contacts from vCard text by joining physical lines into logical ones and feeding those to
 * a small state machine. ContactsFromVcard holds a logical line back until the next physical line
 * shows that it is not continued, then hands it to CardReader::Property. The reader tracks the
 * nesting depth, gathers the outer card's fields and makes a contact of them at its END. Its
 * version flag feeds back into the unfolding, so lines have to be handed over in file order.
 * Finish comes last, since it moves the result out.
 */
#include "logger/phonebook/vcard_contacts.h"

#include "base/ascii_text.h"
#include "logger/phonebook/quoted_printable.h"

namespace qv590::phonebook {
namespace {

// The position of the first c outside double quotes (vCard 4.0 quotes parameter values), or npos.
std::size_t FindUnquoted(std::string_view text, char c) {
  bool quoted = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '"')
      quoted = !quoted;
    else if (text[at] == c && !quoted)
      return at;
  }
  return std::string_view::npos;
}

// A value's components, split at ';' not escaped by '\' (when split), with the escapes \\ \, \; \n undone (a
// line break becomes a space: a name is shown on one line).
std::vector<std::string> Components(std::string_view value, bool split = true) {
  std::vector<std::string> parts(1);
  for (std::size_t at = 0; at < value.size(); ++at) {
    const char c = value[at];
    if (c == '\\' && at + 1 < value.size()) {
      // The character after a backslash is consumed here, so an escaped ';' does not reach the
      // split below: "a\;b;c" gives "a;b" and "c". A backslash at the very end is kept as it is.
      const char next = value[++at];
      parts.back() += (next == 'n' || next == 'N') ? ' ' : next;
    } else if (c == ';' && split) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

void AppendWords(std::string& text, std::string_view words) {
  // N's parts may each hold several names separated by ','.
  std::size_t start = 0;
  while (start <= words.size()) {
    // With no comma left, end is the text's length; start then moves one past it, which ends the
    // loop.
    const std::size_t end = std::min(words.find(',', start), words.size());
    const std::string_view word = TrimBlanks(words.substr(start, end - start));
    if (!word.empty()) {
      if (!text.empty()) text += ' ';
      text.append(word);
    }
    start = end + 1;
  }
}

// The state of one pass over a file: the fields of the open outer card and the contacts finished
// so far. It holds the converter by reference, so the converter must outlive it.
class CardReader {
 public:
  explicit CardReader(const AnsiToUtf8& ansi) : ansi_(ansi) {}

  void Property(std::string_view line);
  VcardReading Finish() {
    // A card without its END leaves the depth above zero, so the reading counts as cut short while
    // the contacts before it are kept.
    reading_.complete = reading_.complete && depth_ == 0 && sawCard_;
    return std::move(reading_);
  }
  bool Version21() const { return version21_; }

 private:
  void EndCard();

  const AnsiToUtf8& ansi_;
  VcardReading reading_;
  int depth_ = 0;  // cards nest (a 2.1 AGENT): only the outer card's properties count
  bool sawCard_ = false;
  bool version21_ = false;
  std::string fn_, n_, org_;
  std::vector<std::string> numbers_;
};

void CardReader::Property(std::string_view line) {
  const std::size_t colon = FindUnquoted(line, ':');
  if (colon == std::string_view::npos) return;  // not a property (a photo's data, a stray line)
  std::string_view head = line.substr(0, colon);
  std::string_view value = line.substr(colon + 1);

  std::size_t semicolon = FindUnquoted(head, ';');
  std::string_view name = head.substr(0, semicolon);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  name = TrimBlanks(name);

  bool quotedPrintable = false;
  std::string_view charset;
  while (semicolon != std::string_view::npos) {
    head.remove_prefix(semicolon + 1);
    semicolon = FindUnquoted(head, ';');
    const std::string_view parameter = head.substr(0, semicolon);
    const std::size_t equals = parameter.find('=');
    // A parameter without '=' has an empty key, which lets the bare QUOTED-PRINTABLE of version
    // 2.1 count as an encoding.
    const std::string_view key = equals == std::string_view::npos ? std::string_view() : parameter.substr(0, equals);
    const std::string_view setting = equals == std::string_view::npos ? parameter : parameter.substr(equals + 1);
    if ((key.empty() || EqualsIgnoringCase(key, "ENCODING")) && EqualsIgnoringCase(setting, "QUOTED-PRINTABLE"))
      quotedPrintable = true;
    else if (EqualsIgnoringCase(key, "CHARSET"))
      charset = setting;
  }

  if (EqualsIgnoringCase(name, "BEGIN") && EqualsIgnoringCase(TrimBlanks(value), "VCARD")) {
    // Only the outer BEGIN clears the fields; a nested one just raises the depth, so the outer
    // card's name and numbers survive it.
    if (depth_++ == 0) {
      sawCard_ = true;
      version21_ = false;
      fn_.clear(), n_.clear(), org_.clear(), numbers_.clear();
    }
    return;
  }
  if (depth_ == 0) return;
  if (EqualsIgnoringCase(name, "END") && EqualsIgnoringCase(TrimBlanks(value), "VCARD")) {
    // The depth is at least 1 here, as a stray END outside a card has already returned above.
    if (--depth_ == 0) EndCard();
    return;
  }
  if (depth_ != 1) return;

  // Declared outside the block because value goes on viewing it in the branches below.
  std::string decoded;
  if (quotedPrintable) {
    decoded = DecodeCharset(DecodeQuotedPrintable(value), charset, ansi_);
    value = decoded;
  }
  if (EqualsIgnoringCase(name, "VERSION")) {
    version21_ = TrimBlanks(value) == "2.1";
  } else if (EqualsIgnoringCase(name, "FN")) {
    // FN is one text, so a ';' in it stays part of the name. The first FN that is not blank wins.
    if (fn_.empty()) fn_ = TrimBlanks(Components(value, false).front());
  } else if (EqualsIgnoringCase(name, "N")) {
    if (!n_.empty()) return;
    const std::vector<std::string> parts = Components(value);  // family;given;additional;prefix;suffix
    // Given, additional, then family name: "Smith;John;Paul" becomes "John Paul Smith". An N with
    // fewer parts uses those it has.
    for (const std::size_t index : {std::size_t{1}, std::size_t{2}, std::size_t{0}})
      if (index < parts.size()) AppendWords(n_, parts[index]);
  } else if (EqualsIgnoringCase(name, "ORG")) {
    if (org_.empty()) org_ = TrimBlanks(Components(value).front());
  } else if (EqualsIgnoringCase(name, "TEL")) {
    const std::string_view number = TrimBlanks(value);
    if (!number.empty()) numbers_.emplace_back(number);
  }
}

void CardReader::EndCard() {
  Contact contact;
  // The fields may be left in a moved-from state, as the next outer BEGIN clears them all before
  // they are used again.
  contact.name = !fn_.empty() ? std::move(fn_) : !n_.empty() ? std::move(n_) : std::move(org_);
  contact.numbers = std::move(numbers_);
  if (!contact.name.empty() && !contact.numbers.empty()) reading_.contacts.push_back(std::move(contact));
}

// The next physical line and where the one after it starts.
std::string_view NextLine(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && text[at] != '\r' && text[at] != '\n') ++at;
  const std::string_view line = text.substr(start, at - start);
  // CR LF is taken as one line end, and so is a CR or an LF by itself.
  if (at < text.size() && text[at] == '\r') ++at;
  if (at < text.size() && text[at] == '\n') ++at;
  return line;
}

bool IsQuotedPrintable(std::string_view line) {
  const std::size_t colon = FindUnquoted(line, ':');
  return colon != std::string_view::npos && ContainsIgnoringCase(line.substr(0, colon), "QUOTED-PRINTABLE");
}

}  // namespace

VcardReading ContactsFromVcard(std::string_view utf8Text, const AnsiToUtf8& ansi) {
  CardReader reader(ansi);
  std::string logical;
  bool any = false;
  for (std::size_t at = 0; at < utf8Text.size();) {
    const std::string_view line = NextLine(utf8Text, at);
    if (any && !line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      // A folded line: 3.0 and 4.0 drop the one blank that marks it, 2.1 keeps it as part of the value.
      logical.append(reader.Version21() ? line : line.substr(1));
    } else if (any && !logical.empty() && logical.back() == '=' && IsQuotedPrintable(logical)) {
      // The head has to name QUOTED-PRINTABLE, because base64 data can end in '=' as well.
      logical.pop_back();  // a quoted-printable soft line break
      logical.append(line);
    } else {
      if (any) reader.Property(logical);
      logical.assign(line);
      any = true;
    }
  }
  // No further line pushes the last one out, so it is handed over here; otherwise a closing
  // END:VCARD would be lost and its card with it.
  if (any) reader.Property(logical);
  return reader.Finish();
}

bool LooksLikeVcard(std::string_view utf8Text) {
  std::size_t at = 0;
  while (at < utf8Text.size()) {
    const std::string_view line = TrimBlanks(NextLine(utf8Text, at));
    if (line.empty()) continue;
    return StartsWithIgnoringCase(line, "BEGIN:VCARD");
  }
  return false;
}

}  // namespace qv590::phonebook
