// The office board in Debian's Chromium (headless, driven by puppeteer-core) against a real mosquitto, through
// board/relay.js, with desks played by a publisher that sends exactly what desks send. Every page fails its
// test on any dialog, page error or console error it shows (tests that stop the broker allow the browser's own
// report of a refused WebSocket).
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");

const h = require("./harness.js");

let broker, relay, publisher, browser;
let topicCount = 0;
const freshTopic = () => `t${++topicCount}-${process.pid}`;  // each test's own prefix on the shared broker

test.before(async () => {
  broker = await h.startBroker();
  relay = await h.startRelay(broker.port);
  publisher = await h.connectClient(broker.port, "desks");
  browser = await h.launchBrowser();
});
test.after(() => h.cleanupAll());

async function idleDesk(name, topic) {
  const desk = new h.Desk(publisher, name, topic);
  await desk.online();
  await desk.box();
  for (let n = 1; n <= 4; ++n) await desk.line(n, "idle");
  return desk;
}

function noProblems(board) { assert.deepEqual(board.problems, [], "the page showed no dialog and no error"); }
const seconds = (timer) => {
  const parts = timer.split(":").map(Number);
  return parts.reduce((total, part) => total * 60 + part, 0);
};

test("a ringing line shows its number and name, then off hook with a running talk timer, then idle", async () => {
  const topic = freshTopic();
  const desk = await idleDesk("front-desk", topic);
  const board = await h.openBoard(browser, {broker: relay.url, topic});
  await board.waitConnected();
  await board.waitFor("four idle tiles", async () => (await board.tile("front-desk", 4))?.state === "idle");

  await desk.line(2, "ringing");
  await desk.call(2, "+15551234567", "Ann Example");
  const ringing = await board.waitFor("line 2 ringing with the caller", async () => {
    const tile = await board.tile("front-desk", 2);
    return tile.state === "ringing" && tile.number === "+15551234567" && tile.name === "Ann Example" && tile;
  });
  assert.equal(ringing.label, "Ringing");
  const recentSays = (text) => board.waitFor(`the recent call to say "${text}"`,
                                             async () => (await board.recent())[0]?.outcome === text);
  await recentSays("Ringing");
  for (const n of [1, 3, 4]) assert.equal((await board.tile("front-desk", n)).state, "idle", `line ${n} stays idle`);
  await board.waitFor("the ring's timer to pass 2 s", async () => seconds((await board.tile("front-desk", 2)).timer) >= 2);

  await desk.line(2, "off-hook");
  const answered = await board.waitFor("line 2 off hook", async () => {
    const tile = await board.tile("front-desk", 2);
    return tile.state === "off-hook" && tile;
  });
  assert.equal(answered.label, "Off hook");
  assert.equal(answered.number, "+15551234567", "the caller stays shown while talking");
  assert.ok(seconds(answered.timer) <= 1, `the talk timer starts again at the answer (${answered.timer})`);
  await board.waitFor("the talk timer to run", async () => seconds((await board.tile("front-desk", 2)).timer) >= 2);
  await recentSays("Talking");

  await desk.line(2, "idle");
  const idle = await board.waitFor("line 2 idle", async () => {
    const tile = await board.tile("front-desk", 2);
    return tile.state === "idle" && tile;
  });
  assert.deepEqual([idle.label, idle.number, idle.name, idle.timer], ["Idle", "", "", ""]);
  await recentSays("");  // no outcome was published: nothing is claimed

  // The same line rings again with an unknown name: nothing of the last caller is left on the tile.
  await desk.line(2, "ringing");
  await desk.call(2, "0207 946 0018");
  const again = await board.waitFor("the second call", async () => {
    const tile = await board.tile("front-desk", 2);
    return tile.number === "0207 946 0018" && tile;
  });
  assert.equal(again.name, "");
  noProblems(board);
  await board.close();
});

