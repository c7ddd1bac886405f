#pragma once
// TLS records as they come off a stream socket: bytes arrive cut anywhere, the TLS engine takes whole records.
// The buffer hands on every whole record at its front and keeps a cut one until the rest has come, and it
// refuses bytes that cannot be TLS at all (a broker speaking plain MQTT on a TLS port) before they reach the
// engine.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qv590::tls {

inline constexpr std::size_t kTlsHeaderSize = 5;  // content type, version (2), length (2)
// The longest record body TLS 1.2 allows a peer to send: 2^14 bytes of plain text plus 2,048 of expansion.
inline constexpr std::size_t kMaxTlsRecordBody = 16384 + 2048;

class TlsRecordBuffer {
 public:
  // False when the bytes cannot be TLS records; the buffer is then of no further use.
  bool Append(std::string_view bytes);
  // The whole records at the front, as one writable run (the engine decrypts in place); empty while the first
  // record is still cut.
  std::span<char> WholeRecords();
  // Drops the first count bytes: what the engine used. The rest (its "extra") stays in front.
  void Consume(std::size_t count);
  bool Empty() const { return start_ == bytes_.size(); }
  std::size_t Size() const { return bytes_.size() - start_; }

 private:
  bool CheckHeaders();

  std::string bytes_;
  std::size_t start_ = 0;    // the front: bytes before it have been used
  std::size_t checked_ = 0;  // headers are checked up to here (a record boundary at or after start_)
  bool broken_ = false;
};

}  // namespace qv590::tls
