// The office board's checks of what arrives from the broker, at the edges of every limit: the last value kept
// and the first refused. Runs under node (node --test), the same file the page loads.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");

const checks = require(path.join(__dirname, "..", "..", "board", "board-checks.js"));

const bytes = (text) => Buffer.from(text, "utf8");
const json = (object) => bytes(JSON.stringify(object));

const kCall = {id: "front-desk-20261215143005-2-0", desk: "front-desk", line: 2, number: "+15551234567",
               calldate: "20261215143005", log: "call-02-12-15-202649(0)SS.txt"};
const kOutcome = {id: kCall.id, desk: "front-desk", line: 2, outcome: "ended", time: "20261215143120", talk: 75};
const kDone = {id: kCall.id, desk: "front-desk", by: "reception", time: "20261215143500"};
const kRecent = {id: kCall.id, desk: "front-desk", line: 2, number: "+15551234567", name: "Ann", time: "20261215143005",
                 outcome: "missed", done_by: "reception"};

// A JSON object padded by an unknown member to exactly `size` bytes.
function padded(object, size) {
  const bare = JSON.stringify({...object, pad: ""});
  return bytes(JSON.stringify({...object, pad: "x".repeat(size - bare.length)}));
}

test("a payload of 4096 bytes is read, one of 4097 is refused", () => {
  assert.equal(padded(kCall, 4096).length, 4096);
  assert.ok(checks.readCall(padded(kCall, 4096)));
  assert.equal(checks.readCall(padded(kCall, 4097)), null);
  assert.ok(checks.readRecent(padded(kRecent, 4096)));
  assert.equal(checks.readRecent(padded(kRecent, 4097)), null);
  assert.equal(checks.readOnline(bytes("online" + " ".repeat(4091))), null);
});

test("a call message: every member checked, unknown ones ignored", () => {
  assert.deepEqual(checks.readCall(json({...kCall, name: "Ann Example", utc_offset: 60, extra: {a: 1}})),
                   {id: kCall.id, desk: "front-desk", line: 2, number: "+15551234567", time: "20261215143005",
                    name: "Ann Example"});
  const cases = [
    // [change, kept]
    [{line: 1}, true], [{line: 4}, true], [{line: 0}, false], [{line: 5}, false], [{line: 2.5}, false],
    [{line: "2"}, false],
    [{number: "1".repeat(127)}, true], [{number: "1".repeat(128)}, false], [{number: ""}, false],
    [{number: "+44 (20) 7946-0018 ext.*#"}, true], [{number: "12<3"}, false], [{number: "12\n3"}, false],
    [{number: "<img src=x onerror=alert(1)>"}, false], [{number: 15551234567}, false],
    [{name: "x".repeat(256)}, true], [{name: "x".repeat(257)}, false], [{name: "\u00fc".repeat(128)}, true],
    [{name: "\u00fc".repeat(129)}, false], [{name: "<img src=x onerror=alert(1)>"}, true],
    [{name: "a\u0007b"}, false], [{name: "a\u2028b"}, false], [{name: "a\u202eb"}, false], [{name: "a\u0085b"}, false],
    [{name: "\ud83d\udcde phone"}, true], [{name: "lone \ud83d half"}, false], [{name: 7}, false],
    [{desk: "d".repeat(64)}, true], [{desk: "d".repeat(65)}, false], [{desk: ""}, false], [{desk: "a\tb"}, false],
    [{id: "i".repeat(200)}, true], [{id: "i".repeat(201)}, false], [{id: ""}, false], [{id: 5}, false],
    [{calldate: "20240229235959"}, true], [{calldate: "20230229120000"}, false], [{calldate: "20261231240000"}, false],
    [{calldate: "20261301120000"}, false], [{calldate: "2026121514300"}, false], [{calldate: "2026121514300a"}, false],
    [{calldate: "20260431120000"}, false], [{calldate: "21000229120000"}, false], [{calldate: "20000229120000"}, true],
  ];
  for (const [change, kept] of cases) {
    const result = checks.readCall(json({...kCall, ...change}));
    assert.equal(result !== null, kept, `${JSON.stringify(change)} should be ${kept ? "kept" : "refused"}`);
  }
  for (const key of ["id", "desk", "line", "number", "calldate"]) {
    const message = {...kCall};
    delete message[key];
    assert.equal(checks.readCall(json(message)), null, `without ${key}`);
  }
  for (const text of ["", "{", "[]", "null", "\"text\"", "5", "{\"id\":1}", "not json"])
    assert.equal(checks.readCall(bytes(text)), null, text);
  assert.equal(checks.readCall(Buffer.from([0x7b, 0xff, 0x7d])), null, "not UTF-8");
});