test("every line state and the desk's status and box are shown as published", async () => {
  const topic = freshTopic();
  const desk = await idleDesk("back-office", topic);
  const board = await h.openBoard(browser, {broker: relay.url, topic});
  await board.waitConnected();
  const states = [["ringing", "Ringing"], ["off-hook", "Off hook"], ["no-line", "No line"], ["disabled", "Disabled"]];
  for (const [i, [state]] of states.entries()) await desk.line(i + 1, state);
  await board.waitFor("the four states", async () => (await board.tile("back-office", 4))?.state === "disabled");
  for (const [i, [state, label]] of states.entries())
    assert.deepEqual(await board.tile("back-office", i + 1).then((t) => [t.state, t.label]), [state, label]);
  await board.waitFor("online, box plugged in", async () => {
    const [shown] = await board.desks();
    return shown.status === "Online" && shown.box === "Box plugged in";
  });
  await desk.box("offline");
  await desk.online("offline");
  await board.waitFor("offline, box unplugged", async () => {
    const [shown] = await board.desks();
    return shown.status === "Offline" && shown.box === "Box unplugged";
  });
  noProblems(board);
  await board.close();
});

test("a missed call shows at the top; Done publishes the done mark and every board shows it done", async () => {
  const topic = freshTopic();
  const desk = await idleDesk("front-desk", topic);
  const watcher = await h.connectClient(broker.port, "watcher-" + topic);
  await watcher.subscribe(`${topic}/desk/+/done`);
  const wall = await h.openBoard(browser, {broker: relay.url, topic, name: "wall"});
  const second = await h.openBoard(browser, {broker: relay.url, topic, name: "manager"});
  await wall.waitConnected();
  await second.waitConnected();

  const answered = await desk.call(1, "+15550000001", "Answered Caller");
  await desk.outcome(answered, "ended", 75);
  await desk.line(3, "ringing");
  const missed = await desk.call(3, "+15550000003", "Missed Caller");
  await desk.line(3, "idle");
  await desk.outcome(missed, "missed");

  for (const board of [wall, second]) {
    const rows = await board.waitFor("the missed call at the top", async () => {
      const rows = await board.missed();
      return rows.length === 1 && rows;
    });
    assert.deepEqual([rows[0].id, rows[0].number, rows[0].name, rows[0].where, rows[0].button],
                     [missed.id, "+15550000003", "Missed Caller", "front-desk \u00b7 Line 3", "Done"]);
    const recent = await board.recent();
    assert.deepEqual(recent.map((r) => [r.id, r.outcome]),
                     [[missed.id, "Missed"], [answered.id, "Answered, 1:15"]], "recent calls, newest first");
  }

  await wall.waitFor("the Done button to be usable", async () => (await wall.missed())[0].buttonEnabled);
  await wall.clickDone(missed.id);
  const mark = await h.waitFor("the done mark at the broker", () => watcher.received.find((m) => m.topic.endsWith("/done")));
  assert.equal(mark.topic, `${topic}/desk/wall/done`);
  assert.equal(mark.retain, false);
  const body = JSON.parse(mark.payload);
  assert.deepEqual(Object.keys(body).sort(), ["by", "desk", "id", "time"]);
  assert.deepEqual([body.id, body.desk, body.by], [missed.id, "front-desk", "wall"]);
  assert.match(body.time, /^[0-9]{14}$/);
  assert.ok(Math.abs(Date.now() - new Date(body.time.replace(/^(....)(..)(..)(..)(..)(..)$/, "$1-$2-$3T$4:$5:$6")))
            < 60000, `the mark's time is now, local time (${body.time})`);

  for (const board of [wall, second]) {
    await board.waitFor("the missed call done", async () => (await board.missed()).length === 0);
    const row = (await board.recent()).find((r) => r.id === missed.id);
    assert.equal(row.outcome, "Missed, done by wall");
  }
  // A later mark by someone else does not take it over: the first mark wins.
  await publisher.publish(`${topic}/desk/manager/done`, {id: missed.id, desk: "front-desk", by: "manager",
                                                         time: h.stamp(new Date())});
  await h.sleep(300);
  assert.equal((await second.recent()).find((r) => r.id === missed.id).outcome, "Missed, done by wall");
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(watcher.received.filter((m) => m.topic === `${topic}/desk/wall/done`).length, 1, "one mark sent");

  // The desk's history honours the mark and republishes the call's slot: a board opened now shows it done.
  await desk.markDoneInHistory(missed, "wall");
  const late = await h.openBoard(browser, {broker: relay.url, topic});
  await late.waitFor("the late board's recent calls", async () => (await late.recent()).length === 2);
  assert.deepEqual((await late.missed()).length, 0);
  assert.equal((await late.recent())[0].outcome, "Missed, done by wall");
  for (const board of [wall, second, late]) {
    noProblems(board);
    await board.close();
  }
});

