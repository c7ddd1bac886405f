#!/usr/bin/env node
// The office board's figures, printed (a benchmark, not a test):
//  1. ring to tile: a line's "ringing" published as a desk publishes it, to the board's tile showing it
//     (through mosquitto, the WebSockets relay and Chromium), median and 90th percentile over N calls, beside
//     the same message reaching a plain mosquitto_sub on the broker's TCP port: the floor;
//  2. load: D desks, 4 D lines, R line events a second for S seconds: how late the board shows them (the most,
//     the 99th percentile) and its memory (JavaScript heap after a collection, DOM nodes) at the start, every
//     15 s and at the end.
//   node figures.js [--calls 50] [--desks 20] [--rate 100] [--seconds 60]
// The "ring" is the publisher's publish time: the same clock as the page's (one machine).
"use strict";

const childProcess = require("node:child_process");
const {performance} = require("node:perf_hooks");
const h = require("./harness.js");

// Milliseconds since the epoch with a fraction: the page's clock is the same (performance.timeOrigin + now()).
const now = () => performance.timeOrigin + performance.now();

function parse(argv) {
  const options = {calls: 50, desks: 20, rate: 100, seconds: 60};
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, "");
    if (!(key in options) || !/^[0-9]+$/.test(argv[i + 1] || "")) throw new Error(`figures.js: bad option ${argv[i]}`);
    options[key] = +argv[i + 1];
  }
  return options;
}

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const ms = (value) => value.toFixed(1).padStart(7);

// In the page: every change of a tile's class (its state), with the time it happened and the time of the next
// frame after it (when it is on the screen).
async function watchTiles(page) {
  await page.evaluate(() => {
    window.tileMarks = [];
    new MutationObserver((records) => {
      const at = performance.timeOrigin + performance.now();
      const batch = [];
      for (const record of records) {
        const tile = record.target;
        if (!tile.classList || !tile.classList.contains("tile")) continue;
        const state = tile.className.replace(/^tile state-/, "");
        const mark = {desk: tile.closest(".desk").dataset.desk, line: +tile.dataset.line, state, at, shown: 0};
        window.tileMarks.push(mark);
        batch.push(mark);
      }
      if (batch.length)
        requestAnimationFrame(() => {
          const shown = performance.timeOrigin + performance.now();
          for (const mark of batch) mark.shown = shown;
        });
    }).observe(document.getElementById("desks"), {subtree: true, attributes: true, attributeFilter: ["class"]});
  });
}
// The marks whose frame has come; the others stay for the next look.
const takeMarks = (page) => page.evaluate(() => {
  const ready = window.tileMarks.filter((m) => m.shown);
  window.tileMarks = window.tileMarks.filter((m) => !m.shown);
  return ready;
});

async function memory(session) {
  await session.send("HeapProfiler.collectGarbage");
  const {metrics} = await session.send("Performance.getMetrics");
  const value = (name) => metrics.find((m) => m.name === name).value;
  return {heap: value("JSHeapUsedSize"), nodes: value("Nodes"), listeners: value("JSEventListeners")};
}

async function ringToTile(options, broker, relay, publisher, browser) {
  const topic = "ring";
  const desk = new h.Desk(publisher, "front-desk", topic);
  await desk.online();
  await desk.box();
  for (let n = 1; n <= 4; ++n) await desk.line(n, "idle");
  const board = await h.openBoard(browser, {broker: relay.url, topic});
  await board.waitConnected();
  await board.waitFor("idle tiles", async () => (await board.tile("front-desk", 4))?.state === "idle");
  await watchTiles(board.page);

  const sub = childProcess.spawn("mosquitto_sub", ["-h", "127.0.0.1", "-p", String(broker.port), "-q", "1", "-v",
                                                   "-t", `${topic}/desk/front-desk/line/+`]);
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
  subLines.length = 0;

  const toTile = [], toFrame = [], toSub = [];
  for (let i = 0; i < options.calls; ++i) {
    const n = (i % 4) + 1;
    await takeMarks(board.page);
    subLines.length = 0;
    const sent = now();
    await publisher.publish(`${topic}/desk/front-desk/line/${n}`, "ringing", {retain: true});
    const mark = await h.waitFor("the tile ringing", async () =>
      (await takeMarks(board.page)).find((m) => m.line === n && m.state === "ringing"));
    const seen = await h.waitFor("mosquitto_sub", () => subLines.find((l) => l.line.endsWith(`/line/${n} ringing`)));
    toTile.push(mark.at - sent);
    toFrame.push(mark.shown - sent);
    toSub.push(seen.at - sent);
    await desk.line(n, "idle");
    await board.waitFor("the tile idle again", async () => (await board.tile("front-desk", n)).state === "idle");
    await h.sleep(50);
  }
  sub.kill();
  await board.close();
  console.log(`ring to tile, ${options.calls} calls (ms)          median      p90`);
  console.log(`  board: tile changed                 ${ms(quantile(toTile, 0.5))}  ${ms(quantile(toTile, 0.9))}`);
  console.log(`  board: next frame after the change  ${ms(quantile(toFrame, 0.5))}  ${ms(quantile(toFrame, 0.9))}`);
  console.log(`  floor: mosquitto_sub prints it      ${ms(quantile(toSub, 0.5))}  ${ms(quantile(toSub, 0.9))}`);
  console.log(`  ratio (next frame / floor)          ${(quantile(toFrame, 0.5) / quantile(toSub, 0.5)).toFixed(2).padStart(7)}` +
              `  ${(quantile(toFrame, 0.9) / quantile(toSub, 0.9)).toFixed(2).padStart(7)}`);
}

