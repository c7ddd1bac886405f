// What the office board's tests (and its figures) run around the page: a mosquitto of their own, the
// WebSockets relay in front of it, a publisher that speaks for the desks, Debian's Chromium driven by
// puppeteer-core, and a reader of what the board shows. Usable from any test:
//   const h = require(".../tests/board/harness.js");
//   const broker = await h.startBroker(); const relay = await h.startRelay(broker.port);
//   const browser = await h.launchBrowser(); const board = await h.openBoard(browser, {broker: relay.url});
//   await board.waitTile("front-desk", 2, "ringing", (tile) => tile.state === "ringing" && tile.number !== "");
// The broker can be any on 127.0.0.1 (a test's own mosquitto with Ringbook publishing to it): startRelay(port).
"use strict";

const childProcess = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
const {createRequire} = require("node:module");

const root = path.resolve(__dirname, "..", "..");
const boardFolder = path.join(root, "board");
// The board's npm packages (board/package-lock.json, installed by scripts/install-deps.sh with npm ci).
const boardRequire = createRequire(path.join(boardFolder, "package.json"));
function boardPackage(name) {
  try {
    return boardRequire(name);
  } catch (e) {
    throw new Error(`the board's npm packages are not installed (${e.message}): run scripts/install-deps.sh`);
  }
}
const mqtt = boardPackage("mqtt");
const puppeteer = boardPackage("puppeteer-core");

const kChromium = process.env.QV590_CHROMIUM || "/usr/bin/chromium";
const kMosquitto = fs.existsSync("/usr/sbin/mosquitto") ? "/usr/sbin/mosquitto" : "mosquitto";
const kWaitMs = 20000;
// The files of the page as the release lays them out: the folder's own files and mqtt.js's browser bundle.
const kPageFiles = ["index.html", "board.js", "board.css", "board-checks.js", "board-settings.js"];
const kBundle = path.join(path.dirname(boardRequire.resolve("mqtt/package.json")), "dist", "mqtt.min.js");

// Whatever happens to this process, the broker and relay processes it started end with it.
const children = new Set();
function track(child) {
  children.add(child);
  child.once("exit", () => children.delete(child));
  return child;
}
process.once("exit", () => {
  for (const child of children) child.kill("SIGKILL");
});
for (const signal of ["SIGTERM", "SIGINT"])
  process.once(signal, () => {
    for (const child of children) child.kill("SIGKILL");
    process.exit(128 + (signal === "SIGTERM" ? 15 : 2));
  });

const cleanups = [];
function onCleanup(action) { cleanups.push(action); }
async function cleanupAll() {
  while (cleanups.length) {
    try {
      await cleanups.pop()();
    } catch (e) {
      // keep cleaning
    }
  }
}

function temporaryFolder(what) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), `qv590-board-${what}-`));
  onCleanup(() => fs.rmSync(folder, {recursive: true, force: true}));
  return folder;
}

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

async function waitFor(what, condition, ms = kWaitMs) {
  const deadline = Date.now() + ms;
  let last;
  for (;;) {
    last = await condition();
    if (last) return last;
    if (Date.now() > deadline) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await sleep(25);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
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

function stopProcess(child, ms = 5000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => child.kill("SIGKILL"), ms);
    child.once("exit", () => {
      clearTimeout(timer);
      resolve();
    });
    child.kill("SIGTERM");
  });
}

// A mosquitto on 127.0.0.1 keeping its retained messages across a stop and a start (persistence); with
// credentials ({user, password}) it takes only that user.
async function startBroker(credentials = null) {
  const folder = temporaryFolder("broker");
  const port = await freePort();
  const config = path.join(folder, "mosquitto.conf");
  const access = ["allow_anonymous true"];
  if (credentials) {
    const passwords = path.join(folder, "passwords");
    childProcess.execFileSync("mosquitto_passwd", ["-b", "-c", passwords, credentials.user, credentials.password],
                              {stdio: "ignore"});
    access.splice(0, 1, "allow_anonymous false", `password_file ${passwords}`);
  }
  fs.writeFileSync(config, [`listener ${port} 127.0.0.1`, ...access, "persistence true",
                            `persistence_location ${folder}/`, `log_dest file ${folder}/mosquitto.log`,
                            "log_type error", "log_type warning", "log_type notice",
                            ...(process.getuid() === 0 ? ["user root"] : []), ""].join("\n"));
  const broker = {port, folder, child: null};
  broker.start = async () => {
    broker.child = track(childProcess.spawn(kMosquitto, ["-c", config], {stdio: "ignore"}));
    await waitFor(`mosquitto on port ${port}`, () => listens(port));
  };
  broker.stop = async () => {
    await stopProcess(broker.child);
    broker.child = null;
    await waitFor(`mosquitto on port ${port} to stop`, async () => !(await listens(port)));
  };
  onCleanup(() => stopProcess(broker.child));
  await broker.start();
  return broker;
}