test("a board opened after the calls shows the recent calls and the line states at once", async () => {
  const topic = freshTopic();
  const a = await idleDesk("front-desk", topic);
  const b = await idleDesk("warehouse", topic);
  const calls = [];
  const base = new Date(Date.now() - 3600 * 1000);
  const at = (minutes) => h.stamp(new Date(base.getTime() + minutes * 60000));
  calls.push(await a.call(1, "+15550000011", "First", at(1)));
  await a.outcome(calls[0], "ended", 30);
  calls.push(await b.call(2, "+15550000022", undefined, at(2)));
  await b.outcome(calls[1], "missed");
  calls.push(await a.call(4, "+15550000044", "Third", at(3)));
  await a.outcome(calls[2], "missed");
  await a.markDoneInHistory(calls[2], "reception");
  calls.push(await b.call(3, "+15550000033", "Talking Now", at(4)));
  await b.line(3, "off-hook");
  await a.line(2, "no-line");
  await b.line(4, "disabled");
  await b.box("offline");

  const board = await h.openBoard(browser, {broker: relay.url, topic});
  await board.waitConnected();
  const recent = await board.waitFor("the retained recent calls", async () => {
    const rows = await board.recent();
    return rows.length === 4 && rows;
  }, 5000);
  assert.deepEqual(recent.map((r) => [r.number, r.outcome]), [
    ["+15550000033", "Talking"], ["+15550000044", "Missed, done by reception"], ["+15550000022", "Missed"],
    ["+15550000011", "Answered, 0:30"]]);
  assert.deepEqual((await board.missed()).map((r) => r.id), [calls[1].id], "only the missed call not done");
  const talking = await board.tile("warehouse", 3);
  assert.deepEqual([talking.state, talking.number, talking.name], ["off-hook", "+15550000033", "Talking Now"],
                   "the call in progress from the desk's recent calls");
  assert.equal((await board.tile("front-desk", 2)).state, "no-line");
  assert.equal((await board.tile("warehouse", 4)).state, "disabled");
  assert.equal((await board.tile("front-desk", 1)).state, "idle");
  assert.deepEqual(await board.desks(), [{name: "front-desk", status: "Online", box: "Box plugged in"},
                                         {name: "warehouse", status: "Online", box: "Box unplugged"}]);
  noProblems(board);
  await board.close();
});

test("the broker stopped and started: Disconnected, retrying, then the current state", async () => {
  const own = await h.startBroker();
  let ownRelay = await h.startRelay(own.port);
  const desks = await h.connectClient(own.port, "restart-desks");
  const desk = new h.Desk(desks, "front-desk", "qv590");
  await desk.online();
  await desk.box();
  for (let n = 1; n <= 4; ++n) await desk.line(n, "idle");
  const refused = (text) => /WebSocket connection to .* failed/.test(text);
  const board = await h.openBoard(browser, {broker: ownRelay.url}, {allowConsole: refused});
  await board.waitConnected();
  await board.waitFor("idle lines", async () => (await board.tile("front-desk", 1))?.state === "idle");

  await own.stop();
  await board.waitFor("the board to say it is disconnected", async () => (await board.connection()) === "Disconnected, retrying");
  // While the board cannot reach it, the broker comes back and the desk changes its state; the board is kept
  // away until then (its relay is down too), so it can only learn the new state from the retained messages.
  await ownRelay.stop();
  await own.start();
  await h.waitFor("the desk back on the broker", () => desks.client.connected);
  await desk.line(1, "ringing");
  await desk.call(1, "+15559990001", "After The Restart");
  await desk.line(4, "no-line");
  await h.sleep(1500);
  assert.equal(await board.connection(), "Disconnected, retrying", "still away while the relay is down");
  ownRelay = await h.startRelay(own.port, ownRelay.port);
  await board.waitConnected();
  await board.waitFor("the current state", async () => {
    const [one, four] = [await board.tile("front-desk", 1), await board.tile("front-desk", 4)];
    return one.state === "ringing" && one.number === "+15559990001" && four.state === "no-line";
  });
  // And live again: the subscriptions stand anew.
  await desk.line(1, "idle");
  await board.waitFor("a live change after the return", async () => (await board.tile("front-desk", 1)).state === "idle");
  noProblems(board);
  await board.close();
});