test("outcome, done mark and recent slot", () => {
  assert.deepEqual(checks.readOutcome(json(kOutcome)),
                   {id: kCall.id, desk: "front-desk", line: 2, outcome: "ended", time: "20261215143120", talk: 75});
  const outcomes = [
    [{outcome: "answered", talk: undefined}, true], [{outcome: "missed", talk: undefined}, true],
    [{outcome: "missed"}, false],  // talk only with "ended"
    [{outcome: "rejected", talk: undefined}, false], [{talk: 86400}, true], [{talk: 86401}, false], [{talk: -1}, false],
    [{talk: 0}, true], [{time: "20261215146000"}, false], [{time: undefined}, false], [{line: 5}, false],
  ];
  for (const [change, kept] of outcomes)
    assert.equal(checks.readOutcome(json({...kOutcome, ...change})) !== null, kept, JSON.stringify(change));

  assert.deepEqual(checks.readDone(json(kDone)), kDone);
  const dones = [[{by: "b".repeat(64)}, true], [{by: "b".repeat(65)}, false], [{by: ""}, false],
                 [{by: undefined}, false], [{time: "2026"}, false], [{desk: undefined}, false], [{id: ""}, false]];
  for (const [change, kept] of dones)
    assert.equal(checks.readDone(json({...kDone, ...change})) !== null, kept, JSON.stringify(change));

  assert.deepEqual(checks.readRecent(json(kRecent)), kRecent);
  const recents = [
    [{number: ""}, true], [{outcome: ""}, true], [{outcome: "ended"}, false], [{outcome: undefined}, false],
    [{done_by: "d".repeat(64)}, true], [{done_by: "d".repeat(65)}, false], [{done_by: ""}, false],
    [{talk: 86400}, true], [{talk: 86401}, false], [{line: 0}, false], [{number: "1".repeat(128)}, false],
  ];
  for (const [change, kept] of recents)
    assert.equal(checks.readRecent(json({...kRecent, ...change})) !== null, kept, JSON.stringify(change));
});

test("the one-word states", () => {
  for (const word of ["online", "offline"]) assert.equal(checks.readOnline(bytes(word)), word);
  for (const word of ["Online", "online\n", " offline", "", "1"]) assert.equal(checks.readOnline(bytes(word)), null);
  for (const state of ["idle", "ringing", "off-hook", "no-line", "disabled"])
    assert.equal(checks.readLineState(bytes(state)), state);
  for (const state of ["offhook", "ringing ", "IDLE", "busy"]) assert.equal(checks.readLineState(bytes(state)), null);
});

test("topics: which of the board's a topic is", () => {
  const cases = [
    ["qv590/call", {kind: "call", desk: null}],
    ["qv590/desk/front-desk/status", {kind: "status", desk: "front-desk"}],
    ["qv590/desk/front-desk/box", {kind: "box", desk: "front-desk"}],
    ["qv590/desk/front-desk/line/1", {kind: "line", desk: "front-desk", index: 1}],
    ["qv590/desk/front-desk/line/4", {kind: "line", desk: "front-desk", index: 4}],
    ["qv590/desk/front-desk/line/0", null], ["qv590/desk/front-desk/line/5", null],
    ["qv590/desk/front-desk/line/01", null],
    ["qv590/desk/front-desk/recent/0", {kind: "recent", desk: "front-desk", index: 0}],
    ["qv590/desk/front-desk/recent/49", {kind: "recent", desk: "front-desk", index: 49}],
    ["qv590/desk/front-desk/recent/50", null],
    ["qv590/desk/front-desk/outcome", {kind: "outcome", desk: "front-desk"}],
    ["qv590/desk/wall/done", {kind: "done", desk: "wall"}],
    ["qv590/desk/front-desk/call", {kind: "call", desk: "front-desk"}],
    ["qv590/desk/front-desk/event", null], ["qv590/desk//status", null], ["other/call", null],
    ["qv590x/call", null], [`qv590/desk/${"d".repeat(65)}/status`, null],
  ];
  for (const [topic, expected] of cases) assert.deepEqual(checks.classifyTopic("qv590", topic), expected, topic);
});