// board/relay.js in front of a broker's TCP port.
async function startRelay(brokerPort, port = 0) {
  port = port || (await freePort());
  const child = track(childProcess.spawn(process.execPath, [path.join(boardFolder, "relay.js"), "--listen",
                                                            String(port), "--broker", String(brokerPort)],
                                         {stdio: ["ignore", "pipe", "inherit"]}));
  onCleanup(() => stopProcess(child));
  await new Promise((resolve, reject) => {
    let seen = "";
    child.stdout.on("data", (chunk) => {
      seen += chunk;
      if (seen.includes("relay listening")) resolve();
    });
    child.on("exit", (code) => reject(new Error(`relay.js ended with ${code}`)));
  });
  return {port, url: `ws://127.0.0.1:${port}`, child, stop: () => stopProcess(child)};
}

// An MQTT client over TCP: the desks' side of the tests. It publishes exactly what a desk publishes and can
// collect what reaches the broker.
async function connectClient(brokerPort, clientId = "test-" + Math.random().toString(16).slice(2), credentials = null) {
  const client = mqtt.connect(`mqtt://127.0.0.1:${brokerPort}`, {
    clientId, protocolVersion: 4, clean: true, reconnectPeriod: 500,
    ...(credentials ? {username: credentials.user, password: credentials.password} : {}),
  });
  await new Promise((resolve, reject) => {
    client.once("connect", resolve);
    client.once("error", reject);
  });
  onCleanup(() => client.endAsync(true));
  const received = [];
  client.on("message", (topic, payload, packet) => {
    received.push({topic, payload: payload.toString(), retain: packet.retain, at: Date.now()});
  });
  return {
    client,
    received,
    publish: (topic, payload, options = {}) =>
      client.publishAsync(topic, typeof payload === "string" ? payload : JSON.stringify(payload),
                          {qos: 1, retain: false, ...options}),
    subscribe: (filter) => client.subscribeAsync(filter, {qos: 1}),
    end: () => client.endAsync(),
  };
}

// What one desk publishes (Ringbook with publish=1), in the shapes of the office's topics.
class Desk {
  constructor(publisher, name, topic = "qv590") {
    this.publisher = publisher;
    this.name = name;
    this.topic = topic;
    this.counter = 0;
    this.sequence = 0;
  }
  base() { return `${this.topic}/desk/${this.name}`; }
  online(word = "online") { return this.publisher.publish(`${this.base()}/status`, word, {retain: true}); }
  box(word = "online") { return this.publisher.publish(`${this.base()}/box`, word, {retain: true}); }
  line(n, state) { return this.publisher.publish(`${this.base()}/line/${n}`, state, {retain: true}); }
  async call(n, number, name, calldate = stamp(new Date())) {
    const id = `${this.name}-${calldate}-${n}-${this.counter++}`;
    const message = {id, desk: this.name, line: n, number, calldate, log: `call-0${n}-test(0)SS.txt`};
    if (name !== undefined) message.name = name;
    await this.publisher.publish(`${this.topic}/call`, message);
    await this.publisher.publish(`${this.base()}/call`, message);
    const slot = this.sequence++ % 50;
    const recent = {id, desk: this.name, line: n, number, time: calldate, outcome: ""};
    if (name !== undefined) recent.name = name;
    await this.recent(slot, recent);
    return {id, slot, recent, message};
  }
  recent(slot, fields) { return this.publisher.publish(`${this.base()}/recent/${slot}`, fields, {retain: true}); }
  async outcome(call, outcome, talk) {
    const message = {id: call.id, desk: this.name, line: call.recent.line, outcome, time: stamp(new Date())};
    if (talk !== undefined) message.talk = talk;
    await this.publisher.publish(`${this.base()}/outcome`, message);
    call.recent = {...call.recent, outcome: outcome === "ended" ? "answered" : outcome};
    if (talk !== undefined) call.recent.talk = talk;
    await this.recent(call.slot, call.recent);
  }
  async markDoneInHistory(call, by) {
    call.recent = {...call.recent, done_by: by};
    await this.recent(call.slot, call.recent);
  }
}

function stamp(date) {
  const two = (n) => String(n).padStart(2, "0");
  return date.getFullYear() + two(date.getMonth() + 1) + two(date.getDate()) + two(date.getHours()) +
         two(date.getMinutes()) + two(date.getSeconds());
}

