/*
 * Runs a simulated box on a loopback port and talks to it in its line protocol. HELLO makes a
 * connection a library client, which is told the units and then gets the events; CALL passes on a
 * library function; COMMAND steers the box and is answered with DATA lines, if there are any,
 * closed by one OK or ERR line. Replies on a connection come in order, so expecting a certain line
 * next also proves that nothing else was sent before it. Each test starts a box of its own, so
 * ring counts and the journal begin empty.
 */
#include "virtual_box/simulator/box_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/unit/virtual_box/loopback.h"
#include "virtual_box/protocol/limits_and_port.h"
#include "virtual_box/simulator/box_client.h"

namespace qv590::box {
namespace {

using qv590::testing::RawClient;
using qv590::testing::RunningBox;

TEST(BoxServer, ALibraryClientHearsItsUnitsThenEveryEventInOrder) {
  RunningBox box;
  ASSERT_TRUE(box.Listening());
  RawClient library(box.Port());
  ASSERT_TRUE(library.Send("HELLO Ringbook.exe\n"));
  EXPECT_EQ(library.ReadLine(), "OK hello Ringbook.exe");
  // The expected lines come from a fresh Box in the test, which has the same units as the one just
  // started.
  for (const BoxMessage& message : Box().UnitsOnline()) EXPECT_EQ(library.ReadLine(), Encode(message));

  BoxClient control;
  ASSERT_TRUE(control.Connect(box.Port()));
  const auto reply = control.Send("call 4 +15551234567");
  ASSERT_TRUE(reply && reply->ok);
  // A new call clears the old number first, and each SET arrives ahead of the event it belongs to,
  // so a client that acts on the event already has the value: the ring count before event 8, the
  // number before event 9.
  EXPECT_EQ(library.ReadLine(), "SET 3 callerid ");
  EXPECT_EQ(library.ReadLine(), "SET 3 ring 1");
  EXPECT_EQ(library.ReadLine(), "EVENT 3 8 7");
  EXPECT_EQ(library.ReadLine(), "SET 3 callerid +15551234567");
  EXPECT_EQ(library.ReadLine(), "EVENT 3 9 0");
}

TEST(BoxServer, EveryLibraryClientGetsEveryEventAndOnlyTheAskerGetsItsParameters) {
  RunningBox box;
  RawClient console(box.Port()), logger(box.Port());
  console.Send("HELLO QV590Demo.exe\n");
  logger.Send("HELLO Ringbook.exe\n");
  // Skips the greeting: one OK line and four SET lines for each of the four units, 1 + 4 * 4 = 17.
  // Both clients must be past it before the lines that follow can be compared.
  for (int i = 0; i < 17; ++i) {
    console.ReadLine();
    logger.ReadLine();
  }
  console.Send("CALL QV590_ReadParameter 2\n");
  EXPECT_EQ(console.ReadLine(), "SET 2 params 25 40 30 60 120 200");
  EXPECT_EQ(console.ReadLine(), "EVENT 2 12 0");
  // This connection sends no HELLO, so it is no library client and reads only the answers to its
  // own commands.
  RawClient control(box.Port());
  // Unlike "call" or "ring", "event" passes its numbers on as they are: no line is subtracted and
  // 70 is not refused, though the box has four lines.
  EXPECT_EQ(control.Command("event 70 1000 -1"), "OK sent");
  EXPECT_EQ(console.ReadLine(), "EVENT 70 1000 -1");
  EXPECT_EQ(logger.ReadLine(), "EVENT 70 1000 -1");  // no parameters in between
  // The journal holds library calls only, so neither the two HELLOs nor the event command adds to
  // the count.
  control.Send("COMMAND journal\n");
  EXPECT_EQ(control.ReadLine(), "DATA QV590Demo.exe QV590_ReadParameter 2");
  EXPECT_EQ(control.ReadLine(), "OK 1 calls");
}

TEST(BoxServer, BadInputGetsAClearErrorAndChangesNothing) {
  RunningBox box;
  RawClient client(box.Port());
  EXPECT_EQ(client.Command("call 9 123"), "ERR call: line must be 1-4, got '9'");
  EXPECT_EQ(client.Command("reboot"), "ERR unknown command 'reboot'");
  EXPECT_EQ(client.Command("hangup 1"), "ERR Line1 is not off hook (idle)");
  client.Send("HELLO\n");
  EXPECT_EQ(client.ReadLine(), "ERR HELLO needs the program's name");
  client.Send("CALL QV590_Nothing 1\n");
  EXPECT_EQ(client.ReadLine(), "ERR unknown library function");
  client.Send("CALL QV590_SetLED 0\n");
  EXPECT_EQ(client.ReadLine(), "ERR bad arguments to QV590_SetLED");
  // Over the limit by one byte, with or without CR, or by far: refused as a whole, and the connection goes on.
  std::string longLine = "COMMAND event 1 9 0";
  // Position 13 is just behind "COMMAND event", so the blanks widen a gap that is there already:
  // 19 characters plus 1006 blanks make 1025. The command is valid apart from its length, which
  // leaves the limit as the only reason to refuse it.
  longLine.insert(13, kMaxLineLength + 1 - longLine.size(), ' ');
  ASSERT_EQ(longLine.size(), kMaxLineLength + 1);
  for (const std::string& bytes :
       {longLine + "\n", longLine + "\r\n", "COMMAND call 1 " + std::string(100000, '5') + "\n"}) {
    client.Send(bytes);
    EXPECT_EQ(client.ReadLine(), "ERR line longer than 1024 bytes refused");
  }
  EXPECT_EQ(client.Command("status").substr(0, 13), "OK plugged in");
  client.Send("COMMAND journal\n");
  // The two refused CALL lines above are not journalled.
  EXPECT_EQ(client.ReadLine(), "OK 0 calls");
  EXPECT_EQ(client.Command("ring 1"), "OK Line1 ring 1");  // the first ring: nothing before changed the line
}

// A web page may post to the box's port: the request line and headers come before a body that holds commands.
TEST(BoxServer, TheFirstLineThatIsNoProtocolMessageClosesTheConnectionBeforeAnythingAfterIt) {
  const std::string body = "COMMAND call 1 666\n";
  const std::string post = "POST / HTTP/1.1\r\nHost: 127.0.0.1:45900\r\nContent-Type: text/plain\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Verbs are matched with their case. The over-long line differs from the one in the test above
  // by its start: behind a known verb, too great a length costs only that line, but here no verb
  // is found and the connection ends. In the last case an accepted command earns no credit for the
  // line after it.
  const Case cases[] = {
      {"an HTTP POST", post},
      {"an HTTP GET", "GET /?COMMAND%20call HTTP/1.1\r\nHost: localhost\r\n\r\n" + body},
      {"an empty line", "\n" + body},
      {"an unknown word", "GARBAGE\n" + body},
      {"a verb in lower case", "command call 1 666\n" + body},
      {"an over-long line of no message", "POST /" + std::string(2000, 'a') + " HTTP/1.1\r\n" + body},
      {"an accepted command first", "COMMAND status\nX-Header: 1\n" + body},
  };
  for (const Case& c : cases) {
    RunningBox box;
    RawClient library(box.Port());
    // Connected before the bytes under test are sent, so it witnesses any event they might cause.
    library.Send("HELLO Ringbook.exe\n");
    for (int i = 0; i < 17; ++i) library.ReadLine();
    RawClient page(box.Port());
    ASSERT_TRUE(page.Send(c.bytes)) << c.name;
    std::string line = page.ReadLine();
    while (line.starts_with("DATA ") || line.starts_with("OK ")) line = page.ReadLine();  // the accepted status
    EXPECT_EQ(line, "ERR not a message of the box protocol; closing the connection") << c.name;
    EXPECT_EQ(page.ReadLine(), "<closed>") << c.name;
    RawClient control(box.Port());
    EXPECT_EQ(control.Command("status"), "OK plugged in") << c.name;
    EXPECT_EQ(control.Command("ring 1"), "OK Line1 ring 1") << c.name;  // no call came before
    // The library hears this ring first: no call before it.
    for (const char* heard : {"SET 0 callerid ", "SET 0 ring 1", "EVENT 0 8 7"}) EXPECT_EQ(library.ReadLine(), heard);
  }
}

// The counterpart of the test above: a known verb keeps the connection open even if its arguments
// are bad or absent, as in the bare "COMMAND".
TEST(BoxServer, AProtocolMessageTheBoxCannotActOnIsAnsweredAndTheConnectionGoesOn) {
  RunningBox box;
  RawClient client(box.Port());
  for (const char* line : {"COMMAND reboot\n", "CALL QV590_SetLED 0\n", "HELLO\n", "COMMAND\n"}) {
    client.Send(line);
    EXPECT_EQ(client.ReadLine().substr(0, 4), "ERR ") << line;
  }
  EXPECT_EQ(client.Command("ring 2"), "OK Line2 ring 1");
}

TEST(BoxServer, ALineOfExactlyTheLimitIsAccepted) {
  RunningBox box;
  RawClient client(box.Port());
  const std::string prefix = "COMMAND event 1 9 ";
  std::string line = prefix + "0";
  // 18 characters of prefix, 1005 blanks and the "0" make 1024. The line is sent with CR LF and
  // still accepted, so the line ending does not count towards the limit.
  line.insert(prefix.size(), kMaxLineLength - line.size(), ' ');  // pad with blanks to exactly the limit
  ASSERT_EQ(line.size(), kMaxLineLength);
  client.Send(line + "\r\n");
  EXPECT_EQ(client.ReadLine(), "OK sent");
}

TEST(BoxServer, AClientGoneMidLineLeavesNoTraceAndTheBoxServesOn) {
  RunningBox box;
  {
    RawClient leaving(box.Port());
    leaving.Send("HELLO Gone.exe\nCALL QV590_SetLED 0 2\nCOMMAND call 1 55");  // the last line never ends
    leaving.Close();
  }
  RawClient client(box.Port());
  client.Send("COMMAND journal\n");
  // The finished lines count; the half line does not.
  std::string line = client.ReadLine();
  // Only the read is repeated, not the command: a second journal request would put a second answer
  // behind the first and upset the lines expected below.
  for (int i = 0; i < 20 && line == "<timeout>"; ++i) line = client.ReadLine();
  EXPECT_EQ(line, "DATA Gone.exe QV590_SetLED 0 2");
  EXPECT_EQ(client.ReadLine(), "OK 1 calls");
  EXPECT_EQ(client.Command("status"), "OK plugged in");
  EXPECT_EQ(client.Command("answer 1"), "OK Line1 off hook");  // line 1 never rang
}

TEST(BoxServer, AClientThatNeverReadsDoesNotStallTheOthers) {
  constexpr int kRounds = 40;
  constexpr std::size_t kPerRound = 10000;  // about 180 kB of events a round, 7 MB in all
  // The bound must lie between the two clients' needs: above the 180 kB of one round, so that the
  // reading client is not dropped for a brief delay, and far below the 7 MB that pile up for the
  // stuck one.
  RunningBox box(0, {.maxQueuedBytes = 512 * 1024});
  RawClient stuck(box.Port());
  stuck.Send("HELLO Stuck.exe\n");  // then never reads
  RawClient listener(box.Port());
  listener.Send("HELLO Listener.exe\n");
  RawClient control(box.Port());
  // Far more than the stuck client's socket buffers and its send queue hold: the box drops it, while the
  // client that reads gets every event.
  std::size_t events = 0;
  for (int round = 1; round <= kRounds; ++round) {
    ASSERT_EQ(control.Command("flood 0 100 " + std::to_string(kPerRound)), "OK sent " + std::to_string(kPerRound));
    // The listener is emptied before the next flood, which keeps its queue to about one round. The
    // loop leaves as soon as the round's last event is counted, as another read would wait for a
    // line that is not due; a timeout or a close ends it as well and fails the check below.
    for (std::string line = listener.ReadLine();
         line.starts_with("EVENT") || line.starts_with("SET") || line.starts_with("OK"); line = listener.ReadLine()) {
      if (line.starts_with("EVENT 0 100 ")) ++events;
      if (events == kPerRound * round) break;
    }
    ASSERT_EQ(events, kPerRound * round);
  }
  EXPECT_EQ(control.Command("status"), "OK plugged in");
  // The stuck client finds what its socket held, then the end of a connection the box gave up.
  std::size_t stuckEvents = 0;
  std::string line = stuck.ReadLine();
  for (; line != "<closed>" && line != "<timeout>"; line = stuck.ReadLine())
    stuckEvents += line.starts_with("EVENT 0 100 ");
  EXPECT_EQ(line, "<closed>");
  // Fewer events than were sent, so the connection was given up with some undelivered and not
  // closed after a full delivery.
  EXPECT_LT(stuckEvents, kPerRound * kRounds);
}

TEST(BoxServer, PlaysAScenarioFileItselfPacedByItsPauses) {
  const std::string path = ::testing::TempDir() + "box_server_play.txt";
  std::ofstream(path) << "# two events a little apart\nevent 1 5 1\nsleep 300\nevent 1 5 2\n";
  const std::string bad = ::testing::TempDir() + "box_server_bad.txt";
  // The fault is in the second line, so the error also shows that a file is checked as a whole
  // before it is played: had its first step run, the library would read "EVENT 1 5 1" twice below.
  std::ofstream(bad) << "event 1 5 1\nring 7\n";
  RunningBox box;
  RawClient library(box.Port());
  library.Send("HELLO Player.exe\n");
  for (int i = 0; i < 17; ++i) library.ReadLine();
  RawClient control(box.Port());
  EXPECT_EQ(control.Command("play " + bad), "ERR " + bad + ": line 2: ring: line must be 1-4, got '7'");
  EXPECT_EQ(control.Command("play " + path + ".missing"), "ERR play: cannot read " + path + ".missing");
  // Taken before the command is sent, so the measured time includes the whole pause and cannot
  // come out short. The comment line of the file is no step, which leaves 3.
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(control.Command("play " + path), "OK playing 3 steps");
  EXPECT_EQ(library.ReadLine(), "EVENT 1 5 1");
  EXPECT_EQ(library.ReadLine(), "EVENT 1 5 2");
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(300)) << "the pause is kept";
  std::remove(path.c_str());
  std::remove(bad.c_str());
}

TEST(BoxServer, PlaysOnlyFilesOfItsScenarioFolderAndBoundsTheStepsWaiting) {
  const std::string path = ::testing::TempDir() + "box_server_steps.txt";
  // The long pause comes first, so all 3 steps are still waiting when the file is asked for again;
  // 3 + 3 exceeds the bound of 4 and the second request is refused as a whole.
  std::ofstream(path) << "sleep 60000\nring 1\nring 1\n";
  RunningBox box(0, {.maxPendingSteps = 4});
  RawClient control(box.Port());
  EXPECT_EQ(control.Command("play box_server_steps.txt"), "OK playing 3 steps");  // relative to the folder
  EXPECT_EQ(control.Command("play " + path), "ERR play: more than 4 steps would wait");
  EXPECT_EQ(control.Command("play ../box_server_steps.txt"),
            "ERR play: '..' and names ending in a dot or a blank are refused: ../box_server_steps.txt");
  EXPECT_EQ(control.Command("play \\\\fileserver\\share\\calls.txt"),
            "ERR play: network and device paths are refused: \\\\fileserver\\share\\calls.txt");
  EXPECT_EQ(control.Command("play CON"), "ERR play: device names are refused: CON");
  // An absolute path as such is no reason to refuse: the full path of the file above got as far as
  // the bound on steps. This one lies outside the folder.
  EXPECT_EQ(control.Command("play /etc/hostname"),
            "ERR play: only files inside the scenario folder are played: /etc/hostname");
  EXPECT_EQ(control.Command("status").substr(0, 13), "OK plugged in");  // the box still answers at once
  std::remove(path.c_str());
}

TEST(BoxServer, AConnectionBeyondTheClientBoundIsClosedAndOneLeavingMakesRoom) {
  RunningBox box(0, {.maxClients = 3});
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<RawClient>(box.Port()));
    // The answer proves that the box has taken this client in. Without waiting for it, the fourth
    // connection could arrive before the third was counted.
    EXPECT_EQ(clients.back()->Command("status"), "OK plugged in") << "client " << i;
  }
  RawClient extra(box.Port());
  extra.Send("COMMAND status\n");
  EXPECT_EQ(extra.ReadLine(), "<closed>");
  clients.front()->Close();
  std::string answer;
  // The box notices the closed connection in its own time, so a new one may still be turned away
  // at first. Each try needs a fresh connection, as a refused one is closed; 50 tries with pauses
  // of 20 ms allow about a second.
  for (int i = 0; i < 50 && answer != "OK plugged in"; ++i) {
    RawClient later(box.Port());
    answer = later.Command("status");
    if (answer != "OK plugged in") std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(answer, "OK plugged in");
  // Only the start is compared, because the ring number rises with each client: 1 for the first, 2
  // for the next.
  for (std::size_t i = 1; i < clients.size(); ++i) EXPECT_EQ(clients[i]->Command("ring 2").substr(0, 9), "OK Line2 ");
}

