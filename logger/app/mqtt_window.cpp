#include "logger/app/mqtt_window.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>

#include "base/wipe.h"

namespace qv590::logger {
namespace {

constexpr UINT WM_MQTT_SOCKET = WM_APP + 1;    // WSAAsyncSelect: wParam socket, lParam event and error
constexpr UINT WM_MQTT_RESOLVED = WM_APP + 2;  // WSAAsyncGetHostByName: wParam lookup, lParam error
constexpr UINT WM_MQTT_LOST = WM_APP + 3;      // wParam the connection's generation
constexpr UINT WM_MQTT_NOTICE = WM_APP + 4;
constexpr UINT_PTR kTimerId = 1;
constexpr UINT_PTR kSoonTimerId = 2;  // what waits until the window has shown a call
constexpr wchar_t kClassName[] = L"RingbookMqtt";

// Counts a call into the client for as long as it runs.
class ClientCall {
 public:
  explicit ClientCall(int& calls) : calls_(calls) { ++calls_; }
  ~ClientCall() { --calls_; }
  ClientCall(const ClientCall&) = delete;
  ClientCall& operator=(const ClientCall&) = delete;

 private:
  int& calls_;
};

}  // namespace

MqttWindow::MqttWindow(std::string host, std::uint16_t port) : host_(std::move(host)), port_(port) {}

MqttWindow::~MqttWindow() { Close(); }

bool MqttWindow::Create(HINSTANCE instance) {
  return CreateTopLevel(instance, kClassName, L"", WS_POPUP, {0, 0, 0, 0});
}

qv590::mqtt::Millis MqttWindow::Now() { return GetTickCount64(); }

void MqttWindow::ShowNoticeLater(HWND owner, std::wstring text) {
  noticeOwner_ = owner;
  notice_ = std::move(text);
  PostMessageW(Handle(), WM_MQTT_NOTICE, 0, 0);
}

void MqttWindow::ArmTimer() {
  const std::optional<qv590::mqtt::Millis> next = client_ != nullptr ? client_->NextTimer() : std::nullopt;
  if (!next) {
    KillTimer(Handle(), kTimerId);
    return;
  }
  const qv590::mqtt::Millis now = Now();
  const qv590::mqtt::Millis delay = *next > now ? *next - now : 0;
  SetTimer(Handle(), kTimerId, static_cast<UINT>(std::min<qv590::mqtt::Millis>(delay, 60000)), nullptr);
}

void MqttWindow::Open() {
  Close();
  in_addr address{};
  if (inet_pton(AF_INET, host_.c_str(), &address) == 1) return Connect(address);
  // A name is looked up in the background; the answer comes as WM_MQTT_RESOLVED.
  if (!hostEntry_) hostEntry_ = std::make_unique<char[]>(MAXGETHOSTSTRUCT);
  lookup_ = WSAAsyncGetHostByName(Handle(), WM_MQTT_RESOLVED, host_.c_str(), hostEntry_.get(), MAXGETHOSTSTRUCT);
  if (lookup_ == nullptr) ReportLost();
}

void MqttWindow::Send(std::string_view bytes) {
  if (channel_) {
    // The client sends only once the channel is open, and it never becomes a handshake again (renegotiation is
    // refused): a channel that cannot take the bytes is a lost connection, never a silent loss.
    if (!channel_->Encrypt(bytes, outgoing_)) return ReportLost();
  } else {
    AppendWiped(outgoing_, bytes);  // CONNECT holds the password: growing leaves no copy of it behind
  }
  if (!connected_) return;
  // What the logger's handlers publish (a call, a line's state) waits until the window has shown the call;
  // answers to the broker go at once.
  if (InClientCall())
    Flush();
  else
    CallSoon();
}

void MqttWindow::Close() {
  if (lookup_ != nullptr) WSACancelAsyncRequest(lookup_);
  lookup_ = nullptr;
  if (channel_ && connected_) channel_->Shutdown(outgoing_);  // close_notify, so the broker sees a clean end
  Flush();  // what the client said last (its goodbye) goes before the close
  channel_.reset();
  if (socket_ != INVALID_SOCKET) closesocket(socket_);  // queued bytes still go out: the close is graceful
  socket_ = INVALID_SOCKET;
  connected_ = false;
  WipeString(outgoing_);
  ++generation_;
}

LRESULT MqttWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MQTT_SOCKET: OnSocketEvent(wParam, lParam); return 0;
    case WM_MQTT_RESOLVED: OnResolved(wParam, lParam); return 0;
    case WM_MQTT_LOST: OnLost(wParam); return 0;
    case WM_MQTT_NOTICE: OnNotice(); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    default: return DefaultProcedure(message, wParam, lParam);
  }
}

void MqttWindow::OnResolved(WPARAM lookup, LPARAM status) {
  if (reinterpret_cast<HANDLE>(lookup) != lookup_ || lookup_ == nullptr) return;
  lookup_ = nullptr;
  const auto* entry = reinterpret_cast<const hostent*>(hostEntry_.get());
  if (WSAGETASYNCERROR(status) != 0 || entry->h_addrtype != AF_INET || entry->h_addr_list[0] == nullptr)
    return ReportLost();
  in_addr address{};
  std::memcpy(&address, entry->h_addr_list[0], sizeof address);
  Connect(address);
}

