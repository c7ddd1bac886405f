// The office board with a real desk: Ringbook under Wine with the virtual box, publishing to a mosquitto of the
// test's own, and the board in Debian's Chromium through board/relay.js. The box is driven by its commands
// (call, answer, hangup) as a user drives it; the board is read as a user reads it. A second desk is played by
// a publisher that sends what a desk sends. Every page fails the test on any dialog, page error or console
// error it shows.
//   QV590_WINDOWS_BIN=<the Windows build's bin> node --test tests/board/ringbook_board_test.js
// Needs DISPLAY and WINEPREFIX as every Wine test (scripts/test.sh sets them).
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");

const h = require("./harness.js");
const {startWineDesk} = require("./wine_desk.js");

const kBin = process.env.QV590_WINDOWS_BIN;
const kTopic = "qv590";
const kDesk = "A";
const kOtherDesk = "B";
const kAnn = {number: "+15551234567", name: "Ann Example"};
const kMarkup = "<img src=x onerror=alert(1)>";
const kMarkupCaller = {number: "+15550001111", name: kMarkup};

// In the page: the first moment (the page's clock, milliseconds since the epoch) a tile of a desk satisfied
// a test, checked on every change under #desks. Read with firstSeen(board, key).
async function watchTile(board, key, desk, n, state, number, name) {
  await board.page.evaluate((key, desk, n, state, number, name) => {
    window.seenAt = window.seenAt || {};
    const holds = () => {
      const card = [...document.querySelectorAll(".desk")].find((c) => c.dataset.desk === desk);
      const tile = card && card.querySelectorAll(".tile")[n - 1];
      return tile && tile.dataset.state === state && tile.querySelector(".tile-number").textContent === number &&
             tile.querySelector(".tile-name").textContent === name;
    };
    const observer = new MutationObserver(() => {
      if (window.seenAt[key] === undefined && holds()) {
        window.seenAt[key] = performance.timeOrigin + performance.now();
        observer.disconnect();
      }
    });
    observer.observe(document.getElementById("desks"), {subtree: true, childList: true, characterData: true,
                                                         attributes: true});
  }, key, desk, n, state, number, name);
}
const firstSeen = (board, key) => board.page.evaluate((key) => (window.seenAt || {})[key], key);

const seconds = (timer) => timer.split(":").map(Number).reduce((total, part) => total * 60 + part, 0);
function noProblems(board) { assert.deepEqual(board.problems, [], "the page showed no dialog and no error"); }

let broker, relay, watcher, browser, desk;

test.before(async () => {
  broker = await h.startBroker();
  relay = await h.startRelay(broker.port);
  watcher = await h.connectClient(broker.port, "watcher");
  await watcher.subscribe(`${kTopic}/#`);
  browser = await h.launchBrowser();
  desk = await startWineDesk({bin: kBin, brokerPort: broker.port, watcher, desk: kDesk, topic: kTopic,
                              contacts: [kAnn, kMarkupCaller]});
});
test.after(() => h.cleanupAll());