TEST(BoxClient, PlayStopsAtARefusalUnlessToldToKeepGoing) {
  const Scenario scenario = ParseScenario("ring 1\nhangup 1\nsleep 1\nring 1\n");
  ASSERT_EQ(scenario.error, "");
  struct Case {
    OnRefusal onRefusal;
    const char* out;
  };
  const Case cases[] = {
      {OnRefusal::Stop, "ring 1: Line1 ring 1\n"},
      {OnRefusal::KeepGoing, "ring 1: Line1 ring 1\nring 1: Line1 ring 2\n"},
  };
  for (const Case& c : cases) {
    RunningBox box;
    BoxClient client;
    ASSERT_TRUE(client.Connect(box.Port()));
    std::string out, err;
    // False in both modes: carrying on does not turn a scenario with a refused step into a
    // success.
    EXPECT_FALSE(PlayScenario(
        client, scenario, [&](const std::string& line) { out += line; }, [&](const std::string& line) { err += line; },
        c.onRefusal));
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, "line 2: hangup 1: Line1 is not off hook (ringing)\n");
  }
}

TEST(BoxServer, IdleLibraryClientsHearAHeartbeatAndCommandClientsDoNot) {
  RunningBox box;
  RawClient library(box.Port());
  RawClient control(box.Port());
  library.Send("HELLO Quiet.exe\n");
  for (int i = 0; i < 17; ++i) library.ReadLine();
  // Two in a row show that the heartbeat repeats. The wait of three intervals leaves room for a
  // slow machine, while the silence expected of the command client lasts two, long enough for a
  // heartbeat to have come.
  EXPECT_EQ(library.ReadAnyLine(3 * kHeartbeatMs), "PING");
  EXPECT_EQ(library.ReadAnyLine(3 * kHeartbeatMs), "PING");
  EXPECT_EQ(control.ReadAnyLine(2 * kHeartbeatMs), "<timeout>");
}