// Debian's Chromium, headless, in a fresh profile, never sandboxless unless run as root.
async function launchBrowser({width = 1920, height = 1080} = {}) {
  const profile = temporaryFolder("profile");
  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps",
                `--window-size=${width},${height}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: kChromium, headless: true, userDataDir: profile, args,
                                          defaultViewport: {width, height}, protocolTimeout: 60000});
  onCleanup(() => browser.close());
  return browser;
}

// The page laid out as the release lays it out: its files and the mqtt bundle copied into one folder.
let stagedPage = null;
function stagePage() {
  if (stagedPage) return stagedPage;
  const folder = temporaryFolder("page");
  for (const file of kPageFiles) fs.copyFileSync(path.join(boardFolder, file), path.join(folder, file));
  fs.copyFileSync(kBundle, path.join(folder, "mqtt.min.js"));
  stagedPage = folder;
  return folder;
}

function boardAddress(settings) {
  const query = new URLSearchParams();
  for (const key of ["broker", "topic", "user", "name"]) if (settings[key] !== undefined) query.set(key, settings[key]);
  return "file://" + path.join(stagePage(), "index.html") + "?" + query.toString();
}

// One board page. Everything that would show a fault is kept in problems: a dialog (and it is dismissed),
// an exception, a console error, a request the page's policy refused.
async function openBoard(browser, settings, {allowConsole = () => false} = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on("dialog", async (dialog) => {
    problems.push(`dialog (${dialog.type()}): ${dialog.message()}`);
    await dialog.dismiss().catch(() => {});
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error" && !allowConsole(message.text()))
      problems.push(`console error: ${message.text()}`);
  });
  page.on("requestfailed", (request) => {
    if (!request.url().startsWith("ws")) problems.push(`request failed: ${request.url()}`);
  });
  await page.goto(boardAddress(settings), {waitUntil: "load"});
  const board = new BoardPage(page, problems);
  return board;
}

class BoardPage {
  constructor(page, problems) {
    this.page = page;
    this.problems = problems;
  }
  waitFor(what, condition, ms) { return waitFor(what, condition, ms); }
  connection() { return this.page.$eval("#connection", (e) => e.textContent); }
  waitConnected() { return this.waitFor("the board to connect", async () => (await this.connection()) === "Connected"); }
  // The names of the desks shown, in order.
  desks() {
    return this.page.$$eval(".desk", (cards) => cards.map((c) => ({
      name: c.querySelector(".desk-name").textContent,
      status: c.querySelector(".desk-status").textContent,
      box: c.querySelector(".box-status").textContent,
    })));
  }
  // One tile as a reader sees it; null while the desk is not shown.
  tile(desk, n) {
    return this.page.evaluate((desk, n) => {
      const card = [...document.querySelectorAll(".desk")].find((c) => c.dataset.desk === desk);
      const tile = card && card.querySelectorAll(".tile")[n - 1];
      if (!tile) return null;
      const text = (cls) => tile.querySelector(cls).textContent;
      return {state: tile.dataset.state, label: text(".tile-state"), number: text(".tile-number"),
              name: text(".tile-name"), timer: text(".tile-timer"), className: tile.className};
    }, desk, n);
  }
  // Waits until a tile satisfies a condition ({state, label, number, name, timer}) and returns it.
  waitTile(desk, n, what, condition, ms) {
    return this.waitFor(`${desk} line ${n}: ${what}`, async () => {
      const tile = await this.tile(desk, n);
      return tile && condition(tile) && tile;
    }, ms);
  }
  rows(list) {
    return this.page.evaluate((list) => [...document.querySelectorAll(`#${list} .call`)].map((row) => ({
      id: row.dataset.id,
      time: row.querySelector(".call-time").textContent,
      where: row.querySelector(".call-where").textContent,
      number: row.querySelector(".call-number").textContent,
      name: row.querySelector(".call-name").textContent,
      outcome: (row.querySelector(".call-outcome") || {}).textContent,
      button: row.querySelector(".done-button") ? row.querySelector(".done-button").textContent : null,
      buttonEnabled: row.querySelector(".done-button") ? !row.querySelector(".done-button").disabled : false,
    })), list);
  }
  missed() { return this.rows("missed-list"); }
  recent() { return this.rows("recent-list"); }
  async clickDone(id) {
    await this.page.bringToFront();  // a page behind another gets no animation frames, which a click waits for
    const buttons = await this.page.$$("#missed-list .call .done-button");
    for (const button of buttons) {
      const rowId = await button.evaluate((b) => b.closest(".call").dataset.id);
      if (rowId === id) return button.click();
    }
    throw new Error(`no Done button for ${id}`);
  }
  // Whether the page holds any element or attribute that was not built by the board itself.
  foreignMarkup() {
    return this.page.evaluate(() => {
      const found = [];
      for (const e of document.querySelectorAll("img, script:not([src]), iframe, object, embed, svg, [onerror], [onload]"))
        found.push(e.outerHTML.slice(0, 200));
      return found;
    });
  }
  screenshot(file) { return this.page.screenshot({path: file, fullPage: false}); }
  close() { return this.page.close(); }
}

module.exports = {
  root, boardFolder, kBundle, kPageFiles, sleep, waitFor, freePort, stamp, startBroker, startRelay, connectClient,
  Desk, launchBrowser, openBoard, boardAddress, stagePage, onCleanup, cleanupAll, boardPackage,
};
