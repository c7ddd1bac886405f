#pragma once
// A thin, blocking-or-not TCP socket on 127.0.0.1: POSIX sockets natively, Winsock in the Windows build.
// Portable: the platform headers stay in socket_posix.cpp and socket_win.cpp.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv590::box {

// Results of Send and Receive besides a byte count (Receive returns 0 when the peer closed).
inline constexpr long kWouldBlock = -1;
inline constexpr long kFailed = -2;

class Socket {
 public:
  Socket() = default;
  explicit Socket(std::intptr_t handle) : handle_(handle) {}
  ~Socket() { Close(); }
  Socket(Socket&& other) noexcept : handle_(other.Release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool Valid() const { return handle_ != kInvalid; }
  std::intptr_t Handle() const { return handle_; }
  void Close();
  // Ends both directions without releasing the handle: wakes a thread blocked in Receive on it.
  void Shutdown() const;

 private:
  std::intptr_t Release() {
    const std::intptr_t handle = handle_;
    handle_ = kInvalid;
    return handle;
  }
  static constexpr std::intptr_t kInvalid = -1;
  std::intptr_t handle_ = kInvalid;
};

// Listens on 127.0.0.1 only; port 0 picks a free port. Invalid socket on failure.
Socket Listen(std::uint16_t port);
std::uint16_t LocalPort(const Socket& socket);
// A waiting client as a non-blocking socket; invalid when none is waiting.
Socket Accept(const Socket& listener);
// Blocking connect to 127.0.0.1; invalid socket when nothing listens there.
Socket Connect(std::uint16_t port);
// A non-blocking socket whose connection to 127.0.0.1 has started (or is made already); invalid on failure.
Socket StartConnect(std::uint16_t port);
// Waits until the connection StartConnect began is made (true) or has failed, timeoutMs passes or cancel
// becomes readable (false). Windows' WSAPoll does not report a refused connection on every version: select does.
bool WaitConnected(const Socket& socket, int timeoutMs, const Socket* cancel);
// Connects without blocking: waits up to timeoutMs and stops waiting at once when cancel becomes readable. A
// non-blocking socket, or an invalid one when no connection was made in time.
Socket ConnectWithin(std::uint16_t port, int timeoutMs, const Socket* cancel);
bool SetNonBlocking(const Socket& socket);

long Send(const Socket& socket, const char* data, std::size_t size);
long Receive(const Socket& socket, char* buffer, std::size_t size);
// Sends everything, waiting while the peer is slow; false on failure, or once cancel becomes readable.
bool SendAll(const Socket& socket, const char* data, std::size_t size, const Socket* cancel = nullptr);

struct PollEntry {
  const Socket* socket = nullptr;
  bool wantWrite = false;
  bool readable = false;  // also set on a hang-up or an error, so that Receive reports it
  bool writable = false;
};
// A connected loopback pair: a byte sent on writer makes reader readable, so that another thread can wake a
// thread waiting in Poll. Both invalid on failure.
struct WakePair {
  Socket reader;
  Socket writer;
};
WakePair MakeWakePair();

// Waits until one entry is ready or timeoutMs passes (negative: no limit); false on a failure of the wait.
bool Poll(std::vector<PollEntry>& entries, int timeoutMs);
bool WaitReadable(const Socket& socket, int timeoutMs);
enum class Readiness { Ready, Timeout, Cancelled, Failed };
// Waits until socket is readable (or writable when forWrite), timeoutMs passes or cancel becomes readable.
Readiness WaitReady(const Socket& socket, bool forWrite, int timeoutMs, const Socket* cancel);

}  // namespace qv590::box