TEST(BoxServer, AnUnpluggedBoxRefusesNewLibraryClients) {
  RunningBox box;
  RawClient control(box.Port());
  // Reading the answer before the library connects fixes the order; the two connections are
  // otherwise independent.
  ASSERT_EQ(control.Command("unplug"), "OK unplugged");
  RawClient library(box.Port());
  library.Send("HELLO Late.exe\n");
  EXPECT_EQ(library.ReadLine(), "ERR the box is unplugged");
}

// A program's calls are all journalled once it is no longer listed: it is listed until its connection is read
// to the end.
TEST(BoxServer, ProgramsListsTheConnectedLibraryClientsUntilTheirLastCallIsRead) {
  RunningBox box;
  RawClient control(box.Port());
  RawClient library(box.Port());
  library.Send("HELLO Listed.exe\n");
  // Reading the greeting first makes sure the program is registered before another connection asks
  // for the list.
  EXPECT_EQ(library.ReadLine(), "OK hello Listed.exe");
  control.Send("COMMAND programs\n");
  EXPECT_EQ(control.ReadLine(), "DATA Listed.exe");
  EXPECT_EQ(control.ReadLine(), "OK 1 programs");

  library.Send("CALL QV590_SetLED 1 3\nCALL QV590_FreeDevice\n");
  library.Close();
  std::string programs;
  // Asks again every 20 ms, for about 5 seconds of pauses at most, until the box has read the
  // closed connection to its end. Only then is the journal certain to hold both calls.
  for (int attempt = 0; attempt < 250 && programs != "OK 0 programs"; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    programs = control.Command("programs");
  }
  ASSERT_EQ(programs, "OK 0 programs");
  control.Send("COMMAND journal\n");
  EXPECT_EQ(control.ReadLine(), "DATA Listed.exe QV590_SetLED 1 3");
  EXPECT_EQ(control.ReadLine(), "DATA Listed.exe QV590_FreeDevice");
  EXPECT_EQ(control.ReadLine(), "OK 2 calls");
}