test("desk A's calls on the board: ringing with number and name within 1 s of the box's ring, off hook " +
     "with a running timer, idle; markup in names stays text; a board opened later shows the lines at once", async (t) => {
  const board = await h.openBoard(browser, {broker: relay.url, topic: kTopic});
  await board.waitConnected();
  await board.waitTile(kDesk, 4, "idle", (tile) => tile.state === "idle");

  // Line 1: a caller whose phonebook name is markup.
  await desk.callNamed(1, kMarkupCaller.number, kMarkupCaller.name);
  const markupTile = await board.waitTile(kDesk, 1, "ringing with the markup name",
                                          (tile) => tile.state === "ringing" && tile.name === kMarkup);
  assert.equal(markupTile.number, kMarkupCaller.number);

  // Line 2: the timed call, from the box's command to the tile showing it on the page.
  await watchTile(board, "ring2", kDesk, 2, "ringing", kAnn.number, kAnn.name);
  const rang = Date.now();
  await desk.box(`call 2 ${kAnn.number}`);
  const ringing = await board.waitTile(kDesk, 2, "ringing with Ann's number and name",
                                       (tile) => tile.state === "ringing" && tile.name === kAnn.name);
  assert.equal(ringing.number, kAnn.number);
  assert.equal(ringing.label, "Ringing");
  const shownAfter = (await firstSeen(board, "ring2")) - rang;
  assert.ok(shownAfter <= 1000, `the tile rang ${shownAfter.toFixed(0)} ms after the box's ring (at most 1000)`);
  t.diagnostic(`box ring to the tile ringing: ${shownAfter.toFixed(0)} ms`);
  for (const n of [3, 4]) assert.equal((await board.tile(kDesk, n)).state, "idle", `line ${n} stays idle`);

  await desk.box("answer 2");
  const answered = await board.waitTile(kDesk, 2, "off hook", (tile) => tile.state === "off-hook");
  assert.equal(answered.label, "Off hook");
  assert.equal(answered.number, kAnn.number, "the caller stays shown while talking");
  assert.ok(seconds(answered.timer) <= 1, `the talk timer starts at the answer (${answered.timer})`);
  await board.waitTile(kDesk, 2, "the talk timer to run", (tile) => seconds(tile.timer) >= 2);

  await desk.box("hangup 2");
  const idle = await board.waitTile(kDesk, 2, "idle", (tile) => tile.state === "idle");
  assert.deepEqual([idle.label, idle.number, idle.name, idle.timer], ["Idle", "", "", ""]);

  // A second desk's call with markup as the name, as that desk publishes it.
  const publisher = await h.connectClient(broker.port, "desk-b");
  const other = new h.Desk(publisher, kOtherDesk, kTopic);
  await other.online();
  await other.box();
  for (let n = 1; n <= 4; ++n) await other.line(n, n === 3 ? "ringing" : "idle");
  await other.call(3, "+442079460018", kMarkup);
  const otherTile = await board.waitTile(kOtherDesk, 3, "desk B ringing with the markup name",
                                         (tile) => tile.state === "ringing" && tile.name === kMarkup);
  assert.equal(otherTile.number, "+442079460018");

  // Desk A's line 1 is left ringing and line 4 off hook (dialling out) for the board opened later.
  await desk.box("answer 4");
  await board.waitTile(kDesk, 4, "off hook", (tile) => tile.state === "off-hook");
  await h.sleep(1000);  // time for an image's error handler, had one been made
  assert.deepEqual(await board.foreignMarkup(), [], "no element or handler came from a name");
  noProblems(board);

  // A board opened after the calls: every line's state at once from the retained messages.
  const late = await h.openBoard(browser, {broker: relay.url, topic: kTopic});
  await late.waitConnected();
  const connectedAt = Date.now();
  const expected = [[kDesk, ["ringing", "idle", "idle", "off-hook"]], [kOtherDesk, ["idle", "idle", "ringing", "idle"]]];
  await late.waitFor("every line's retained state", async () => {
    for (const [desk, states] of expected)
      for (const [i, state] of states.entries())
        if ((await late.tile(desk, i + 1))?.state !== state) return false;
    return true;
  }, 5000);
  const tookMs = Date.now() - connectedAt;
  assert.ok(tookMs <= 1000, `the late board showed the lines ${tookMs} ms after connecting (at most 1000)`);
  assert.deepEqual((await late.desks()).map((d) => [d.name, d.status, d.box]).sort(),
                   [[kDesk, "Online", "Box plugged in"], [kOtherDesk, "Online", "Box plugged in"]]);
  await h.sleep(500);
  assert.deepEqual(await late.foreignMarkup(), [], "the late board made no element from a name either");
  noProblems(late);

  await desk.box("missed 1");
  await desk.box("hangup 4");
  await board.waitTile(kDesk, 1, "idle after the ring stopped", (tile) => tile.state === "idle");
  noProblems(board);
  await late.close();
  await board.close();
});
