/*
 * Runs a broker for a test and drives it with its command-line clients. The constructor,
 * AddTlsListener and UseAccessList build mosquitto.conf; Start fills the password file and
 * launches the broker, which after Stop can be started again on the same port and database.
 * Subscribing clients leave their output in numbered files of the shared folder, read back as
 * lines.
 */
#include "tests/e2e/mqtt/mosquitto.h"

#include <winsock2.h>

#include <fstream>

#include "tests/support/windows/box_process.h"
#include "tests/support/windows/wait.h"

namespace qv590::e2e {
namespace {

// Needs Winsock, which the constructor has started by then. Start and Stop both judge the broker
// by this probe.
bool Listens(std::uint16_t port) {
  const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  closesocket(probe);
  return connected;
}

}  // namespace

Mosquitto::Mosquitto(std::optional<Credentials> required) : credentials_(std::move(required)) {
  port_ = testing::FreeLocalPort();  // also starts Winsock for Listens
  std::ofstream config(folder_.WindowsPath("mosquitto.conf"), std::ios::binary);
  config << "listener " << port_ << " 127.0.0.1\n"
         << "persistence true\npersistence_location " << folder_.LinuxPath("") << "/\n"
         << "autosave_interval 1\n"
         << "user root\n"  // so that, started as root, it can still write its database here
         << "log_dest file " << folder_.LinuxPath("mosquitto.log") << "\nlog_type all\n";
  if (credentials_)
    config << "allow_anonymous false\npassword_file " << folder_.LinuxPath("passwords") << "\n";
  else
    config << "allow_anonymous true\n";
}

std::uint16_t Mosquitto::AddTlsListener(const std::string& certificate, const std::string& key) {
  const std::uint16_t port = testing::FreeLocalPort();
  // Appending keeps what the constructor wrote. The certificate lines apply to the listener line
  // just before them, so the first port stays without TLS.
  std::ofstream config(folder_.WindowsPath("mosquitto.conf"), std::ios::binary | std::ios::app);
  config << "listener " << port << " 127.0.0.1\ncafile " << folder_.LinuxPath(certificate) << "\ncertfile "
         << folder_.LinuxPath(certificate) << "\nkeyfile " << folder_.LinuxPath(key) << "\n";
  return port;
}

void Mosquitto::AddUser(Credentials user) { users_.push_back(std::move(user)); }

void Mosquitto::UseAccessList(const std::string& acl) {
  {
    std::ofstream file(folder_.WindowsPath("acl"), std::ios::binary);
    file << acl;
  }
  std::ofstream config(folder_.WindowsPath("mosquitto.conf"), std::ios::binary | std::ios::app);
  config << "acl_file " << folder_.LinuxPath("acl") << "\n";
}

Mosquitto::~Mosquitto() {
  // The members are destroyed after this body, so a running broker is told to stop before folder_
  // removes the files it writes.
  if (running_) Stop();
}

bool Mosquitto::Start() {
  // With -c the file is created anew, so this runs only while there is none; a restart keeps the
  // existing entries.
  if (credentials_ && !std::filesystem::exists(folder_.WindowsPath("passwords")) &&
      !RunShell(folder_, "/usr/bin/mosquitto_passwd -b -c " + Quoted(folder_.LinuxPath("passwords")) + " " +
                             Quoted(credentials_->username) + " " + Quoted(credentials_->password)))
    return false;
  // Without -c these are added to the file made above, so AddUser needs the required credentials
  // too. A restart sets the same entries again.
  for (const Credentials& user : users_)
    if (!RunShell(folder_, "/usr/bin/mosquitto_passwd -b " + Quoted(folder_.LinuxPath("passwords")) + " " +
                               Quoted(user.username) + " " + Quoted(user.password)))
      return false;
  const std::string pidFile = Quoted(folder_.LinuxPath("pid"));
  // exec puts the broker in the shell's place under the same process id, so the number echo writes
  // is the one Stop signals.
  if (!StartShell("echo $$ > " + pidFile + "; exec /usr/sbin/mosquitto -c " +
                  Quoted(folder_.LinuxPath("mosquitto.conf"))))
    return false;
  running_ = testing::WaitUntil([&] { return Listens(port_); }, std::chrono::seconds(15));
  return running_;
}

// The script checks 100 times, 0.1 s apart, whether the process is gone, so kill -9 follows after
// about 10 s, within RunShell's 30 s limit. The result comes from the port alone, not from the
// script.
bool Mosquitto::Stop() {
  running_ = false;
  // SIGTERM: it writes its sessions and queued messages to the database on the way out.
  RunShell(folder_, "pid=$(cat " + Quoted(folder_.LinuxPath("pid")) +
                        "); kill $pid; "
                        "for i in $(seq 100); do kill -0 $pid 2>/dev/null || exit 0; sleep 0.1; done; kill -9 $pid");
  return testing::WaitUntil([&] { return !Listens(port_); }, std::chrono::seconds(15));
}

std::string Mosquitto::Log() const { return ReadText(folder_.WindowsPath("mosquitto.log")); }

std::string Mosquitto::Client(const std::string& program) const {
  std::string command = program + " -h 127.0.0.1 -p " + std::to_string(port_);
  if (credentials_) command += " -u " + Quoted(credentials_->username) + " -P " + Quoted(credentials_->password);
  return command;
}

bool Mosquitto::Watch(const std::string& id, const std::string& topic) {
  // -E: leave as soon as the subscription stands; -c: the broker keeps the session and queues for it.
  return RunShell(folder_,
                  Client("/usr/bin/mosquitto_sub") + " -c -i " + Quoted(id) + " -q 1 -t " + Quoted(topic) + " -E");
}

std::vector<std::string> Mosquitto::Collect(const std::string& id, const std::string& topic, int count, int seconds) {
  return CollectAs(id, topic, count, seconds, "");
}

std::vector<std::string> Mosquitto::CollectPublished(const std::string& id, const std::string& topic, int count,
                                                     int seconds) {
  // -R: a message queued for the kept session comes without the retain flag; the subscription's copy has it.
  return CollectAs(id, topic, count, seconds, " -R");
}

// The id must be the one given to Watch, or there is no kept queue to read. The client leaves
// after count messages or seconds, whichever comes first; the wait allows 30 s more, so 45 gives
// 75 and the client's own limit acts first. Fewer lines than count are returned as they are.
std::vector<std::string> Mosquitto::CollectAs(const std::string& id, const std::string& topic, int count, int seconds,
                                              const std::string& options) {
  const std::string output = "collected-" + std::to_string(outputs_++);
  RunShell(folder_,
           Client("/usr/bin/mosquitto_sub") + " -c -i " + Quoted(id) + " -q 1 -t " + Quoted(topic) + options +
               " -v -C " + std::to_string(count) + " -W " + std::to_string(seconds) + " > " +
               Quoted(folder_.LinuxPath(output)),
           std::chrono::seconds(seconds + 30));
  return Lines(ReadText(folder_.WindowsPath(output)));
}

std::vector<std::string> Mosquitto::Retained(const std::string& topicFilter) {
  const std::string output = "retained-" + std::to_string(outputs_++);
  // Without -c and an id this is a session of its own, so it takes nothing from a watcher's queue.
  RunShell(folder_, Client("/usr/bin/mosquitto_sub") + " -t " + Quoted(topicFilter) + " -v --retained-only -W 2 > " +
                        Quoted(folder_.LinuxPath(output)));
  return Lines(ReadText(folder_.WindowsPath(output)));
}

bool Mosquitto::Publish(const std::string& topic, const std::string& payload, bool retain) {
  const std::string file = "payload-" + std::to_string(outputs_++);
  {
    // A file carries bytes a command line would not, such as zeros, and the block closes it before
    // the client reads it.
    std::ofstream out(folder_.WindowsPath(file), std::ios::binary);
    out << payload;
  }
  return RunShell(folder_, Client("/usr/bin/mosquitto_pub") + (retain ? " -r" : "") + " -q 1 -t " + Quoted(topic) +
                               " -f " + Quoted(folder_.LinuxPath(file)));
}

bool Mosquitto::PublishAs(const Credentials& user, const std::string& topic, const std::string& payload) {
  const std::string file = "payload-" + std::to_string(outputs_++);
  {
    std::ofstream out(folder_.WindowsPath(file), std::ios::binary);
    out << payload;
  }
  // Client would add the required credentials, so the command is built here with those of user.
  // True says only that the client ended, not that the access list let the message through.
  return RunShell(folder_, "/usr/bin/mosquitto_pub -h 127.0.0.1 -p " + std::to_string(port_) + " -u " +
                               Quoted(user.username) + " -P " + Quoted(user.password) + " -q 1 -t " + Quoted(topic) +
                               " -f " + Quoted(folder_.LinuxPath(file)));
}

}  // namespace qv590::e2e
