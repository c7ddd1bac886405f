// A real desk for the board's tests and figures: Ringbook (the Windows build's) under Wine with the virtual
// box, in a folder of its own with its ringbook.ini and a phonebook, publishing to a broker on 127.0.0.1.
// The box is driven by its commands over its protocol, as qv590box's command line drives it.
//   const desk = await startWineDesk({bin, brokerPort, watcher, desk: "A", contacts: [{name, number}]});
//   await desk.box("call 2 +15551234567");
// Needs DISPLAY and WINEPREFIX as every Wine program here (scripts/test.sh, scripts/board-figures.sh).
"use strict";

const childProcess = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");

const h = require("./harness.js");

const kWineExec = path.join(h.root, "scripts", "wine-exec.sh");
const kStartMs = 120000;  // Wine's first start of a program in a fresh prefix can take a while

// Windows programs under Wine, each in a process group of its own so that it ends with everything it started.
const programs = [];
function startProgram(args, options) {
  const child = childProcess.spawn(kWineExec, args, {detached: true, stdio: "ignore", ...options});
  programs.push(child);
  return child;
}
function stopPrograms() {
  while (programs.length) {
    const child = programs.pop();
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch (e) {
      // gone already
    }
  }
}
process.once("exit", stopPrograms);
h.onCleanup(stopPrograms);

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

function csvField(text) { return /[",\r\n]/.test(text) || /^\s|\s$/.test(text) ? `"${text.replace(/"/g, '""')}"` : text; }

// Starts the box and Ringbook for one desk. watcher: a harness client subscribed to <topic>/# on the broker,
// by which the desk's arrival is seen. Resolves once the desk is online with its box and four idle lines.
async function startWineDesk({bin, brokerPort, watcher, desk, topic = "qv590", contacts = [], subscribe = false}) {
  if (!bin || !fs.existsSync(path.join(bin, "Ringbook.exe")))
    throw new Error(`no Ringbook.exe in the Windows build's bin folder ${bin} (QV590_WINDOWS_BIN)`);
  childProcess.execFileSync(path.join(h.root, "scripts", "wine-prefix.sh"), ["--keep"], {stdio: "inherit"});
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "qv590-board-desk-"));
  h.onCleanup(() => fs.rmSync(folder, {recursive: true, force: true}));
  for (const file of ["Ringbook.exe", "QV590Device.dll"]) fs.copyFileSync(path.join(bin, file), path.join(folder, file));
  fs.writeFileSync(path.join(folder, "url.usb"), "http://127.0.0.1:9/call");
  fs.writeFileSync(path.join(folder, "ringbook.ini"),
                   `[mqtt]\r\nbroker=127.0.0.1:${brokerPort}\r\ndesk=${desk}\r\ntopic=${topic}\r\n` +
                   (subscribe ? "subscribe=1\r\n" : "") +
                   "[phonebook]\r\nfile=contacts.csv\r\ncountry=1\r\ntrunk=\r\ninternational=011\r\n" +
                   "[notify]\r\nballoon=0\r\n");
  fs.writeFileSync(path.join(folder, "contacts.csv"),
                   ["Name,Mobile Phone", ...contacts.map((c) => `${csvField(c.name)},${csvField(c.number)}`), ""].join("\r\n"));

  const boxPort = await h.freePort();
  const env = {...process.env, QV590_BOX_PORT: String(boxPort), QV590_BROWSER_LOG: path.join(folder, "browser.log")};
  startProgram([path.join(bin, "qv590box.exe"), "serve", "--port", String(boxPort)], {env});
  await h.waitFor("the virtual box", () => listens(boxPort), kStartMs);
  const box = (command) => boxCommand(boxPort, command);
  startProgram([path.join(folder, "Ringbook.exe")], {cwd: folder, env});

  const base = `${topic}/desk/${desk}`;
  const retained = () => new Map(watcher.received.filter((m) => m.topic.startsWith(base + "/"))
                                                 .map((m) => [m.topic, m.payload]));
  await h.waitFor(`desk ${desk} online on the broker`, () => retained().get(`${base}/status`) === "online", kStartMs);
  await h.waitFor(`desk ${desk}'s device library at the box`,
                  async () => (await box("programs")).includes("DATA Ringbook.exe"), kStartMs);
  // A desk that found its box at its start publishes the box's and the lines' state at their first change:
  // the box unplugged and plugged in again gives every one of them.
  await box("unplug");
  await h.waitFor(`desk ${desk}'s box unplugged`, () => retained().get(`${base}/box`) === "offline");
  await box("plug");
  await h.waitFor(`desk ${desk}'s box back with four idle lines`, () => {
    const now = retained();
    return now.get(`${base}/box`) === "online" && [1, 2, 3, 4].every((n) => now.get(`${base}/line/${n}`) === "idle");
  });

  // The call messages the desk published for a number, oldest first.
  const callsOf = (number) => watcher.received.filter((m) => m.topic === `${topic}/call`)
                                             .map((m) => JSON.parse(m.payload))
                                             .filter((c) => c.desk === desk && c.number === number);
  // A call on line n from number, repeated (answered and hung up in between) until the desk names the caller:
  // the phonebook is loaded in the background after the start, so the first calls may come before it.
  async function callNamed(n, number, name) {
    for (let attempt = 0;; ++attempt) {
      const before = callsOf(number).length;
      await box(`call ${n} ${number}`);
      const call = await h.waitFor(`desk ${desk}'s call on line ${n}`, () => callsOf(number)[before]);
      if (call.name === name) return call;
      if (attempt >= 10) throw new Error(`desk ${desk} never named ${number} ${name} (it sent ${JSON.stringify(call)})`);
      await box(`answer ${n}`);
      await box(`hangup ${n}`);
      await h.sleep(1000);
    }
  }
  // Ringbook.exe /export FILE.csv from the desk's folder: the history's rows as the file holds them, each a
  // map from the header's names to the cells (the simple cells this test's calls give: no quotes inside).
  async function exportHistory() {
    const file = path.join(folder, "export.csv");
    fs.rmSync(file, {force: true});
    await new Promise((resolve, reject) => {
      const child = childProcess.spawn(kWineExec, [path.join(folder, "Ringbook.exe"), "/export", "export.csv"],
                                       {cwd: folder, env, stdio: "ignore"});
      const timer = setTimeout(() => child.kill("SIGKILL"), 60000);
      child.on("exit", (code) => {
        clearTimeout(timer);
        code === 0 ? resolve() : reject(new Error(`Ringbook.exe /export ended with ${code}`));
      });
    });
    const [header, ...rows] = fs.readFileSync(file, "utf8").replace(/^\uFEFF/, "").split("\r\n").filter((l) => l);
    const names = header.split(",");
    return rows.map((row) => {
      const cells = row.split(",").map((cell) => cell.replace(/^"'?|"$/g, ""));
      return Object.fromEntries(names.map((name, i) => [name, cells[i]]));
    });
  }
  return {name: desk, topic, folder, boxPort, box, callsOf, callNamed, retained, exportHistory};
}

module.exports = {startWineDesk, boxCommand, stopPrograms};
