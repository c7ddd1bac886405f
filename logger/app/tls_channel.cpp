#include "logger/app/tls_channel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/wipe.h"

namespace qv590::logger {

// The crypt32 functions the check needs, looked up once by name.
// clang-format off
#define QV590_CRYPT32_FUNCTIONS(X) \
  X(CertOpenStore) X(CertCloseStore) X(CertAddCertificateContextToStore) X(CertAddStoreToCollection) \
  X(CertCreateCertificateContext) X(CertFreeCertificateContext) X(CertCompareCertificate) \
  X(CertGetCertificateChain) X(CertFreeCertificateChain) X(CertVerifyCertificateChainPolicy) \
  X(CertCreateCertificateChainEngine) X(CertFreeCertificateChainEngine) X(CryptStringToBinaryA)
// clang-format on

struct Crypt32Functions {
#define QV590_DECLARE(name) decltype(&::name) name = nullptr;
  QV590_CRYPT32_FUNCTIONS(QV590_DECLARE)
#undef QV590_DECLARE
};

namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
constexpr ULONG kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                                ISC_REQ_MANUAL_CRED_VALIDATION;

template <typename Function>
Function Lookup(HMODULE module, const char* name) {
  // Through the generic function pointer type, the one cast the compiler accepts between function types.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The credentials of a client with no certificate of its own that checks the server itself, TLS 1.2 and later.
// Windows 10 (1809) and later take SCH_CREDENTIALS, which also allows TLS 1.3; older systems the older form.
bool AcquireCredentials(PSecurityFunctionTableW sspi, CredHandle& credentials) {
  constexpr DWORD kFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
  TLS_PARAMETERS parameters{};
  parameters.grbitDisabledProtocols =
      SP_PROT_SSL2_CLIENT | SP_PROT_SSL3_CLIENT | SP_PROT_TLS1_0_CLIENT | SP_PROT_TLS1_1_CLIENT;
  SCH_CREDENTIALS current{};
  current.dwVersion = SCH_CREDENTIALS_VERSION;
  current.dwFlags = kFlags;
  current.cTlsParameters = 1;
  current.pTlsParameters = &parameters;
  wchar_t package[] = UNISP_NAME_W;
  if (sspi->AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &current, nullptr, nullptr,
                                      &credentials, nullptr) == SEC_E_OK)
    return true;
  SCHANNEL_CRED older{};
  older.dwVersion = SCHANNEL_CRED_VERSION;
  older.dwFlags = kFlags;
  older.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
  return sspi->AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &older, nullptr, nullptr,
                                         &credentials, nullptr) == SEC_E_OK;
}

}  // namespace

TlsSetup::~TlsSetup() {
  if (engine_ != nullptr) crypt_->CertFreeCertificateChainEngine(engine_);
  if (authorityStore_ != nullptr) crypt_->CertCloseStore(authorityStore_, 0);
  if (authority_ != nullptr) crypt_->CertFreeCertificateContext(authority_);
  if (hasCredentials_) sspi_->FreeCredentialsHandle(&credentials_);
  if (crypt32_ != nullptr) FreeLibrary(crypt32_);
  if (secur32_ != nullptr) FreeLibrary(secur32_);
}

std::unique_ptr<TlsSetup> TlsSetup::Create(const std::string& host, const std::string& authority,
                                           const char*& problem) {
  std::unique_ptr<TlsSetup> setup(new TlsSetup);
  if (!setup->Initialise(host, authority, problem)) setup.reset();
  return setup;
}