async function load(options, relay, publisher, browser) {
  const topic = "load";
  const desks = [];
  for (let d = 0; d < options.desks; ++d) {
    const desk = new h.Desk(publisher, `desk-${String(d + 1).padStart(2, "0")}`, topic);
    await desk.online();
    await desk.box();
    for (let n = 1; n <= 4; ++n) await desk.line(n, "idle");
    desks.push(desk);
  }
  const board = await h.openBoard(browser, {broker: relay.url, topic});
  await board.waitConnected();
  await board.waitFor("every desk", async () => (await board.desks()).length === options.desks &&
                                                 (await board.tile(desks[desks.length - 1].name, 4))?.state === "idle");
  const session = await board.page.createCDPSession();
  await session.send("Performance.enable");
  await watchTiles(board.page);
  const start = await memory(session);

  // Each event moves one line on: idle -> ringing -> off-hook -> idle, lines taken round-robin so that every
  // event changes its tile.
  const cycle = ["ringing", "off-hook", "idle"];
  const lineState = new Map();
  const sentAt = new Map();  // "desk/line/k" -> publish time of that line's k-th event
  const counts = new Map();
  const total = options.rate * options.seconds;
  const lateness = [];
  let matched = 0;
  const collect = async () => {
    for (const mark of await takeMarks(board.page)) {
      const key = `${mark.desk}/${mark.line}`;
      const k = (counts.get(key) || 0) + 1;
      counts.set(key, k);
      const sent = sentAt.get(`${key}/${k}`);
      if (sent === undefined) continue;
      sentAt.delete(`${key}/${k}`);
      lateness.push(mark.shown - sent);
      ++matched;
    }
  };
  const heaps = [start];  // and every 15 s of the run
  const begin = now();
  const lines = options.desks * 4;
  for (let i = 0; i < total; ++i) {
    const due = begin + (i * 1000) / options.rate;
    const wait = due - now();
    if (wait > 0) await h.sleep(wait);
    const desk = desks[Math.floor((i % lines) / 4)];
    const n = (i % 4) + 1;
    const key = `${desk.name}/${n}`;
    const step = (lineState.get(key) || 0) + 1;
    lineState.set(key, step);
    sentAt.set(`${key}/${step}`, now());
    publisher.publish(`${topic}/desk/${desk.name}/line/${n}`, cycle[(step - 1) % 3], {retain: true});
    if (i % options.rate === 0) await collect();
    if (i > 0 && i % (options.rate * 15) === 0) heaps.push(await memory(session));
  }
  const sentFor = now() - begin;
  await h.waitFor("the last events on the board", async () => {
    await collect();
    return matched >= total;
  }, 30000).catch(() => {});
  const end = await memory(session);
  heaps.push(end);
  await board.close();
  const late = lateness.filter((l) => l > 1000).length;
  console.log(`\nload: ${options.desks} desks, ${lines} lines, ${options.rate} line events/s for ${options.seconds} s ` +
              `(${total} events sent in ${(sentFor / 1000).toFixed(1)} s)`);
  console.log(`  events shown on the board            ${matched} of ${total}`);
  console.log(`  lateness, publish to next frame (ms) median ${quantile(lateness, 0.5).toFixed(1)}, ` +
              `p99 ${quantile(lateness, 0.99).toFixed(1)}, max ${Math.max(...lateness).toFixed(1)}; ` +
              `more than 1 s late: ${late}`);
  const kib = (bytes) => (bytes / 1024).toFixed(0);
  console.log(`  JS heap after a collection (KiB)     start ${kib(start.heap)}, end ${kib(end.heap)} ` +
              `(${end.heap >= start.heap ? "+" : ""}${kib(end.heap - start.heap)})`);
  console.log(`  JS heap every 15 s (KiB)             ${heaps.map((m) => kib(m.heap)).join(", ")}`);
  console.log(`  DOM nodes                            start ${start.nodes}, end ${end.nodes}`);
  console.log(`  event listeners                      start ${start.listeners}, end ${end.listeners}`);
}

async function main() {
  const options = parse(process.argv.slice(2));
  const broker = await h.startBroker();
  const relay = await h.startRelay(broker.port);
  const publisher = await h.connectClient(broker.port, "figures-desks");
  const browser = await h.launchBrowser();
  console.log(`chromium ${await browser.version()}, node ${process.version}, mosquitto on 127.0.0.1:${broker.port}, ` +
              `relay ${relay.url}\n`);
  await ringToTile(options, broker, relay, publisher, browser);
  await load(options, relay, publisher, browser);
}

main().then(() => h.cleanupAll(), async (error) => {
  console.error(error.stack || error.message);
  await h.cleanupAll();
  process.exitCode = 1;
});