test("settings: from the address over board-settings.js, and refused when unusable", () => {
  const read = (query, defaults) => checks.readSettings(new URLSearchParams(query), defaults);
  assert.deepEqual(read("broker=ws://127.0.0.1:8081"),
                   {broker: "ws://127.0.0.1:8081", origin: "ws://127.0.0.1:8081", topic: "qv590", user: "", name: "board"});
  assert.deepEqual(read("topic=office&name=wall", {broker: "wss://mqtt.office.lan:8081", user: "board"}),
                   {broker: "wss://mqtt.office.lan:8081", origin: "wss://mqtt.office.lan:8081", topic: "office",
                    user: "board", name: "wall"});
  assert.equal(read("broker=ws://a:1", {broker: "ws://b:2"}).broker, "ws://a:1");
  for (const query of ["", "broker=http://127.0.0.1:8081", "broker=ws://u:p@host:1", "broker=ws://h:1&topic=a/%2B",
                       "broker=ws://h:1&topic=", "broker=ws://h:1&topic=a/", "broker=ws://h:1&name=a/b",
                       `broker=ws://h:1&name=${"n".repeat(65)}`, "broker=ws://h:1&name=a%0Ab"])
    assert.ok(read(query).error, query);
  assert.ok(!read(`broker=ws://h:1&name=${"n".repeat(64)}`).error);
});

// Whatever arrives, the readers never throw, and whatever they keep holds within every limit. Inputs: random
// bytes, and valid messages with members swapped for random values of every kind (seeded: the same each run).
test("random and mangled messages: no reader throws, and what is kept is within the limits", () => {
  let seed = 590;
  const random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  const pick = (list) => list[Math.floor(random() * list.length)];
  const text = (length) => Array.from({length}, () => String.fromCharCode(pick([
    Math.floor(random() * 0x80), Math.floor(random() * 0x10000), 0x3c, 0x3e, 0x22, 0x5c, 0x202e, 0xd800]))).join("");
  const values = () => pick([null, true, 0, -1, 1, 4, 5, 2.5, 86400, 86401, 1e300, "", "x", "20261215143005",
                             "20261301120000", text(1 + Math.floor(random() * 300)), [], {}, [1], {a: {b: 1}},
                             "1".repeat(127), "1".repeat(128), "n".repeat(257)]);
  const readers = [checks.readCall, checks.readOutcome, checks.readDone, checks.readRecent];
  const bases = [kCall, kOutcome, kDone, kRecent];
  const within = (r) => {
    const printable = (v) => typeof v === "string" && checks.isPrintable(v);
    assert.ok(printable(r.id) && Buffer.byteLength(r.id) <= 200 && r.id.length > 0, "id");
    assert.ok(printable(r.desk) && r.desk.length >= 1 && [...r.desk].length <= 64, "desk");
    if ("line" in r) assert.ok(Number.isInteger(r.line) && r.line >= 1 && r.line <= 4, "line");
    if ("number" in r) assert.match(r.number, /^[0-9A-Za-z +*#\-().]{0,127}$/, "number");
    if ("name" in r) assert.ok(printable(r.name) && Buffer.byteLength(r.name) <= 256, "name");
    if ("time" in r) assert.ok(checks.isTime(r.time), "time");
    if ("talk" in r) assert.ok(Number.isInteger(r.talk) && r.talk >= 0 && r.talk <= 86400, "talk");
    for (const key of ["by", "done_by"]) if (key in r) assert.ok(printable(r[key]) && [...r[key]].length <= 64, key);
  };
  let kept = 0;
  for (let i = 0; i < 20000; ++i) {
    const which = Math.floor(random() * readers.length);
    let payload;
    if (random() < 0.2) {
      payload = Buffer.from(Array.from({length: Math.floor(random() * 64)}, () => Math.floor(random() * 256)));
    } else {
      const message = {...bases[which]};
      for (let changes = 1 + Math.floor(random() * 2); changes > 0; --changes)
        message[pick([...Object.keys(message), "name", "talk", "extra"])] = values();
      payload = json(message);
      if (random() < 0.1) payload = payload.subarray(0, Math.floor(random() * payload.length));
    }
    const result = readers[which](payload);
    if (result) {
      within(result);
      ++kept;
    }
  }
  assert.ok(kept > 1000, `some mangled messages stay valid and are kept (${kept})`);
});
