#include "logger/tls/tls_records.h"

#include <algorithm>

namespace qv590::tls {
namespace {

std::size_t BodyLength(const char* header) {
  return static_cast<std::size_t>(static_cast<unsigned char>(header[3])) << 8 | static_cast<unsigned char>(header[4]);
}

// Checks as much of a header as has come: a plain MQTT reply is refused by its first byte.
bool CouldBeRecordHeader(const char* header, std::size_t available) {
  const auto type = static_cast<unsigned char>(header[0]);
  // change_cipher_spec, alert, handshake, application_data; every version of TLS says 3.x on the wire.
  if (type < 20 || type > 23) return false;
  if (available < 2) return true;
  if (header[1] != 3) return false;
  return available < kTlsHeaderSize || BodyLength(header) <= kMaxTlsRecordBody;
}

}  // namespace

bool TlsRecordBuffer::Append(std::string_view bytes) {
  if (broken_) return false;
  if (start_ == bytes_.size()) {
    bytes_.clear();
    start_ = checked_ = 0;
  }
  bytes_.append(bytes);
  broken_ = !CheckHeaders();
  return !broken_;
}

bool TlsRecordBuffer::CheckHeaders() {
  while (checked_ < bytes_.size()) {
    const char* header = bytes_.data() + checked_;
    const std::size_t available = bytes_.size() - checked_;
    if (!CouldBeRecordHeader(header, available)) return false;
    if (available < kTlsHeaderSize) return true;  // the rest of the header comes later
    checked_ += kTlsHeaderSize + BodyLength(header);
  }
  return true;
}

std::span<char> TlsRecordBuffer::WholeRecords() {
  if (broken_) return {};
  // checked_ runs to the end of the last record whose header has come; that record may still be cut.
  std::size_t end = start_;
  while (end + kTlsHeaderSize <= bytes_.size()) {
    const std::size_t next = end + kTlsHeaderSize + BodyLength(bytes_.data() + end);
    if (next > bytes_.size()) break;
    end = next;
  }
  return {bytes_.data() + start_, end - start_};
}

void TlsRecordBuffer::Consume(std::size_t count) {
  start_ += std::min(count, Size());
  checked_ = std::max(checked_, start_);
  // Keep the buffer from growing: move what is left to the front once the used part dominates.
  if (start_ > 16384 && start_ * 2 > bytes_.size()) {
    bytes_.erase(0, start_);
    checked_ -= start_;
    start_ = 0;
  }
}

}  // namespace qv590::tls