test("markup in a name, a desk's name or a done mark shows as text and runs nothing", async () => {
  const topic = freshTopic();
  const markup = "<img src=x onerror=alert(1)>";
  const desk = await idleDesk(markup, topic);
  const board = await h.openBoard(browser, {broker: relay.url, topic, name: "wall"});
  await board.waitConnected();
  await desk.line(2, "ringing");
  const call = await desk.call(2, "+15551230000", markup);
  // A number holding markup is not a number: the whole call is ignored.
  await publisher.publish(`${topic}/call`, {id: `${markup}-20261215143005-3-9`, desk: markup, line: 3,
                                            number: markup, calldate: "20261215143005", name: "Never Shown"});
  const tile = await board.waitFor("the ringing tile", async () => {
    const tile = await board.tile(markup, 2);
    return tile && tile.name === markup && tile;
  });
  assert.equal(tile.number, "+15551230000");
  assert.deepEqual((await board.desks()).map((d) => d.name), [markup]);
  await desk.line(2, "idle");
  await desk.outcome(call, "missed");
  await publisher.publish(`${topic}/desk/${markup}/done`, {id: call.id, desk: markup, by: markup});
  await board.waitFor("the call done by the marked-up name", async () =>
    (await board.recent())[0]?.outcome === "Missed, done by " + markup);
  assert.equal((await board.recent()).length, 1, "the call with markup for a number was ignored");
  assert.equal(await board.page.$eval("body", (b) => b.textContent.includes("Never Shown")), false);
  await h.sleep(500);
  assert.deepEqual(await board.foreignMarkup(), [], "no element was made from the text");
  noProblems(board);
  await board.close();
});

test("the page's policy lets it reach the configured broker only", async () => {
  const topic = freshTopic();
  const elsewhere = await h.freePort();
  const violations = [];
  const board = await h.openBoard(browser, {broker: relay.url, topic}, {
    allowConsole: (text) => text.includes("Content Security Policy") && violations.push(text),
  });
  await board.waitConnected();
  const blocked = await board.page.evaluate((port) => new Promise((resolve) => {
    document.addEventListener("securitypolicyviolation", (e) => resolve(e.blockedURI + " " + e.violatedDirective),
                              {once: true});
    try {
      new WebSocket(`ws://127.0.0.1:${port}/`);
    } catch (e) {
      resolve("thrown " + e.message);
    }
    setTimeout(() => resolve(null), 3000);
  }), elsewhere);
  assert.ok(blocked && blocked.includes(`127.0.0.1:${elsewhere}`), `a WebSocket elsewhere is refused (${blocked})`);
  const policies = await board.page.$$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.map((e) => e.content));
  assert.equal(policies.length, 2);
  assert.equal(policies[1], "connect-src " + relay.url);
  assert.match(policies[0], /script-src 'self';/);
  assert.doesNotMatch(policies[0], /unsafe-inline|unsafe-eval/);
  noProblems(board);
  await board.close();
});