bool TlsSetup::Initialise(const std::string& host, const std::string& authority, const char*& problem) {
  // A host name is ASCII, and no longer than a setting.
  for (std::size_t i = 0; i < host.size() && i + 1 < std::size(host_); ++i) host_[i] = static_cast<wchar_t>(host[i]);
  secur32_ = LoadLibraryExW(L"secur32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  crypt32_ = LoadLibraryExW(L"crypt32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  problem = "the system's TLS (secur32.dll, crypt32.dll) cannot be loaded";
  if (secur32_ == nullptr || crypt32_ == nullptr) return false;
  const auto init = Lookup<INIT_SECURITY_INTERFACE_W>(secur32_, SECURITY_ENTRYPOINT_ANSIW);
  sspi_ = init != nullptr ? init() : nullptr;
  if (sspi_ == nullptr) return false;
  crypt_ = std::make_unique<Crypt32Functions>();
  Crypt32Functions& crypt = *crypt_;
  bool found = true;
#define QV590_LOOK_UP(name) found = (crypt.name = Lookup<decltype(&::name)>(crypt32_, #name)) != nullptr && found;
  QV590_CRYPT32_FUNCTIONS(QV590_LOOK_UP)
#undef QV590_LOOK_UP
  if (!found) return false;
  problem = "the system's TLS refuses a TLS 1.2 client";
  hasCredentials_ = AcquireCredentials(sspi_, credentials_);
  if (!hasCredentials_) return false;
  if (authority.empty()) return true;

  // The authority as PEM (its first certificate) or DER.
  problem = "not a certificate (PEM or DER)";
  const auto size = static_cast<DWORD>(authority.size());
  const std::unique_ptr<BYTE[]> decoded(new BYTE[size]);
  DWORD decodedSize = size;
  const bool pem = crypt.CryptStringToBinaryA(authority.data(), size, CRYPT_STRING_BASE64HEADER, decoded.get(),
                                              &decodedSize, nullptr, nullptr);
  authority_ =
      pem ? crypt.CertCreateCertificateContext(kEncoding, decoded.get(), decodedSize)
          : crypt.CertCreateCertificateContext(kEncoding, reinterpret_cast<const BYTE*>(authority.data()), size);
  if (authority_ == nullptr) return false;
  authorityStore_ = crypt.CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  if (authorityStore_ == nullptr ||
      !crypt.CertAddCertificateContextToStore(authorityStore_, authority_, CERT_STORE_ADD_ALWAYS, nullptr))
    return false;
  // A chain engine whose only root is the authority. Its configuration has the Windows 7 size (built for
  // Windows 7, the header ends it at hExclusiveTrustedPeople): the later size with dwExclusiveFlags is refused
  // by some systems.
  CERT_CHAIN_ENGINE_CONFIG config{};
  config.cbSize = sizeof config;
  config.hExclusiveRoot = authorityStore_;
  problem = "the system cannot build certificate chains on it";
  if (!crypt.CertCreateCertificateChainEngine(&config, &engine_)) return false;
  return true;
}

const wchar_t* TlsSetup::CheckCertificate(PCCERT_CONTEXT certificate) const {
  const Crypt32Functions& crypt = *crypt_;
  // The chain may need the broker's intermediates, which came with its certificate; Wine does not look for
  // them there by itself, so they are handed over with the authority.
  HCERTSTORE additional = certificate->hCertStore;
  HCERTSTORE collection = nullptr;
  if (authority_ != nullptr) {
    collection = crypt.CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
    if (collection == nullptr) return L"cannot be checked";
    crypt.CertAddStoreToCollection(collection, authorityStore_, 0, 0);
    crypt.CertAddStoreToCollection(collection, certificate->hCertStore, 0, 0);
    additional = collection;
  }
  char serverAuthentication[] = szOID_PKIX_KP_SERVER_AUTH;
  LPSTR usages[] = {serverAuthentication};
  CERT_CHAIN_PARA chainPara{};
  chainPara.cbSize = sizeof chainPara;
  chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
  chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  const bool built =
      crypt.CertGetCertificateChain(engine_, certificate, nullptr, additional, &chainPara, 0, nullptr, &chain);
  if (collection != nullptr) crypt.CertCloseStore(collection, 0);
  if (!built || chain == nullptr) return L"cannot be checked";

  const wchar_t* refusal = nullptr;
  const DWORD errors = chain->TrustStatus.dwErrorStatus;
  const CERT_SIMPLE_CHAIN* simple = chain->cChain > 0 ? chain->rgpChain[0] : nullptr;
  const CERT_CHAIN_ELEMENT* last =
      simple != nullptr && simple->cElement > 0 ? simple->rgpElement[simple->cElement - 1] : nullptr;
  if ((errors & CERT_TRUST_IS_NOT_TIME_VALID) != 0) {
    refusal = L"expired";
  } else if (errors != CERT_TRUST_NO_ERROR || last == nullptr ||
             // Wine's policy passes a partial chain: the chain must end at the authority itself.
             (authority_ != nullptr &&
              !crypt.CertCompareCertificate(kEncoding, last->pCertContext->pCertInfo, authority_->pCertInfo))) {
    refusal = L"unknown authority";
  } else {
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = const_cast<wchar_t*>(host_);
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (!crypt.CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status))
      refusal = L"cannot be checked";
    else if (status.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH))
      refusal = L"name mismatch";
    else if (status.dwError == static_cast<DWORD>(CERT_E_EXPIRED))
      refusal = L"expired";
    else if (status.dwError != 0)
      refusal = L"unknown authority";
  }
  crypt.CertFreeCertificateChain(chain);
  return refusal;
}

