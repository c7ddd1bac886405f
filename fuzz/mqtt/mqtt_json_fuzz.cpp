// Any bytes through the flat JSON reader and the call message checks. What is read must be written back
// and read again to the same members; an accepted call must survive the same round trip.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/flat_json.h"
#include "base/utf8.h"
#include "logger/desk/call_message.h"

namespace {

using namespace qv590;
using qv590::DecodeUtf8;
using qv590::IsValidUtf8;
using qv590::WideFromUtf8;
using qv590::logger::CallMessageJson;
using qv590::logger::IsPeerNumber;
using qv590::logger::ParseCallDate;
using qv590::logger::ParseCallMessage;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto members = ParseFlatJsonObject(text)) {
    FlatJsonWriter writer;
    for (const JsonMember& member : *members) {
      Check(IsValidUtf8(member.name));
      if (member.kind == JsonKind::String) {
        Check(IsValidUtf8(member.value));
        writer.String(member.name, member.value);
      }
    }
    const auto again = ParseFlatJsonObject(writer.Finish());
    Check(again.has_value());
    std::size_t strings = 0;
    for (const JsonMember& member : *members) {
      if (member.kind != JsonKind::String) continue;
      Check((*again)[strings].name == member.name && (*again)[strings].value == member.value);
      ++strings;
    }
    Check(again->size() == strings);
  }
  if (const auto call = ParseCallMessage(text)) {
    Check(call->line >= 1 && call->line <= 4 && ParseCallDate(call->calldate).has_value());
    const auto again = ParseCallMessage(CallMessageJson(*call));
    Check(again && again->id == call->id && again->desk == call->desk && again->number == call->number &&
          again->calldate == call->calldate && again->log == call->log && again->line == call->line);
    Check(WideFromUtf8(call->number).has_value());
    // A number another desk may send never holds what could forge a log record or garble a field.
    if (IsPeerNumber(call->number)) {
      for (std::size_t at = 0; at < call->number.size();) {
        const char32_t c = DecodeUtf8(call->number, at).value_or(0);
        Check(c >= 0x20 && (c < 0x7F || c > 0x9F) && c != '|' && c != ':' && c != '&' && c != '%' && c <= 0xFFFF);
        Check(!(c >= 0x200B && c <= 0x200F) && !(c >= 0x202A && c <= 0x202E) && !(c >= 0x2066 && c <= 0x2069));
      }
    }
  }
  return 0;
}
