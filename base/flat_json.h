#pragma once
// A small reader for flat JSON objects (RFC 8259): members whose values are strings, numbers, true, false or
// null, which is all a call message holds; and a writer of objects, nested ones and arrays of strings included,
// for what a hub's discovery asks. Both keep the programs small.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv590 {

enum class JsonKind { String, Number, True, False, Null };

struct JsonMember {
  std::string name;  // decoded UTF-8
  JsonKind kind;
  std::string value;  // a string's decoded UTF-8, a number's literal text; empty otherwise
};

// The object's members in order; nullopt for anything that is not one flat object (nested values, a
// duplicate name, invalid UTF-8, a lone surrogate escape, trailing text).
std::optional<std::vector<JsonMember>> ParseFlatJsonObject(std::string_view text);

// Builds {"name":value,...} in the order the members are added; Object opens a nested object that takes the
// members that follow, until End. Strings must be valid UTF-8; control characters, '"' and '\' are escaped,
// everything else is written as it is.
class JsonWriter {
 public:
  JsonWriter& String(std::string_view name, std::string_view value);
  JsonWriter& Integer(std::string_view name, long long value);
  JsonWriter& Strings(std::string_view name, std::span<const std::string_view> values);  // ["a","b",...]
  JsonWriter& Object(std::string_view name);
  JsonWriter& End();  // of the innermost open object; the outermost is ended by Finish
  // The text, with every object still open closed.
  std::string Finish() const;

 private:
  void Name(std::string_view name);
  std::string text_ = "{";
  bool first_ = true;  // nothing written yet in the innermost open object
  int open_ = 0;       // nested objects not yet ended
};

// A call message's writer: one object, no nesting.
using FlatJsonWriter = JsonWriter;

}  // namespace qv590
