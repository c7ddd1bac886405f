/*
 * Starts the box program as a child process on a local port and talks to it over TCP. The
 * constructor exports the port, launches the program inside a job and waits until it answers a
 * status command. Command opens a new BoxSocket for each request, and Journal and the waiting
 * methods are built on it by asking again until a deadline. When the start fails, process_ stays
 * empty and Running returns false.
 */
#include "tests/support/windows/box_process.h"

#include <winsock2.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "tests/support/windows/program_process.h"

namespace qv590::testing {
namespace {

using namespace std::chrono_literals;

void StartWinsock() {
  // The once flag lets any function that needs sockets call this first, from any thread, with a
  // single WSAStartup for the process.
  static std::once_flag started;
  std::call_once(started, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

// A blocking socket to the box; closed when it goes out of scope.
class BoxSocket {
 public:
  // Failure is not thrown: if the socket cannot be made or connected, socket_ ends up as
  // INVALID_SOCKET and Connected returns false, which has to be checked before sending.
  explicit BoxSocket(std::uint16_t port) {
    StartWinsock();
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET) return;
    const DWORD timeoutMs = 10000;  // a box that stops answering must not hang the test
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Close();
  }
  ~BoxSocket() { Close(); }
  BoxSocket(const BoxSocket&) = delete;
  BoxSocket& operator=(const BoxSocket&) = delete;

  bool Connected() const { return socket_ != INVALID_SOCKET; }

  bool SendLine(const std::string& line) {
    const std::string text = line + "\n";
    return send(socket_, text.data(), static_cast<int>(text.size()), 0) == static_cast<int>(text.size());
  }

  std::optional<std::string> ReadLine() {
    for (;;) {
      // One recv can bring several lines or part of one, so buffer_ keeps the remainder between
      // calls. After "DATA a\nO" the first call returns "DATA a", and "O" waits for the bytes that
      // complete its line.
      const std::size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      char chunk[4096];
      const int received = recv(socket_, chunk, sizeof chunk, 0);
      // Zero means the box closed the connection; a negative value is an error, including the
      // receive timeout. An unfinished line in buffer_ is not returned.
      if (received <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(received));
    }
  }

 private:
  void Close() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    // Resetting the handle makes a second Close harmless, as happens when the destructor runs
    // after a failed connect.
    socket_ = INVALID_SOCKET;
  }
  SOCKET socket_ = INVALID_SOCKET;
  std::string buffer_;
};

// The box dies with the test even if the test crashes.
HANDLE KillOnCloseJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // Windows ends the job's processes when the last handle to the job closes, and it closes a
  // crashed process's handles by itself.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

}  // namespace

std::uint16_t FreeLocalPort() {
  StartWinsock();
  const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  std::uint16_t port = 0;
  // The port in address is still 0, which asks the system to pick a free one; getsockname then
  // tells which. If either call fails the result stays 0, and the BoxProcess constructor starts
  // nothing for that.
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  closesocket(probe);
  return port;
}

void ExportBoxPort(std::uint16_t port) {
  const std::string value = std::to_string(port);
  SetEnvironmentVariableA("QV590_BOX_PORT", value.c_str());  // for programs started later
  const std::string assignment = "QV590_BOX_PORT=" + value;
  _putenv(assignment.c_str());  // for the C runtime's copy, read by the library in this process
}

BoxProcess::BoxProcess() : BoxProcess(FreeLocalPort()) {}

BoxProcess::BoxProcess(std::uint16_t port) : port_(port) {
  if (port_ == 0) return;
  ExportBoxPort(port_);
  // The quotes keep a folder name with spaces in one argument. The string is not const because
  // CreateProcessW may write into the command line it is given.
  std::wstring commandLine =
      L"\"" + (BinFolder() / L"qv590box.exe").wstring() + L"\" serve --port " + std::to_wstring(port_);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  job_ = UniqueHandle(KillOnCloseJob());
  PROCESS_INFORMATION started{};
  // The process starts suspended so that it belongs to the job before its first instruction runs;
  // ResumeThread below lets it go.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS | CREATE_SUSPENDED,
                      nullptr, nullptr, &startup, &started)) {
    return;
  }
  process_ = UniqueHandle(started.hProcess);
  // The thread handle is needed just for the resume and closes at the end of the constructor,
  // which does not affect the running thread.
  const UniqueHandle thread(started.hThread);
  if (job_) AssignProcessToJobObject(job_.Get(), process_.Get());
  ResumeThread(thread.Get());
  // Ready once it answers: a connection alone could be taken by a socket some earlier process left behind.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Running comes first, so a box that exits early ends the wait at once instead of using up the
  // 20 seconds.
  while (Running() && !Command("status").ok && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
}

BoxProcess::~BoxProcess() { Stop(); }

// A wait of 0 ms only polls: a process handle is signalled once the process has ended, so a
// timeout means it still runs.
bool BoxProcess::Running() const { return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

void BoxProcess::Stop() {
  if (!process_) return;
  TerminateProcess(process_.Get(), 0);
  // TerminateProcess returns before the process is gone, hence the wait of up to 10 seconds. The
  // reset after it turns a later Stop, such as the destructor's, into a no-op.
  WaitForSingleObject(process_.Get(), 10000);
  process_.Reset();
}

BoxReply BoxProcess::Command(std::string_view command) const {
  BoxSocket socket(port_);
  if (!socket.Connected()) return BoxReply{false, "no box listens on port " + std::to_string(port_), {}};
  if (!socket.SendLine("COMMAND " + std::string(command))) return BoxReply{false, "cannot send to the box", {}};
  BoxReply reply;
  // An answer is any number of DATA lines and one closing line. "DATA a", "DATA b", "OK done"
  // gives the lines "a" and "b", ok true and the message "done"; a closing line that does not
  // start with OK leaves ok false.
  while (const auto line = socket.ReadLine()) {
    if (line->starts_with("DATA ")) {
      reply.lines.push_back(line->substr(5));
      continue;
    }
    reply.ok = line->starts_with("OK");
    const std::size_t space = line->find(' ');
    reply.message = space == std::string::npos ? std::string() : line->substr(space + 1);
    return reply;
  }
  // Reached when the connection ends or times out before a closing line; DATA lines collected so
  // far are dropped.
  return BoxReply{false, "the box did not answer", {}};
}

// A failed command gives an empty journal, so a caller cannot tell it from a box without entries.
std::vector<std::string> BoxProcess::Journal() const { return Command("journal").lines; }

bool BoxProcess::WaitUntilProgramLeft(std::string_view exeName, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const BoxReply programs = Command("programs");
    // The check of ok matters: a failed command also has no lines, and would otherwise look as if
    // the program had left.
    if (programs.ok && std::find(programs.lines.begin(), programs.lines.end(), exeName) == programs.lines.end())
      return true;
    // The deadline is tested after the query, so even a timeout of zero asks the box once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

std::optional<std::string> BoxProcess::WaitForJournalLine(std::string_view text,
                                                          std::chrono::milliseconds timeout) const {
  return WaitForJournal([text](const std::string& line) { return line.find(text) != std::string::npos; }, timeout);
}

std::optional<std::string> BoxProcess::WaitForJournal(const std::function<bool(const std::string&)>& matches,
                                                      std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The whole journal is fetched and searched from its start on each pass, so a line written
    // before the call matches too, and the earliest match is returned.
    for (const std::string& line : Journal()) {
      if (matches(line)) return line;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(50ms);
  }
}

}  // namespace qv590::testing
