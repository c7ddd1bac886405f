#pragma once
// The MQTT side's hidden window: the broker connection over Winsock with every network event arriving as a
// window message (WSAAsyncSelect, WSAAsyncGetHostByName), its timer, and the one notice about unusable
// settings. Everything runs on the dialog's thread; nothing here waits.
#include "logger/app/windows_headers.h"
#include <winsock2.h>

#include <memory>
#include <string>

#include "logger/app/tls_channel.h"
#include "mqtt/client.h"
#include "win32/callback.h"
#include "win32/window.h"

namespace qv590::logger {

class MqttWindow final : public win32::Window, public qv590::mqtt::Transport {
 public:
  MqttWindow(std::string host, std::uint16_t port);
  ~MqttWindow() override;

  bool Create(HINSTANCE instance);
  void Attach(qv590::mqtt::Client* client) { client_ = client; }
  // Every connection from now on speaks TLS with these settings; the client hears of a connection only once the
  // broker's certificate has been checked and the handshake is done.
  void UseTls(const TlsSetup* setup) { tls_ = setup; }
  // Called when a broker's certificate is refused, and when a broker is trusted again after a refusal;
  // certificateRefusal() says why it was refused, or is nullptr.
  win32::Callback onCertificateChecked;
  const wchar_t* certificateRefusal() const { return certificateRefusal_; }
  // Whether a call into the client is on the stack. Such a call may reach the shell, which may pump messages
  // (the end of the session, the dialog's destruction): the client and this window must outlive it.
  bool InClientCall() const { return clientCalls_ > 0; }
  // Shows text in a message box owned by owner, once the dialog's start-up has finished.
  void ShowNoticeLater(HWND owner, std::wstring text);
  // Sets the timer for the client's next deadline; called after anything that may have moved it.
  void ArmTimer();
  // Calls onSoon once, from a timer: after the messages waiting for the program's windows, repaints included.
  void CallSoon();
  win32::Callback onSoon;

  void Open() override;
  void Send(std::string_view bytes) override;
  void Close() override;

  static qv590::mqtt::Millis Now();

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnResolved(WPARAM lookup, LPARAM status);
  void OnSocketEvent(WPARAM socket, LPARAM event);
  // Hands what the socket holds (one read) to the client; false when nothing more can be read now.
  bool OnReadable();
  void OnTlsReceived(std::string_view bytes);
  void OnLost(WPARAM generation);
  void OnTimer(WPARAM id);
  void OnNotice();
  void Connect(const in_addr& address);
  void Flush();
  // Tells the client later, from a message of its own: never from inside a call the client made.
  void ReportLost();

  std::string host_;
  std::uint16_t port_;
  qv590::mqtt::Client* client_ = nullptr;
  SOCKET socket_ = INVALID_SOCKET;
  bool connected_ = false;
  HANDLE lookup_ = nullptr;
  std::unique_ptr<char[]> hostEntry_;  // WSAAsyncGetHostByName's result buffer
  std::string outgoing_;
  const TlsSetup* tls_ = nullptr;
  std::unique_ptr<TlsChannel> channel_;  // this connection's TLS, when tls_ is set
  const wchar_t* certificateRefusal_ = nullptr;
  WPARAM generation_ = 0;  // counts connections, so news about an old one is ignored
  int clientCalls_ = 0;    // calls into the client on the stack
  bool soonPending_ = false;
  HWND noticeOwner_ = nullptr;
  std::wstring notice_;
};

}  // namespace qv590::logger