TlsChannel::~TlsChannel() {
  WipeString(pending_);
  if (hasContext_) setup_.sspi_->DeleteSecurityContext(&context_);
}

SECURITY_STATUS TlsChannel::Step(SecBufferDesc* input, std::string& out) {
  SecBuffer token{0, SECBUFFER_TOKEN, nullptr};
  SecBufferDesc output{SECBUFFER_VERSION, 1, &token};
  ULONG attributes = 0;
  auto& credentials = const_cast<CredHandle&>(setup_.credentials_);
  const SECURITY_STATUS result = setup_.sspi_->InitializeSecurityContextW(
      &credentials, hasContext_ ? &context_ : nullptr, const_cast<wchar_t*>(setup_.host_), kContextFlags, 0, 0, input,
      0, &context_, &output, &attributes, nullptr);
  if (result == SEC_E_OK || result == SEC_I_CONTINUE_NEEDED || result == SEC_I_INCOMPLETE_CREDENTIALS)
    hasContext_ = true;
  if (token.pvBuffer != nullptr) {
    out.append(static_cast<const char*>(token.pvBuffer), token.cbBuffer);
    setup_.sspi_->FreeContextBuffer(token.pvBuffer);
  }
  return result;
}

TlsChannel::Status TlsChannel::Start(std::string& out) {
  // The server name goes in the hello (SNI).
  const SECURITY_STATUS result = Step(nullptr, out);
  status_ = result == SEC_I_CONTINUE_NEEDED ? Status::Handshaking : Status::Failed;
  return status_;
}