// The connection drops as a vanished box's would, but the box and its port stay: nothing else changes, and the
// same box takes the programs back on "connect".
TEST(BoxServer, DisconnectDropsTheLibraryClientsAndRefusesThemUntilConnect) {
  RunningBox box;
  RawClient library(box.Port());
  library.Send("HELLO Dropped.exe\n");
  for (int i = 0; i < 17; ++i) library.ReadLine();
  RawClient control(box.Port());
  ASSERT_EQ(control.Command("unit 2 V9.99 X2"), "OK Line2 unit V9.99 X2");
  for (int i = 0; i < 4; ++i) library.ReadLine();
  EXPECT_EQ(control.Command("disconnect"), "OK disconnected 1");
  EXPECT_EQ(library.ReadLine(), "<closed>");
  EXPECT_EQ(control.Command("programs"), "OK 0 programs");
  EXPECT_EQ(control.Command("status"), "OK plugged in") << "command clients stay";

  RawClient refused(box.Port());
  refused.Send("HELLO Early.exe\n");
  EXPECT_EQ(refused.ReadLine(), "ERR the box is disconnected");
  // The connection just refused was not taken in as a library client, so there is nobody left to
  // drop.
  EXPECT_EQ(control.Command("disconnect"), "OK disconnected 0");

  EXPECT_EQ(control.Command("connect"), "OK connecting");
  RawClient back(box.Port());
  back.Send("HELLO Back.exe\n");
  EXPECT_EQ(back.ReadLine(), "OK hello Back.exe");
  EXPECT_EQ(back.ReadLine(), "SET 0 version V2.13");
  for (int i = 0; i < 3; ++i) back.ReadLine();  // the rest of line 0's unit
  EXPECT_EQ(back.ReadLine(), "SET 1 version V9.99") << "the box kept its state";
}

