// board/relay.js serves this computer's own board page: a page of any other site that the same browser opens
// must not reach the broker through it (a browser lets any page open a WebSocket to 127.0.0.1).
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const net = require("node:net");
const path = require("node:path");

const boardFolder = path.join(__dirname, "..", "..", "board");
const {relay} = require(path.join(boardFolder, "relay.js"));
const WebSocket = require(path.join(boardFolder, "node_modules", "ws"));

function listening(server) {
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server.address().port)));
}

// Whether a WebSocket with this Origin (none when undefined) is let through to the broker: a byte sent
// arrives there.
function reachesBroker(relayPort, brokerSeen, origin) {
  return new Promise((resolve) => {
    const options = origin === undefined ? {} : {origin};
    const socket = new WebSocket(`ws://127.0.0.1:${relayPort}`, "mqtt", options);
    const finish = (through) => {
      socket.terminate();
      resolve(through);
    };
    socket.on("open", () => {
      socket.send(Buffer.from([0xc0, 0x00]));
      brokerSeen.once("bytes", () => finish(true));
    });
    socket.on("unexpected-response", () => finish(false));
    socket.on("error", () => finish(false));
  });
}

test("the relay lets through the board's own page and refuses a page of another site", async () => {
  const brokerSeen = new (require("node:events"))();
  const broker = net.createServer((connection) => connection.on("data", () => brokerSeen.emit("bytes")));
  const brokerPort = await listening(broker);
  const server = relay({host: "127.0.0.1", listen: 0, broker: brokerPort});
  await new Promise((resolve) => server.on("listening", resolve));
  const relayPort = server.address().port;
  const cases = [
    [undefined, true],  // not a browser: a program of this computer, as the broker's TCP port itself
    ["null", true],     // the board opened from its file
    ["file://", true],
    ["http://127.0.0.1:8000", true],
    ["http://localhost", true],
    ["http://[::1]:8080", true],
    ["https://attacker.example", false],
    ["http://127.0.0.1.attacker.example", false],
    ["http://localhost.attacker.example:80", false],
    ["http://192.168.1.20", false],
  ];
  try {
    for (const [origin, through] of cases)
      assert.equal(await reachesBroker(relayPort, brokerSeen, origin), through, `Origin ${origin}`);
  } finally {
    for (const client of server.clients) client.terminate();
    await new Promise((resolve) => server.close(resolve));
    broker.close();
  }
});