void TlsChannel::CheckCertificateOnce() {
  if (checked_) return;
  PCCERT_CONTEXT certificate = nullptr;
  if (setup_.sspi_->QueryContextAttributesW(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK ||
      certificate == nullptr)
    return;  // not known yet
  checked_ = true;
  refusal_ = setup_.CheckCertificate(certificate);
  setup_.crypt_->CertFreeCertificateContext(certificate);
  if (refusal_ != nullptr) status_ = Status::Refused;
}

void TlsChannel::Handshake(std::string& out, bool evenWithoutRecords) {
  while (status_ == Status::Handshaking) {
    const std::span<char> whole = inbox_.WholeRecords();
    if (whole.empty() && !evenWithoutRecords) return;
    evenWithoutRecords = false;
    SecBuffer input[2] = {{static_cast<ULONG>(whole.size()), SECBUFFER_TOKEN, whole.data()},
                          {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc inputs{SECBUFFER_VERSION, 2, input};
    std::string reply;
    const SECURITY_STATUS result = Step(&inputs, reply);
    if (result == SEC_E_INCOMPLETE_MESSAGE) return;  // a handshake message runs on into records still to come
    inbox_.Consume(whole.size() - (input[1].BufferType == SECBUFFER_EXTRA ? input[1].cbBuffer : 0));
    // The certificate is checked as soon as it is known: a refused broker gets nothing more, not even the
    // client's key exchange.
    if (result == SEC_E_OK || result == SEC_I_CONTINUE_NEEDED || result == SEC_I_INCOMPLETE_CREDENTIALS)
      CheckCertificateOnce();
    if (status_ == Status::Refused) return;
    out += reply;
    if (result == SEC_E_OK) return Established(out);
    if (result != SEC_I_CONTINUE_NEEDED && result != SEC_I_INCOMPLETE_CREDENTIALS) status_ = Status::Failed;
  }
}

void TlsChannel::Established(std::string& out) {
  if (!checked_) CheckCertificateOnce();
  if (status_ == Status::Refused) return;
  if (!checked_ || setup_.sspi_->QueryContextAttributesW(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_) != SEC_E_OK ||
      sizes_.cbMaximumMessage == 0) {
    status_ = Status::Failed;
    return;
  }
  status_ = Status::Open;
  if (!pending_.empty()) {
    Encrypt(pending_, out);
    WipeString(pending_);
  }
}

void TlsChannel::Decrypt(std::string& out, std::string& plain) {
  while (status_ == Status::Open) {
    const std::span<char> whole = inbox_.WholeRecords();
    if (whole.empty()) return;
    const tls::AfterHandshake kind = tls::RecordAfterHandshake(static_cast<unsigned char>(whole[0]));
    if (kind == tls::AfterHandshake::Refused) {
      // A renegotiation: refused, the connection is made again (the broker's certificate checked afresh),
      // rather than a new certificate taken unchecked and what is sent meanwhile lost.
      status_ = Status::Failed;
      return;
    }
    const bool alert = kind == tls::AfterHandshake::Alert;
    SecBuffer buffers[4] = {{static_cast<ULONG>(whole.size()), SECBUFFER_DATA, whole.data()},
                            {0, SECBUFFER_EMPTY, nullptr},
                            {0, SECBUFFER_EMPTY, nullptr},
                            {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc message{SECBUFFER_VERSION, 4, buffers};
    const SECURITY_STATUS result = setup_.sspi_->DecryptMessage(&context_, &message, 0, nullptr);
    if (result == SEC_E_INCOMPLETE_MESSAGE) return;
    std::size_t extra = 0;
    bool data = false;
    for (const SecBuffer& buffer : buffers) {
      if (buffer.BufferType == SECBUFFER_DATA && buffer.cbBuffer > 0) {
        plain.append(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);  // decrypted in place
        data = true;
      }
      if (buffer.BufferType == SECBUFFER_EXTRA) extra = buffer.cbBuffer;
    }
    inbox_.Consume(whole.size() - extra);
    if (result == SEC_I_CONTEXT_EXPIRED || (result == SEC_E_OK && alert && !data)) {
      // The broker's close_notify (Wine reports it as an alert record with nothing in it).
      status_ = Status::Closed;
    } else if (result == SEC_I_RENEGOTIATE) {
      // What a TLS 1.3 server sends after its handshake (session tickets, a key update), inside application data
      // (a renegotiation never gets here: its records are refused above). The engine takes it at once; the
      // certificate is checked again once it has, and what is sent meanwhile waits in pending_.
      status_ = Status::Handshaking;
      checked_ = false;
      Handshake(out, true);
    } else if (result != SEC_E_OK) {
      status_ = Status::Failed;
    }
  }
}

TlsChannel::Status TlsChannel::OnReceived(std::string_view bytes, std::string& out, std::string& plain) {
  if (status_ != Status::Handshaking && status_ != Status::Open) return status_;
  if (!inbox_.Append(bytes)) return status_ = Status::Failed;  // not TLS: a plain listener, say
  Handshake(out, false);
  Decrypt(out, plain);
  return status_;
}

bool TlsChannel::Encrypt(std::string_view plain, std::string& out) {
  if (status_ == Status::Handshaking && sizes_.cbMaximumMessage != 0) {
    AppendWiped(pending_, plain);  // open before and open again soon: the bytes wait for it
    return true;
  }
  while (status_ == Status::Open && !plain.empty()) {
    const std::size_t size = std::min<std::size_t>(plain.size(), sizes_.cbMaximumMessage);
    const std::size_t at = out.size();
    out.resize(at + sizes_.cbHeader + size + sizes_.cbTrailer);
    char* record = out.data() + at;
    std::memcpy(record + sizes_.cbHeader, plain.data(), size);
    SecBuffer buffers[4] = {{sizes_.cbHeader, SECBUFFER_STREAM_HEADER, record},
                            {static_cast<ULONG>(size), SECBUFFER_DATA, record + sizes_.cbHeader},
                            {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, record + sizes_.cbHeader + size},
                            {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc message{SECBUFFER_VERSION, 4, buffers};
    if (setup_.sspi_->EncryptMessage(&context_, 0, &message, 0) != SEC_E_OK) {
      SecureZeroMemory(record, out.size() - at);
      out.resize(at);
      status_ = Status::Failed;
      return false;
    }
    out.resize(at + buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
    plain.remove_prefix(size);
  }
  return status_ == Status::Open;
}

void TlsChannel::Shutdown(std::string& out) {
  if (status_ != Status::Open) return;
  DWORD type = SCHANNEL_SHUTDOWN;
  SecBuffer token{sizeof type, SECBUFFER_TOKEN, &type};
  SecBufferDesc tokens{SECBUFFER_VERSION, 1, &token};
  if (setup_.sspi_->ApplyControlToken(&context_, &tokens) == SEC_E_OK) Step(nullptr, out);
  status_ = Status::Closed;
}

}  // namespace qv590::logger
