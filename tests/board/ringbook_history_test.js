// The office board and a real desk's call history: Ringbook under Wine with the virtual box (its history on),
// publishing to the test's mosquitto, two board pages in Debian's Chromium through board/relay.js. A call the
// box reports missed shows at the top of the board; "Done" on one board marks it done in the desk's history
// (Ringbook.exe /export) and on the other board. Every page fails the test on any dialog or error it shows.
//   QV590_WINDOWS_BIN=<the Windows build's bin> node --test tests/board/ringbook_history_test.js
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");

const h = require("./harness.js");
const {startWineDesk} = require("./wine_desk.js");

const kTopic = "qv590";
const kDesk = "A";
const kCaller = {number: "+15557654321", name: "Bea Example"};

let broker, relay, watcher, browser, desk;

test.before(async () => {
  broker = await h.startBroker();
  relay = await h.startRelay(broker.port);
  watcher = await h.connectClient(broker.port, "watcher");
  await watcher.subscribe(`${kTopic}/#`);
  browser = await h.launchBrowser();
  desk = await startWineDesk({bin: process.env.QV590_WINDOWS_BIN, brokerPort: broker.port, watcher, desk: kDesk,
                              topic: kTopic, contacts: [kCaller], subscribe: true});
});
test.after(() => h.cleanupAll());

function noProblems(board) { assert.deepEqual(board.problems, [], "the page showed no dialog and no error"); }

test("a missed call shows at the top; Done on the board marks it done in the desk's history and on another board", async () => {
  const wall = await h.openBoard(browser, {broker: relay.url, topic: kTopic, name: "wall"});
  const other = await h.openBoard(browser, {broker: relay.url, topic: kTopic, name: "reception"});
  for (const board of [wall, other]) {
    await board.waitConnected();
    await board.waitTile(kDesk, 4, "idle", (tile) => tile.state === "idle");
  }

  // An answered call first, then the missed one: only the missed one goes to the top.
  const answered = await desk.callNamed(1, kCaller.number, kCaller.name);
  await desk.box("answer 1");
  await desk.box("hangup 1");
  await desk.box(`call 3 ${kCaller.number}`);
  const call = await h.waitFor("the call on line 3", () => desk.callsOf(kCaller.number).find((c) => c.line === 3));
  await desk.box("missed 3");
  for (const board of [wall, other]) {
    const [top] = await board.waitFor("the missed call at the top", async () => {
      const rows = await board.missed();
      return rows.length > 0 && rows[0].id === call.id && rows;
    });
    assert.equal(top.number, kCaller.number);
    assert.equal(top.name, kCaller.name);
    assert.equal(top.button, "Done");
    assert.ok(top.buttonEnabled, "its Done button can be clicked");
    assert.ok(!(await board.missed()).some((row) => row.id === answered.id), "the answered call is not missed");
  }
  const before = (await desk.exportHistory()).find((row) => row.Outcome === "missed");
  assert.ok(before, "the desk's history holds the missed call");
  assert.equal(before["Done by"], "", "not done yet");

  await wall.clickDone(call.id);
  const done = await h.waitFor("the done mark on the broker", () =>
    watcher.received.find((m) => m.topic === `${kTopic}/desk/wall/done`));
  assert.equal(JSON.parse(done.payload).id, call.id);
  assert.equal(JSON.parse(done.payload).by, "wall");
  for (const board of [wall, other])
    await board.waitFor("the call gone from the missed list", async () =>
      !(await board.missed()).some((row) => row.id === call.id));
  await other.waitFor("the other board's recent calls to say who marked it", async () =>
    (await other.recent()).find((row) => row.id === call.id)?.outcome.includes("wall"));
  const marked = await h.waitFor("the desk's history to mark it done", async () => {
    const row = (await desk.exportHistory()).find((r) => r.Outcome === "missed");
    return row && row["Done by"] === "wall" && row;
  });
  assert.equal(marked.Number, kCaller.number);
  assert.equal(marked.Line, "3");
  noProblems(wall);
  noProblems(other);
  await wall.close();
  await other.close();
});
