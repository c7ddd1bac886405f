// The bytes of a TLS peer, cut into chunks the fuzzer chooses, through the record buffer, with an engine that
// takes one record or all of them at a time. Whatever comes, nothing may crash, every run handed on is made of
// whole records of at most the allowed length, and together they are exactly the bytes that came, in order.
#include <cstdint>
#include <string>

#include "fuzz/require.h"
#include "logger/tls/tls_records.h"

using qv590::testing::Require;
using namespace qv590::tls;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool oneAtATime = (data[0] & 1) != 0;
  const std::size_t chunk = 1 + (data[0] >> 1);
  const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
  TlsRecordBuffer buffer;
  std::string handed;
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    if (!buffer.Append(std::string_view(stream).substr(at, chunk))) return 0;
    for (std::span<char> whole = buffer.WholeRecords(); !whole.empty(); whole = buffer.WholeRecords()) {
      std::size_t used = 0;
      // Every record in the run is whole and within the limit.
      for (std::size_t offset = 0; offset < whole.size();) {
        Require(whole.size() - offset >= kTlsHeaderSize);
        const std::size_t body = static_cast<std::size_t>(static_cast<unsigned char>(whole[offset + 3])) << 8 |
                                 static_cast<unsigned char>(whole[offset + 4]);
        Require(body <= kMaxTlsRecordBody && offset + kTlsHeaderSize + body <= whole.size());
        offset += kTlsHeaderSize + body;
        if (used == 0 || !oneAtATime) used = offset;
      }
      handed.append(whole.data(), used);
      buffer.Consume(used);
    }
  }
  Require(stream.starts_with(handed));
  Require(handed.size() + buffer.Size() == stream.size());
  return 0;
}