// The box lets go of its port itself, as a test needs before binding the port: by the time the asker reads
// the answer, the port and every other connection are closed, and the process still waits to be stopped.
TEST(BoxServer, VanishFreesThePortByTheTimeItsAnswerIsReadAndClosesEveryConnection) {
  RunningBox box;
  const std::uint16_t port = box.Port();
  RawClient library(port);
  library.Send("HELLO Left.exe\n");
  for (int i = 0; i < 17; ++i) library.ReadLine();
  RawClient bystander(port);
  ASSERT_EQ(bystander.Command("status"), "OK plugged in");
  RawClient asker(port);
  EXPECT_EQ(asker.Command("vanish"), "OK vanished from port " + std::to_string(port));
  // Must come before the test listens on the port itself, or this connection would reach the
  // test's own listener.
  EXPECT_FALSE(RawClient(port).Connected()) << "nothing listens on the port";
  Socket again = Listen(port);
  EXPECT_TRUE(again.Valid()) << "the port is free for another listener";
  EXPECT_EQ(library.ReadLine(), "<closed>");
  EXPECT_EQ(bystander.ReadLine(), "<closed>");
  EXPECT_EQ(asker.ReadLine(), "<closed>");
  box.Stop();  // returns: the box waited for it
}

TEST(BoxServer, AScenarioStepCanMakeTheBoxVanish) {
  const std::string path = ::testing::TempDir() + "box_server_vanish.txt";
  // The last step is a marker: its event would reach the library only if the box went on playing
  // after it vanished.
  std::ofstream(path) << "event 1 5 1\nvanish\nevent 1 5 2\n";
  RunningBox box;
  RawClient library(box.Port());
  library.Send("HELLO Player.exe\n");
  for (int i = 0; i < 17; ++i) library.ReadLine();
  RawClient control(box.Port());
  EXPECT_EQ(control.Command("play " + path), "OK playing 3 steps");
  EXPECT_EQ(library.ReadLine(), "EVENT 1 5 1");
  EXPECT_EQ(library.ReadLine(), "<closed>") << "nothing after the vanish step is played";
  EXPECT_EQ(control.ReadLine(), "<closed>");
  EXPECT_FALSE(RawClient(box.Port()).Connected());
  std::remove(path.c_str());
}

}  // namespace
}  // namespace qv590::box
