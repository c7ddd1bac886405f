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
inline constexpr std::size_t kMaxTlsRecord = kTlsHeaderSize + kMaxTlsRecordBody;  // 18,437 bytes
// The longest handshake message kept for the engine, its 4-byte header included: 64 KiB. The broker's
// certificate chain is the longest one (a few certificates of one to two kilobytes each); 64 KiB holds a chain of
// a dozen certificates with 4096-bit keys.
inline constexpr std::size_t kMaxTlsHandshakeMessage = 65536;
// The most the buffer holds that the engine has not used: the records that carry the longest handshake message,
// each at its largest. A record carries at most 16 KiB of it, and the message may begin and end part-way through
// a record: 65536 / 16384 + 1 = 5 records, 92,185 bytes. A peer that sends more before the engine can use it (a
// message that never ends, say, to be kept until the connect timeout) is not a broker: the bytes are refused.
inline constexpr std::size_t kMaxTlsBuffered = (kMaxTlsHandshakeMessage / 16384 + 1) * kMaxTlsRecord;

// What a record that comes once the handshake is done means to a client here. TLS 1.2 carries a renegotiation
// (the server's HelloRequest, a new handshake) in handshake and change_cipher_spec records: it is refused, and
// the connection is closed and made again like any lost one, so every certificate a broker shows is checked.
// TLS 1.3 carries what follows its handshake (session tickets, key updates) inside application_data records.
enum class AfterHandshake { Data, Alert, Refused };
AfterHandshake RecordAfterHandshake(unsigned char contentType);

class TlsRecordBuffer {
 public:
  // False when the bytes cannot be TLS records, or when with them the buffer would hold more than
  // kMaxTlsBuffered bytes not yet used; the buffer is then of no further use.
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
