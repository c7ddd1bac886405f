#!/usr/bin/env node
// The office board's figure with a real desk, printed (a benchmark, not a test): the box's ring on a line of
// desk A (qv590box's `call` command) to the board's tile ringing, and to the tile showing the caller's number
// and name, through Ringbook under Wine, mosquitto, board/relay.js and Chromium; beside the same path to a
// plain mosquitto_sub on the broker's TCP port printing the line's state and the call message (the floor).
// Median and 90th percentile over N calls; each call is answered and hung up before the next.
//   QV590_WINDOWS_BIN=<the Windows build's bin> node ringbook_figures.js [--calls 50]
// Needs DISPLAY and WINEPREFIX (scripts/board-figures.sh --ringbook sets them).
"use strict";

const childProcess = require("node:child_process");
const {performance} = require("node:perf_hooks");
const h = require("./harness.js");
const {startWineDesk} = require("./wine_desk.js");

const now = () => performance.timeOrigin + performance.now();  // the page's clock is the same (one machine)
const kTopic = "qv590";
const kDesk = "A";
const kCaller = {number: "+15551234567", name: "Ann Example"};

function parse(argv) {
  const options = {calls: 50};
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, "");
    if (!(key in options) || !/^[0-9]+$/.test(argv[i + 1] || ""))
      throw new Error(`ringbook_figures.js: bad option ${argv[i]}`);
    options[key] = +argv[i + 1];
  }
  return options;
}
const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const ms = (value) => value.toFixed(1).padStart(7);

// In the page: every change of desk A's tiles (state, number), with its time and the time of the next frame.
async function watchTiles(page, desk) {
  await page.evaluate((desk) => {
    window.tileMarks = [];
    const last = new Map();
    new MutationObserver(() => {
      const at = performance.timeOrigin + performance.now();
      const card = [...document.querySelectorAll(".desk")].find((c) => c.dataset.desk === desk);
      if (!card) return;
      const batch = [];
      card.querySelectorAll(".tile").forEach((tile, i) => {
        const seen = {line: i + 1, state: tile.dataset.state, number: tile.querySelector(".tile-number").textContent,
                      name: tile.querySelector(".tile-name").textContent};
        const key = `${seen.state}|${seen.number}|${seen.name}`;
        if (last.get(i) === key) return;
        last.set(i, key);
        const mark = {...seen, at, shown: 0};
        window.tileMarks.push(mark);
        batch.push(mark);
      });
      if (batch.length)
        requestAnimationFrame(() => {
          const shown = performance.timeOrigin + performance.now();
          for (const mark of batch) mark.shown = shown;
        });
    }).observe(document.getElementById("desks"),
               {subtree: true, childList: true, characterData: true, attributes: true});
  }, desk);
}
const takeMarks = (page) => page.evaluate(() => {
  const ready = window.tileMarks.filter((m) => m.shown);
  window.tileMarks = window.tileMarks.filter((m) => !m.shown);
  return ready;
});

async function main() {
  const options = parse(process.argv.slice(2));
  const broker = await h.startBroker();
  const relay = await h.startRelay(broker.port);
  const watcher = await h.connectClient(broker.port, "figures-watcher");
  await watcher.subscribe(`${kTopic}/#`);
  const browser = await h.launchBrowser();
  const desk = await startWineDesk({bin: process.env.QV590_WINDOWS_BIN, brokerPort: broker.port, watcher, desk: kDesk,
                                    topic: kTopic, contacts: [kCaller]});
  console.log(`chromium ${await browser.version()}, node ${process.version}, mosquitto on 127.0.0.1:${broker.port}, ` +
              `relay ${relay.url}, Ringbook under Wine with the virtual box\n`);
  // The name is in every call once the phonebook is loaded: one call named first, then the board.
  await desk.callNamed(1, kCaller.number, kCaller.name);
  await desk.box("answer 1");
  await desk.box("hangup 1");
  const board = await h.openBoard(browser, {broker: relay.url, topic: kTopic});
  await board.waitConnected();
  await board.waitTile(kDesk, 4, "idle", (tile) => tile.state === "idle");
  await board.waitTile(kDesk, 1, "idle", (tile) => tile.state === "idle");
  await watchTiles(board.page, kDesk);

  const sub = childProcess.spawn("mosquitto_sub", ["-h", "127.0.0.1", "-p", String(broker.port), "-q", "1", "-v",
                                                   "-t", `${kTopic}/desk/${kDesk}/line/+`, "-t", `${kTopic}/call`]);
  const subLines = [];
  let pending = "";
  sub.stdout.on("data", (chunk) => {
    const at = now();
    pending += chunk;
    const lines = pending.split("\n");
    pending = lines.pop();
    for (const line of lines) subLines.push({line, at});
  });
  await h.sleep(1000);

  const tileRinging = [], tileFrame = [], tileCaller = [], subLine = [], subCall = [];
  for (let i = 0; i < options.calls; ++i) {
    const n = (i % 4) + 1;
    await takeMarks(board.page);
    subLines.length = 0;
    const sent = now();
    await desk.box(`call ${n} ${kCaller.number}`);
    const marks = [];
    const ringing = await h.waitFor("the tile ringing", async () => {
      marks.push(...await takeMarks(board.page));
      return marks.find((m) => m.line === n && m.state === "ringing");
    });
    const caller = await h.waitFor("the tile with the caller", async () => {
      marks.push(...await takeMarks(board.page));
      return marks.find((m) => m.line === n && m.state === "ringing" && m.number === kCaller.number &&
                               m.name === kCaller.name);
    });
    const lineText = `${kTopic}/desk/${kDesk}/line/${n} ringing`;
    const line = await h.waitFor("mosquitto_sub: the line", () => subLines.find((l) => l.line === lineText));
    const call = await h.waitFor("mosquitto_sub: the call", () =>
      subLines.find((l) => l.line.startsWith(`${kTopic}/call `) && l.line.includes(`"line":${n},`)));
    tileRinging.push(ringing.at - sent);
    tileFrame.push(ringing.shown - sent);
    tileCaller.push(caller.shown - sent);
    subLine.push(line.at - sent);
    subCall.push(call.at - sent);
    await desk.box(`answer ${n}`);
    await desk.box(`hangup ${n}`);
    await board.waitTile(kDesk, n, "idle again", (tile) => tile.state === "idle");
    await h.sleep(100);
  }
  sub.kill();
  const row = (what, values) =>
    console.log(`  ${what.padEnd(44)}${ms(quantile(values, 0.5))}  ${ms(quantile(values, 0.9))}`);
  const share = (a, b, q) => (quantile(a, q) / quantile(b, q)).toFixed(2).padStart(7);
  const ratio = (what, a, b) => console.log(`  ${what.padEnd(44)}${share(a, b, 0.5)}  ${share(a, b, 0.9)}`);
  console.log(`box ring to the board, ${options.calls} calls on desk A (ms)          median      p90`);
  row("board: tile ringing (changed)", tileRinging);
  row("board: tile ringing (next frame)", tileFrame);
  row("board: number and name on the tile (frame)", tileCaller);
  row("floor: mosquitto_sub prints the line state", subLine);
  row("floor: mosquitto_sub prints the call", subCall);
  ratio("ratio: tile ringing (frame) / line state", tileFrame, subLine);
  ratio("ratio: number and name (frame) / call", tileCaller, subCall);
  await board.close();
}

main().then(() => h.cleanupAll(), async (error) => {
  console.error(error.stack || error.message);
  await h.cleanupAll();
  process.exitCode = 1;
});
