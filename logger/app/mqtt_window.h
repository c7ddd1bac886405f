#pragma once
// The MQTT side's hidden window: the broker connection over Winsock with every network event arriving as a
// window message (WSAAsyncSelect, WSAAsyncGetHostByName), its timer, and the one notice about unusable
// settings. Everything runs on the dialog's thread; nothing here waits.
#include <winsock2.h>

#include "logger/app/win32_api.h"

#include <memory>
#include <string>

#include "mqtt/client.h"
#include "win32/window.h"

namespace qv590::logger {

class MqttWindow final : public win32::Window, public qv590::mqtt::Transport {
 public:
  MqttWindow(std::string host, std::uint16_t port);
  ~MqttWindow() override;

  bool Create(HINSTANCE instance);
  void Attach(qv590::mqtt::Client* client) { client_ = client; }
  // Shows text in a message box owned by owner, once the dialog's start-up has finished.
  void ShowNoticeLater(HWND owner, std::wstring text);
  // Sets the timer for the client's next deadline; called after anything that may have moved it.
  void ArmTimer();

  void Open() override;
  void Send(std::string_view bytes) override;
  void Close() override;

  static qv590::mqtt::Millis Now();

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnResolved(WPARAM lookup, LPARAM status);
  void OnSocketEvent(WPARAM socket, LPARAM event);
  void OnReadable();
  void OnLost(WPARAM generation);
  void OnTimer();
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
  WPARAM generation_ = 0;  // counts connections, so news about an old one is ignored
  HWND noticeOwner_ = nullptr;
  std::wstring notice_;
};

}  // namespace qv590::logger
