#!/usr/bin/env node
// A screenshot of the office board in headless Chromium.
//   node shoot-board.js --broker ws://127.0.0.1:PORT --out FILE [--topic qv590] [--wait SECONDS]
//       the board as it stands on a running broker (scripts/run.sh)
//   node shoot-board.js --demo --out FILE
//       four desks of an office in the middle of a morning, on a broker of its own (the README's picture)
"use strict";

const h = require("./harness.js");

function parse(argv) {
  const options = {topic: "qv590", wait: 3};
  for (let i = 0; i < argv.length; ++i) {
    const key = argv[i];
    if (key === "--demo") options.demo = true;
    else if (["--broker", "--out", "--topic", "--wait"].includes(key) && i + 1 < argv.length) options[key.slice(2)] = argv[++i];
    else throw new Error(`shoot-board.js: unknown option ${key}`);
  }
  if (!options.out || (!options.demo && !options.broker)) throw new Error("shoot-board.js: give --out and --broker or --demo");
  return options;
}

async function main() {
  const options = parse(process.argv.slice(2));
  if (options.demo) {
    const broker = await h.startBroker();
    const relay = await h.startRelay(broker.port);
    const publisher = await h.connectClient(broker.port, "demo-desks");
    await require("./demo.js").playDemo(publisher, options.topic);
    options.broker = relay.url;
  }
  const browser = await h.launchBrowser();
  const board = await h.openBoard(browser, {broker: options.broker, topic: options.topic, name: "wall"});
  await board.waitConnected();
  if (options.demo)
    await board.waitFor("the demo's desks and calls", async () => (await board.desks()).length === 4 &&
                                                                  (await board.recent()).length >= 8);
  await h.sleep(Number(options.wait) * 1000);  // retained messages in, and the timers running
  await board.screenshot(options.out);
  if (board.problems.length) throw new Error("the board showed: " + board.problems.join("; "));
  console.log(options.out);
}

main().then(() => h.cleanupAll(), async (error) => {
  console.error(error.message);
  await h.cleanupAll();
  process.exitCode = 1;
});
