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
const childProcess = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const path = require("node:path");

const h = require("./harness.js");

const kBin = process.env.QV590_WINDOWS_BIN;
const kWineExec = path.join(h.root, "scripts", "wine-exec.sh");
const kTopic = "qv590";
const kDesk = "A";
const kOtherDesk = "B";
const kAnn = {number: "+15551234567", name: "Ann Example"};
const kMarkup = "<img src=x onerror=alert(1)>";
const kMarkupCaller = {number: "+15550001111", name: kMarkup};
const kDeskStartMs = 120000;  // Wine's first start of a program in a fresh prefix can take a while

// Windows programs under Wine, each in a process group of its own so that it ends with everything it started.
const programs = [];
function startProgram(args, options) {
  const child = childProcess.spawn(kWineExec, args, {detached: true, stdio: "ignore", ...options});
  programs.push(child);
  return child;
}
function stopPrograms() {
  for (const child of programs.reverse()) {
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch (e) {
      // gone already
    }
  }
}
process.once("exit", stopPrograms);

// One command to the box over its protocol; resolves with its answer lines, rejects unless it says OK.
function boxCommand(port, command) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({host: "127.0.0.1", port});
    let answer = "";
    socket.setTimeout(30000, () => socket.destroy(new Error(`the box did not answer ${command}`)));
    socket.on("connect", () => socket.write(`COMMAND ${command}\n`));
    socket.on("data", (chunk) => {
      answer += chunk;
      const last = answer.split("\n").find((line) => /^(OK|ERR)/.test(line));
      if (!last) return;
      socket.end();
      if (last.startsWith("OK")) resolve(answer.split("\n"));
      else reject(new Error(`the box refused ${command}: ${last}`));
    });
    socket.on("error", reject);
  });
}

