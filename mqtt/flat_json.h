#pragma once
// A small reader and writer for flat JSON objects (RFC 8259): members whose values are strings, numbers,
// true, false or null. That is all a call message holds, and it keeps the programs small.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv590::mqtt {

enum class JsonKind { String, Number, True, False, Null };

struct JsonMember {
  std::string name;  // decoded UTF-8
  JsonKind kind;
  std::string value;  // a string's decoded UTF-8, a number's literal text; empty otherwise
};

// The object's members in order; nullopt for anything that is not one flat object (nested values, a
// duplicate name, invalid UTF-8, a lone surrogate escape, trailing text).
std::optional<std::vector<JsonMember>> ParseFlatJsonObject(std::string_view text);

// Builds {"name":value,...} in the order the members are added. Strings must be valid UTF-8; control
// characters, '"' and '\' are escaped, everything else is written as it is.
class FlatJsonWriter {
 public:
  FlatJsonWriter& String(std::string_view name, std::string_view value);
  FlatJsonWriter& Integer(std::string_view name, long long value);
  std::string Finish() const;

 private:
  void Name(std::string_view name);
  std::string text_;
};

}  // namespace qv590::mqtt