test("messages too long, not parsing or out of range are ignored; the edge values are kept", async () => {
  const topic = freshTopic();
  const desk = await idleDesk("front-desk", topic);
  const board = await h.openBoard(browser, {broker: relay.url, topic});
  await board.waitConnected();
  const base = `${topic}/desk/front-desk`;
  const message = (calldate, extra) => ({id: `front-desk-${calldate}-1-0`, desk: "front-desk", line: 1,
                                         number: "+15550001111", calldate, ...extra});
  const pad = (object, size) => {
    const bare = JSON.stringify({...object, pad: ""});
    return JSON.stringify({...object, pad: "x".repeat(size - Buffer.byteLength(bare))});
  };
  // Refused: each would show a call in the recent calls or change a tile.
  await publisher.publish(`${topic}/call`, pad(message("20261215100001"), 4097));
  await publisher.publish(`${topic}/call`, "{\"id\":\"x\",");
  await publisher.publish(`${topic}/call`, JSON.stringify(message("20261215100002", {line: 5})));
  await publisher.publish(`${topic}/call`, JSON.stringify(message("20261215100003", {number: "1".repeat(128)})));
  await publisher.publish(`${topic}/call`, JSON.stringify(message("20261232100004")));
  await publisher.publish(`${topic}/call`, JSON.stringify(message("20261215100005", {name: "n".repeat(257)})));
  await publisher.publish(`${base}/call`, JSON.stringify({...message("20261215100007"), desk: "someone-else"}));
  await publisher.publish(`${base}/line/5`, "ringing", {retain: true});
  await publisher.publish(`${base}/line/1`, "ringing!", {retain: true});
  await publisher.publish(`${base}/status`, "gone", {retain: true});
  // Kept: the last values inside every limit.
  const edge = message("20261215100009", {number: "1".repeat(127), name: "n".repeat(256)});
  await publisher.publish(`${topic}/call`, pad(edge, 4096));
  const rows = await board.waitFor("the call at the edges", async () => {
    const rows = await board.recent();
    return rows.length > 0 && rows;
  });
  await h.sleep(500);
  assert.deepEqual((await board.recent()).map((r) => r.id), [edge.id], "only the call within the limits");
  assert.equal(rows[0].number, "1".repeat(127));
  assert.equal(rows[0].name, "n".repeat(256));
  assert.deepEqual((await board.desks()).map((d) => [d.name, d.status]), [["front-desk", "Online"]]);
  assert.equal((await board.tile("front-desk", 1)).state, "idle");
  noProblems(board);
  await board.close();
});

test("with a user name the page asks for the password, asks again when refused, and keeps it only in memory",
     async () => {
  const credentials = {user: "board-user", password: "s3cret pass"};
  const guarded = await h.startBroker(credentials);
  const guardedRelay = await h.startRelay(guarded.port);
  const desks = await h.connectClient(guarded.port, "guarded-desks", credentials);
  const desk = new h.Desk(desks, "front-desk");
  await desk.online();
  await desk.line(1, "ringing");
  const board = await h.openBoard(browser, {broker: guardedRelay.url, user: "board-user"});
  const form = () => board.page.$eval("#login", (f) => ({hidden: f.hidden, label: f.querySelector("label").textContent,
                                                          problem: f.querySelector(".login-error").textContent}));
  assert.deepEqual(await form(), {hidden: false, label: "Password for board-user", problem: ""});
  assert.equal(await board.connection(), "Connecting");

  await board.page.type("#password", "wrong");
  await board.page.click("#login button");
  await board.waitFor("the refusal", async () => (await form()).problem === "The broker refused the password");
  assert.equal((await form()).hidden, false, "asked again");
  assert.equal(await board.connection(), "The broker refused the user name or password");
  assert.equal(await board.tile("front-desk", 1), null, "nothing shown without the broker's leave");

  await board.page.type("#password", credentials.password);
  await board.page.click("#login button");
  await board.waitConnected();
  await board.waitFor("the desk's ringing line", async () => (await board.tile("front-desk", 1))?.state === "ringing");
  assert.equal((await form()).hidden, true);
  assert.equal(await board.page.$eval("#password", (e) => e.value), "", "the field is emptied");
  const stored = await board.page.evaluate(() => [localStorage.length, sessionStorage.length, document.cookie,
                                                  document.body.textContent.includes("s3cret")]);
  assert.deepEqual(stored, [0, 0, "", false]);
  noProblems(board);
  await board.close();
});

test("four desks on the board, as the README shows them", async () => {
  const topic = freshTopic();
  await require("./demo.js").playDemo(publisher, topic);
  const board = await h.openBoard(browser, {broker: relay.url, topic, name: "wall"});
  await board.waitConnected();
  await board.waitFor("four desks with their calls", async () => (await board.desks()).length === 4 &&
                                                                  (await board.recent()).length >= 8);
  await h.sleep(2500);  // the timers run a little
  const out = process.env.QV590_BOARD_SHOT || path.join(h.root, "build", "board", "board.png");
  fs.mkdirSync(path.dirname(out), {recursive: true});
  await board.screenshot(out);
  assert.ok(fs.statSync(out).size > 20000, `a screenshot in ${out}`);
  noProblems(board);
  await board.close();
});