function listens(port) {
  return new Promise((resolve) => {
    const socket = net.connect({host: "127.0.0.1", port});
    socket.on("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.on("error", () => resolve(false));
  });
}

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

let broker, relay, watcher, browser, boxPort, folder;

test.before(async () => {
  assert.ok(kBin && fs.existsSync(path.join(kBin, "Ringbook.exe")),
            `QV590_WINDOWS_BIN names the Windows build's bin folder (${kBin})`);
  childProcess.execFileSync(path.join(h.root, "scripts", "wine-prefix.sh"), ["--keep"], {stdio: "inherit"});
  broker = await h.startBroker();
  relay = await h.startRelay(broker.port);
  watcher = await h.connectClient(broker.port, "watcher");
  await watcher.subscribe(`${kTopic}/#`);
  browser = await h.launchBrowser();

  // The desk: Ringbook in a folder of its own, with its office settings and a phonebook naming the callers.
  folder = fs.mkdtempSync(path.join(require("node:os").tmpdir(), "qv590-ringbook-board-"));
  h.onCleanup(() => fs.rmSync(folder, {recursive: true, force: true}));
  for (const file of ["Ringbook.exe", "QV590Device.dll"]) fs.copyFileSync(path.join(kBin, file), path.join(folder, file));
  fs.writeFileSync(path.join(folder, "url.usb"), "http://127.0.0.1:9/call");
  fs.writeFileSync(path.join(folder, "ringbook.ini"),
                   `[mqtt]\r\nbroker=127.0.0.1:${broker.port}\r\ndesk=${kDesk}\r\ntopic=${kTopic}\r\n` +
                   "[phonebook]\r\nfile=contacts.csv\r\ncountry=1\r\ntrunk=\r\ninternational=011\r\n" +
                   "[notify]\r\nballoon=0\r\n");
  fs.writeFileSync(path.join(folder, "contacts.csv"),
                   `Name,Mobile Phone\r\n${kAnn.name},${kAnn.number}\r\n"${kMarkupCaller.name}",${kMarkupCaller.number}\r\n`);

  boxPort = await h.freePort();
  const env = {...process.env, QV590_BOX_PORT: String(boxPort), QV590_BROWSER_LOG: path.join(folder, "browser.log")};
  startProgram([path.join(kBin, "qv590box.exe"), "serve", "--port", String(boxPort)], {env});
  await h.waitFor("the virtual box", () => listens(boxPort), kDeskStartMs);
  startProgram([path.join(folder, "Ringbook.exe")], {cwd: folder, env});
  const base = `${kTopic}/desk/${kDesk}`;
  const retained = () => new Map(watcher.received.map((m) => [m.topic, m.payload]));
  await h.waitFor("desk A online on the broker", () => retained().get(`${base}/status`) === "online", kDeskStartMs);
  await h.waitFor("desk A's device library at the box", async () =>
    (await boxCommand(boxPort, "programs")).includes("DATA Ringbook.exe"), kDeskStartMs);
  // A desk that found its box at the start publishes the box's and the lines' state at their first change:
  // the box unplugged and plugged in again gives every one of them.
  await boxCommand(boxPort, "unplug");
  await h.waitFor("desk A's box unplugged", () => retained().get(`${base}/box`) === "offline");
  await boxCommand(boxPort, "plug");
  await h.waitFor("desk A's box back with four idle lines", () => {
    const now = retained();
    return now.get(`${base}/box`) === "online" && [1, 2, 3, 4].every((n) => now.get(`${base}/line/${n}`) === "idle");
  });
});
test.after(async () => {
  stopPrograms();
  await h.cleanupAll();
});

// The call messages desk A published for a number, oldest first.
const callsOf = (number) => watcher.received.filter((m) => m.topic === `${kTopic}/call`)
                                           .map((m) => JSON.parse(m.payload))
                                           .filter((c) => c.desk === kDesk && c.number === number);

test("desk A's calls on the board: ringing with number and name within 1 s of the box's ring, off hook " +
     "with a running timer, idle; markup in names stays text; a board opened later shows the lines at once", async (t) => {
  const board = await h.openBoard(browser, {broker: relay.url, topic: kTopic});
  await board.waitConnected();
  await board.waitTile(kDesk, 4, "idle", (tile) => tile.state === "idle");

  // Line 1: a caller whose phonebook name is markup. The phonebook is loaded in the background after the
  // start, so the first calls may come before it: the box calls again until the desk names the caller.
  for (let attempt = 0;; ++attempt) {
    const before = callsOf(kMarkupCaller.number).length;
    await boxCommand(boxPort, `call 1 ${kMarkupCaller.number}`);
    const call = await h.waitFor("desk A's call on line 1", () => callsOf(kMarkupCaller.number)[before]);
    if (call.name === kMarkupCaller.name) break;
    assert.ok(attempt < 10, "desk A names the caller from its phonebook");
    await boxCommand(boxPort, "answer 1");
    await boxCommand(boxPort, "hangup 1");
    await h.sleep(1000);
  }
  const markupTile = await board.waitTile(kDesk, 1, "ringing with the markup name",
                                          (tile) => tile.state === "ringing" && tile.name === kMarkup);
  assert.equal(markupTile.number, kMarkupCaller.number);

  // Line 2: the timed call, from the box's command to the tile showing it on the page.
  await watchTile(board, "ring2", kDesk, 2, "ringing", kAnn.number, kAnn.name);
  const rang = Date.now();
  await boxCommand(boxPort, `call 2 ${kAnn.number}`);
  const ringing = await board.waitTile(kDesk, 2, "ringing with Ann's number and name",
                                       (tile) => tile.state === "ringing" && tile.name === kAnn.name);
  assert.equal(ringing.number, kAnn.number);
  assert.equal(ringing.label, "Ringing");
  const shownAfter = (await firstSeen(board, "ring2")) - rang;
  assert.ok(shownAfter <= 1000, `the tile rang ${shownAfter.toFixed(0)} ms after the box's ring (at most 1000)`);
  t.diagnostic(`box ring to the tile ringing: ${shownAfter.toFixed(0)} ms`);
  for (const n of [3, 4]) assert.equal((await board.tile(kDesk, n)).state, "idle", `line ${n} stays idle`);

  await boxCommand(boxPort, "answer 2");
  const answered = await board.waitTile(kDesk, 2, "off hook", (tile) => tile.state === "off-hook");
  assert.equal(answered.label, "Off hook");
  assert.equal(answered.number, kAnn.number, "the caller stays shown while talking");
  assert.ok(seconds(answered.timer) <= 1, `the talk timer starts at the answer (${answered.timer})`);
  await board.waitTile(kDesk, 2, "the talk timer to run", (tile) => seconds(tile.timer) >= 2);

  await boxCommand(boxPort, "hangup 2");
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
  await boxCommand(boxPort, "answer 4");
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

  await boxCommand(boxPort, "missed 1");
  await boxCommand(boxPort, "hangup 4");
  await board.waitTile(kDesk, 1, "idle after the ring stopped", (tile) => tile.state === "idle");
  noProblems(board);
  await late.close();
  await board.close();
});
