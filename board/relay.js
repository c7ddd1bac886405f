#!/usr/bin/env node
// A WebSockets relay for a broker that has no WebSockets listener of its own: each WebSocket connection (MQTT
// over WebSockets, subprotocol "mqtt") becomes one TCP connection to the broker, bytes passed unchanged both
// ways. Loopback only, on either side: it serves this computer's own browser, for a local or test broker.
//   node relay.js --listen PORT --broker PORT [--host 127.0.0.1]
// Prints "relay listening on ws://HOST:PORT -> HOST:BROKER" once it listens; ends on SIGTERM or SIGINT.
"use strict";

const net = require("node:net");
const {WebSocketServer} = require("ws");

const kProtocols = ["mqtt", "mqttv3.1"];  // what MQTT clients ask for (3.1.1 and 3.1)
const kHighWater = 1 << 20;               // bytes waiting towards the browser before the broker's side pauses

function usage(problem) {
  process.stderr.write(`relay.js: ${problem}\nusage: node relay.js --listen PORT --broker PORT [--host 127.0.0.1]\n`);
  process.exit(2);
}

function port(text, what) {
  if (!/^[0-9]{1,5}$/.test(text || "") || +text < 1 || +text > 65535) usage(`${what} takes a port 1-65535`);
  return +text;
}

function parseArguments(argv) {
  const options = {host: "127.0.0.1"};
  for (let i = 0; i < argv.length; i += 2) {
    const [key, value] = [argv[i], argv[i + 1]];
    if (key === "--listen") options.listen = port(value, "--listen");
    else if (key === "--broker") options.broker = port(value, "--broker");
    else if (key === "--host") options.host = value;
    else usage(`unknown option ${key}`);
  }
  if (!options.listen || !options.broker) usage("give --listen and --broker");
  if (!["127.0.0.1", "::1", "localhost"].includes(options.host)) usage("--host is a loopback address only");
  return options;
}

// A browser lets a page of any site open a WebSocket to this computer and names that site in Origin: only the
// board itself (opened from its file, Origin "null", or served from this computer) and programs that are no
// browser (no Origin) reach the broker through here.
function isOwnOrigin(origin) {
  if (origin === undefined || origin === "null" || origin === "file://") return true;
  const match = /^https?:\/\/(127\.0\.0\.1|localhost|\[::1\])(:[0-9]{1,5})?$/.exec(origin);
  return match !== null;
}

function relay(options, log = () => {}) {
  const server = new WebSocketServer({
    host: options.host,
    port: options.listen,
    maxPayload: 1 << 20,
    perMessageDeflate: false,
    verifyClient: ({origin}) => isOwnOrigin(origin),
    handleProtocols: (offered) => kProtocols.find((p) => offered.has(p)) || false,
  });
  server.on("connection", (socket, request) => {
    const broker = net.connect({host: options.host, port: options.broker});
    broker.setNoDelay(true);
    let closed = false;
    const close = () => {
      if (closed) return;
      closed = true;
      broker.destroy();
      socket.terminate();
    };
    log(`connection from ${request.socket.remoteAddress}`);
    socket.on("message", (data) => {
      if (!broker.write(data)) socket.pause();
    });
    broker.on("drain", () => socket.resume());
    broker.on("data", (data) => {
      socket.send(data, {binary: true});
      if (socket.bufferedAmount > kHighWater) {
        broker.pause();
        const wait = setInterval(() => {
          if (closed || socket.bufferedAmount <= kHighWater / 2) {
            clearInterval(wait);
            broker.resume();
          }
        }, 10);
      }
    });
    socket.on("close", close);
    socket.on("error", close);
    broker.on("close", close);
    broker.on("error", close);
  });
  return server;
}

if (require.main === module) {
  const options = parseArguments(process.argv.slice(2));
  const server = relay(options);
  server.on("listening", () => {
    const shown = options.host.includes(":") ? `[${options.host}]` : options.host;
    process.stdout.write(`relay listening on ws://${shown}:${options.listen} -> ${shown}:${options.broker}\n`);
  });
  server.on("error", (error) => {
    process.stderr.write(`relay.js: ${error.message}\n`);
    process.exit(1);
  });
  const stop = () => {
    for (const client of server.clients) client.terminate();
    server.close(() => process.exit(0));
    setTimeout(() => process.exit(0), 1000).unref();
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
}

module.exports = {relay};
