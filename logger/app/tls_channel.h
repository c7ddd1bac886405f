#pragma once
// TLS to the broker through the system's own TLS (Schannel) over the non-blocking socket: the channel turns
// received bytes into handshake replies and plain text, and plain text into records. The broker's certificate
// is checked by our code, always, as soon as it is known and before a byte of MQTT is sent: the chain is built
// (with the office's authority from cafile= as the only trusted root when given, else the user's and the
// machine's roots), its error bits and its last element are checked here, and the system's SSL policy checks
// the broker's name. Wine's Schannel checks nothing, and on Windows this is the check the system would make.
#include "logger/app/windows_headers.h"

#define SCHANNEL_USE_BLACKLISTS
#include <subauth.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
#include <wincrypt.h>

#include <memory>
#include <string>
#include <string_view>

#include "logger/tls/tls_records.h"

namespace qv590::logger {

struct Crypt32Functions;

// What every connection shares: the two system libraries (loaded from the system folder, only when TLS is
// configured), the client credentials, the broker's name and the office's authority.
class TlsSetup {
 public:
  ~TlsSetup();
  TlsSetup(const TlsSetup&) = delete;
  TlsSetup& operator=(const TlsSetup&) = delete;

  // authority: the bytes of cafile= (PEM or DER), or empty for the system's roots. On failure, nullptr and
  // problem says why in a few words.
  static std::unique_ptr<TlsSetup> Create(const std::string& host, const std::string& authority, const char*& problem);

  // nullptr when the broker's certificate is trusted for its name; else why not, in a few words.
  const wchar_t* CheckCertificate(PCCERT_CONTEXT certificate) const;

 private:
  friend class TlsChannel;
  TlsSetup() = default;
  bool Initialise(const std::string& host, const std::string& authority, const char*& problem);

  HMODULE secur32_ = nullptr;
  HMODULE crypt32_ = nullptr;
  PSecurityFunctionTableW sspi_ = nullptr;
  std::unique_ptr<Crypt32Functions> crypt_;
  wchar_t host_[256] = {};
  CredHandle credentials_{};
  bool hasCredentials_ = false;
  PCCERT_CONTEXT authority_ = nullptr;
  HCERTSTORE authorityStore_ = nullptr;
  HCERTCHAINENGINE engine_ = nullptr;  // trusts the authority only
};

class TlsChannel {
 public:
  enum class Status { Handshaking, Open, Closed, Failed, Refused };

  explicit TlsChannel(const TlsSetup& setup) : setup_(setup) {}
  ~TlsChannel();
  TlsChannel(const TlsChannel&) = delete;
  TlsChannel& operator=(const TlsChannel&) = delete;

  // Starts the handshake: the client's first bytes are appended to out.
  Status Start(std::string& out);
  // Bytes from the socket: handshake replies are appended to out, decrypted text to plain.
  Status OnReceived(std::string_view bytes, std::string& out, std::string& plain);
  // plain as records no longer than the session allows, appended to out; false once the channel is not open.
  bool Encrypt(std::string_view plain, std::string& out);
  // The close_notify alert, appended to out, when the channel is open.
  void Shutdown(std::string& out);
  Status status() const { return status_; }
  // Why the certificate was refused (Status::Refused), in a few words; else nullptr.
  const wchar_t* refusal() const { return refusal_; }

 private:
  SECURITY_STATUS Step(SecBufferDesc* input, std::string& out);
  void Handshake(std::string& out, bool evenWithoutRecords);
  void CheckCertificateOnce();
  void Established();
  void Decrypt(std::string& out, std::string& plain);

  const TlsSetup& setup_;
  CtxtHandle context_{};
  bool hasContext_ = false;
  bool checked_ = false;
  Status status_ = Status::Handshaking;
  SecPkgContext_StreamSizes sizes_{};
  tls::TlsRecordBuffer inbox_;
  const wchar_t* refusal_ = nullptr;
};

}  // namespace qv590::logger