void MqttWindow::Connect(const in_addr& address) {
  socket_ = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket_ == INVALID_SOCKET) return ReportLost();
  // Non-blocking from here on: connect, read, write and close all report back as WM_MQTT_SOCKET.
  if (WSAAsyncSelect(socket_, Handle(), WM_MQTT_SOCKET, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) != 0)
    return ReportLost();
  const BOOL yes = TRUE;
  setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in broker{};
  broker.sin_family = AF_INET;
  broker.sin_port = htons(port_);
  broker.sin_addr = address;
  if (connect(socket_, reinterpret_cast<const sockaddr*>(&broker), sizeof broker) != 0 &&
      WSAGetLastError() != WSAEWOULDBLOCK)
    ReportLost();
}

void MqttWindow::OnSocketEvent(WPARAM socket, LPARAM event) {
  if (static_cast<SOCKET>(socket) != socket_ || socket_ == INVALID_SOCKET || client_ == nullptr) return;
  const WPARAM generation = generation_;
  const ClientCall call(clientCalls_);
  switch (WSAGETSELECTEVENT(event)) {
    case FD_CONNECT:
      if (WSAGETSELECTERROR(event) != 0) return ReportLost();
      connected_ = true;
      if (tls_ != nullptr) {
        channel_ = std::make_unique<TlsChannel>(*tls_);
        if (channel_->Start(outgoing_) != TlsChannel::Status::Handshaking) return ReportLost();
      } else {
        client_->OnOpened(Now());
      }
      if (generation == generation_) Flush();
      break;
    case FD_READ: OnReadable(); break;
    case FD_WRITE: Flush(); break;
    case FD_CLOSE:
      // What the broker said last (a refusal, a burst of calls) comes before the close: all of it, however long.
      while (generation == generation_ && OnReadable()) {
      }
      if (generation == generation_) ReportLost();
      break;
    default: break;
  }
  ArmTimer();
}

bool MqttWindow::OnReadable() {
  if (client_ == nullptr || socket_ == INVALID_SOCKET) return false;
  char buffer[16384];
  const int received = recv(socket_, buffer, sizeof buffer, 0);
  if (received > 0) {
    const std::string_view bytes(buffer, static_cast<std::size_t>(received));
    if (channel_)
      OnTlsReceived(bytes);
    else
      client_->OnReceived(bytes, Now());
    return true;
  }
  if (received == 0 || WSAGetLastError() != WSAEWOULDBLOCK) ReportLost();
  return false;
}

void MqttWindow::OnTlsReceived(std::string_view bytes) {
  const bool wasOpen = channel_->status() == TlsChannel::Status::Open;
  std::string plain;
  const TlsChannel::Status status = channel_->OnReceived(bytes, outgoing_, plain);
  Flush();
  if (status == TlsChannel::Status::Refused) {
    certificateRefusal_ = channel_->refusal();
    onCertificateChecked();
    return ReportLost();  // retried with the usual backoff
  }
  if (status == TlsChannel::Status::Failed) return ReportLost();
  const WPARAM generation = generation_;
  if (!wasOpen && status != TlsChannel::Status::Handshaking) {
    if (certificateRefusal_ != nullptr) {
      certificateRefusal_ = nullptr;
      onCertificateChecked();
    }
    if (generation == generation_) client_->OnOpened(Now());
  }
  if (generation == generation_ && !plain.empty()) client_->OnReceived(plain, Now());
  if (generation == generation_ && status == TlsChannel::Status::Closed) ReportLost();
}

void MqttWindow::Flush() {
  while (connected_ && !outgoing_.empty()) {
    const int sent =
        send(socket_, outgoing_.data(), static_cast<int>(std::min<std::size_t>(outgoing_.size(), 65536)), 0);
    if (sent == SOCKET_ERROR) {
      if (WSAGetLastError() != WSAEWOULDBLOCK) ReportLost();
      return;  // FD_WRITE comes when there is room again
    }
    EraseFrontWiped(outgoing_, static_cast<std::size_t>(sent));  // CONNECT holds the password
  }
}

void MqttWindow::ReportLost() { PostMessageW(Handle(), WM_MQTT_LOST, generation_, 0); }

void MqttWindow::OnLost(WPARAM generation) {
  if (generation != generation_ || client_ == nullptr) return;
  Close();
  const ClientCall call(clientCalls_);
  client_->OnClosed(Now());
  ArmTimer();
}

void MqttWindow::CallSoon() {
  if (soonPending_) return;  // set again, the timer would start over
  soonPending_ = SetTimer(Handle(), kSoonTimerId, USER_TIMER_MINIMUM, nullptr) != 0;
  if (!soonPending_) PostMessageW(Handle(), WM_TIMER, kSoonTimerId, 0);  // no timer to be had: at least soon
}

void MqttWindow::OnTimer(WPARAM id) {
  if (id == kSoonTimerId) {
    KillTimer(Handle(), kSoonTimerId);
    soonPending_ = false;
    Flush();
    onSoon();
    return;
  }
  const ClientCall call(clientCalls_);
  if (client_ != nullptr) client_->OnTimer(Now());
  ArmTimer();
}

void MqttWindow::OnNotice() { MessageBoxW(noticeOwner_, notice_.c_str(), L"Ringbook", MB_OK | MB_ICONWARNING); }

}  // namespace qv590::logger
