// The office board: every desk's lines, callers and missed calls, live from the office's MQTT broker.
// Everything shown comes from other machines: it is checked by board-checks.js and reaches the page only as
// text (textContent), never as markup.
(function () {
  "use strict";

  const checks = globalThis.BoardChecks;
  const kMaxDesks = 200;        // more desks than any office has: a flood of made-up desks stops there
  const kMaxCalls = 1000;       // calls remembered, the oldest forgotten first
  const kMaxPendingDone = 500;  // done marks for calls not seen yet
  const kRecentShown = 30;
  const kMissedShown = 12;
  const kCallMatchMs = 15000;   // a call that came this shortly before its line rang belongs to that ring
  const kDoneWaitMs = 10000;    // a "Done" click that the broker has not echoed by then may be clicked again
  const kLineLabels = {"idle": "Idle", "ringing": "Ringing", "off-hook": "Off hook", "no-line": "No line",
                       "disabled": "Disabled"};

  const $ = (id) => document.getElementById(id);
  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function setText(e, text) {
    if (e.textContent !== text) e.textContent = text;
  }

  function clockText(seconds) {
    seconds = Math.max(0, Math.floor(seconds));
    const h = Math.floor(seconds / 3600), m = Math.floor((seconds % 3600) / 60), s = seconds % 60;
    const two = (n) => String(n).padStart(2, "0");
    return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
  }
  function stamp(date) {
    const two = (n) => String(n).padStart(2, "0");
    return String(date.getFullYear()).padStart(4, "0") + two(date.getMonth() + 1) + two(date.getDate()) +
           two(date.getHours()) + two(date.getMinutes()) + two(date.getSeconds());
  }
  const kMonths = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
  function callTimeText(time) {
    const hhmm = time.slice(8, 10) + ":" + time.slice(10, 12);
    if (time.slice(0, 8) === stamp(new Date()).slice(0, 8)) return hhmm;
    return `${+time.slice(6, 8)} ${kMonths[+time.slice(4, 6) - 1]} ${hhmm}`;
  }

  // ---- settings ----
  const settings = checks.readSettings(new URLSearchParams(location.search), globalThis.BOARD_SETTINGS);
  const prefix = settings.topic;

  // ---- the model ----
  const desks = new Map();  // name -> desk
  const calls = new Map();  // id -> call, in the order first seen
  const pendingDone = new Map();  // id -> who, for done marks of calls not seen yet
  let connected = false;
  let seen = 0;  // the order calls were first seen in, newest first among calls of the same second

  function deskNamed(name) {
    let desk = desks.get(name);
    if (desk) return desk;
    if (desks.size >= kMaxDesks) return null;
    desk = {name, status: null, box: null, lines: [], view: null};
    for (let n = 1; n <= checks.limits.kLineCount; ++n) desk.lines.push({n, state: null, since: 0, call: null});
    desks.set(name, desk);
    buildDesk(desk);
    return desk;
  }

  function rememberCall(id) {
    let call = calls.get(id);
    if (call) return call;
    call = {id, desk: "", line: 0, number: "", name: "", time: "", outcome: "", talk: null, doneBy: "", marking: 0,
            seen: ++seen};
    calls.set(id, call);
    if (pendingDone.has(id)) {
      call.doneBy = pendingDone.get(id);
      pendingDone.delete(id);
    }
    while (calls.size > kMaxCalls) {
      // Forget the oldest by call time, so a flood of old slots cannot push out today's calls.
      let oldest = null;
      for (const c of calls.values()) if (!oldest || c.time < oldest.time) oldest = c;
      calls.delete(oldest.id);
    }
    return call;
  }

  // The newest call of one desk's line that has no outcome yet: the one still ringing or being answered.
  function callInProgress(desk, n) {
    let newest = null;
    for (const c of calls.values())
      if (c.desk === desk.name && c.line === n && c.outcome === "" && (!newest || c.time > newest.time)) newest = c;
    return newest;
  }

  function onStatus(desk, word) {
    desk.status = word;
    renderDesk(desk);
  }
  function onBox(desk, word) {
    desk.box = word;
    renderDesk(desk);
  }
  function onLine(desk, n, state) {
    const line = desk.lines[n - 1];
    const now = Date.now();
    if (state !== line.state) {
      const before = line.state;
      line.state = state;
      line.since = now;
      const recent = line.call && now - line.call.at <= kCallMatchMs;
      if (state === "ringing" && before !== "ringing" && before !== "off-hook" && !recent) line.call = null;
      if (state === "off-hook" && before !== "ringing" && !recent) line.call = null;
      if (state === "idle" || state === "no-line" || state === "disabled") line.call = null;
      if ((state === "ringing" || state === "off-hook") && !line.call) {
        const c = callInProgress(desk, n);
        if (c) line.call = {id: c.id, number: c.number, name: c.name, at: now};
      }
      if (line.call || before === "ringing" || before === "off-hook") scheduleLists();
    }
    renderTile(desk, line);
  }

  function mergeCall(fields) {
    const call = rememberCall(fields.id);
    call.desk = fields.desk;
    call.line = fields.line;
    call.number = fields.number;
    if (fields.name) call.name = fields.name;
    if (!call.time) call.time = fields.time;
    return call;
  }
  function onCall(fields) {
    const desk = deskNamed(fields.desk);
    if (!desk) return;
    const known = calls.has(fields.id);
    const call = mergeCall(fields);
    if (known) return;  // the same call on <topic>/call and on the desk's own topic
    const line = desk.lines[call.line - 1];
    line.call = {id: call.id, number: call.number, name: call.name, at: Date.now()};
    renderTile(desk, line);
    scheduleLists();
  }
  function onRecent(fields) {
    const desk = deskNamed(fields.desk);
    if (!desk) return;
    const call = mergeCall(fields);
    call.time = fields.time;
    call.outcome = fields.outcome;
    if (fields.talk !== undefined) call.talk = fields.talk;
    if (fields.done_by) call.doneBy = fields.done_by;  // the desk's own history has the last word
    const line = desk.lines[call.line - 1];
    if ((line.state === "ringing" || line.state === "off-hook") && !line.call && callInProgress(desk, call.line) === call) {
      line.call = {id: call.id, number: call.number, name: call.name, at: Date.now()};
      renderTile(desk, line);
    }
    scheduleLists();
  }
  function onOutcome(fields) {
    if (!deskNamed(fields.desk)) return;
    const call = rememberCall(fields.id);
    if (!call.desk) {
      call.desk = fields.desk;
      call.line = fields.line;
      call.time = fields.time;
    }
    if (fields.outcome === "missed") call.outcome = "missed";
    else if (call.outcome !== "missed") call.outcome = "answered";
    if (fields.talk !== undefined) call.talk = fields.talk;
    scheduleLists();
  }
  function onDone(fields) {
    const call = calls.get(fields.id);
    if (!call) {
      if (!pendingDone.has(fields.id)) {
        if (pendingDone.size >= kMaxPendingDone) pendingDone.delete(pendingDone.keys().next().value);
        pendingDone.set(fields.id, fields.by);
      }
      return;
    }
    if (call.desk && call.desk !== fields.desk) return;
    if (!call.doneBy) call.doneBy = fields.by;  // the first done mark wins
    scheduleLists();
  }

  function onMessage(topic, payload) {
    const where = checks.classifyTopic(prefix, topic);
    if (!where) return;
    if (payload.length === 0) return;  // a retained message being cleared
    switch (where.kind) {
      case "status":
      case "box": {
        const word = checks.readOnline(payload);
        const desk = word && deskNamed(where.desk);
        if (desk) (where.kind === "status" ? onStatus : onBox)(desk, word);
        return;
      }
      case "line": {
        const state = checks.readLineState(payload);
        const desk = state && deskNamed(where.desk);
        if (desk) onLine(desk, where.index, state);
        return;
      }
      case "call": {
        const call = checks.readCall(payload);
        if (call && (where.desk === null || where.desk === call.desk)) onCall(call);
        return;
      }
      case "recent": {
        const recent = checks.readRecent(payload);
        if (recent && recent.desk === where.desk) onRecent(recent);
        return;
      }
      case "outcome": {
        const outcome = checks.readOutcome(payload);
        if (outcome && outcome.desk === where.desk) onOutcome(outcome);
        return;
      }
      case "done": {
        const done = checks.readDone(payload);
        if (done && done.by === where.desk) onDone(done);
        return;
      }
    }
  }

  // ---- the view ----
  function buildDesk(desk) {
    const card = element("article", "desk");
    card.dataset.desk = desk.name;
    const head = element("header", "desk-head");
    const name = element("h3", "desk-name", desk.name);
    name.title = desk.name;
    const status = element("span", "badge desk-status", "Not reported");
    const box = element("span", "badge box-status", "Box not reported");
    head.append(name, status, box);
    const tiles = element("div", "tiles");
    const tileViews = desk.lines.map((line) => {
      const tile = element("div", "tile state-unknown");
      tile.dataset.line = String(line.n);
      const parts = {
        tile,
        label: element("div", "tile-line", "Line " + line.n),
        state: element("div", "tile-state", "Not reported"),
        number: element("div", "tile-number", ""),
        name: element("div", "tile-name", ""),
        timer: element("div", "tile-timer", ""),
      };
      tile.append(parts.label, parts.state, parts.number, parts.name, parts.timer);
      tiles.append(tile);
      return parts;
    });
    card.append(head, tiles);
    desk.view = {card, status, box, tiles: tileViews};
    // Desks in the order of their names.
    const grid = $("desks");
    const after = [...desks.values()].filter((d) => d !== desk && d.view && d.name > desk.name)
                      .sort((a, b) => (a.name < b.name ? -1 : 1))[0];
    grid.insertBefore(card, after ? after.view.card : null);
    $("no-desks").hidden = true;
    renderDesk(desk);
  }

  function renderDesk(desk) {
    const v = desk.view;
    const online = desk.status === "online";
    setText(v.status, desk.status === null ? "Not reported" : online ? "Online" : "Offline");
    v.status.className = "badge desk-status " + (desk.status === null ? "unknown" : online ? "good" : "bad");
    setText(v.box, desk.box === null ? "Box not reported" : desk.box === "online" ? "Box plugged in" : "Box unplugged");
    v.box.className = "badge box-status " + (desk.box === null ? "unknown" : desk.box === "online" ? "good" : "bad");
    v.card.classList.toggle("offline", desk.status === "offline");
    for (const line of desk.lines) renderTile(desk, line);
  }

  function renderTile(desk, line) {
    const v = desk.view.tiles[line.n - 1];
    const state = line.state || "unknown";
    const className = "tile state-" + state;
    if (v.tile.className !== className) v.tile.className = className;
    v.tile.dataset.state = state;
    setText(v.state, line.state ? kLineLabels[line.state] : "Not reported");
    const showCall = (state === "ringing" || state === "off-hook") && line.call;
    setText(v.number, showCall ? line.call.number || "Unknown caller" : "");
    setText(v.name, showCall ? line.call.name : "");
    renderTimer(line, v);
  }
  function renderTimer(line, v) {
    const timed = line.state === "ringing" || line.state === "off-hook";
    setText(v.timer, timed ? clockText((Date.now() - line.since) / 1000) : "");
  }

  function outcomeText(call) {
    if (call.outcome === "missed") return call.doneBy ? "Missed, done by " + call.doneBy : "Missed";
    if (call.outcome === "answered") return call.talk !== null ? "Answered, " + clockText(call.talk) : "Answered";
    // No outcome yet: what its line shows now, if it is still on it (a desk without a call history publishes
    // no outcomes at all, so nothing is claimed about a call that has left its line).
    const desk = desks.get(call.desk);
    const line = desk && desk.lines[call.line - 1];
    if (line && line.call && line.call.id === call.id) {
      if (line.state === "ringing") return "Ringing";
      if (line.state === "off-hook") return "Talking";
    }
    return "";
  }

  function callRow(call, withButton) {
    const row = element("li", "call outcome-" + (call.outcome || "open") + (call.doneBy ? " done" : ""));
    row.dataset.id = call.id;
    row.append(element("span", "call-time", call.time ? callTimeText(call.time) : ""),
               element("span", "call-where", call.desk + " \u00b7 Line " + call.line),
               element("span", "call-number", call.number || "Unknown caller"),
               element("span", "call-name", call.name));
    if (withButton) {
      const button = element("button", "done-button", call.marking ? "Marking\u2026" : "Done");
      button.type = "button";
      button.disabled = !connected || call.marking > Date.now() - kDoneWaitMs;
      button.addEventListener("click", () => markDone(call));
      row.append(button);
    } else {
      row.append(element("span", "call-outcome", outcomeText(call)));
    }
    return row;
  }

  const byNewest = (a, b) => (a.time < b.time ? 1 : a.time > b.time ? -1 : b.seen - a.seen);
  let listsPending = false;
  function scheduleLists() {
    if (listsPending) return;
    listsPending = true;
    setTimeout(renderLists, 0);
  }
  function renderLists() {
    listsPending = false;
    const known = [...calls.values()].filter((c) => c.desk && c.time).sort(byNewest);
    const missed = known.filter((c) => c.outcome === "missed" && !c.doneBy);
    const missedList = $("missed-list");
    missedList.replaceChildren(...missed.slice(0, kMissedShown).map((c) => callRow(c, true)));
    if (missed.length > kMissedShown)
      missedList.append(element("li", "more", `and ${missed.length - kMissedShown} more`));
    $("missed").hidden = missed.length === 0;
    $("recent-list").replaceChildren(...known.slice(0, kRecentShown).map((c) => callRow(c, false)));
    $("no-recent").hidden = known.length > 0;
  }

  function tick() {
    for (const desk of desks.values())
      for (const line of desk.lines) renderTimer(line, desk.view.tiles[line.n - 1]);
    const now = new Date();
    setText($("clock"), String(now.getHours()).padStart(2, "0") + ":" + String(now.getMinutes()).padStart(2, "0"));
  }

  function showConnection(text, kind) {
    const e = $("connection");
    setText(e, text);
    e.className = "connection " + kind;
    document.body.classList.toggle("disconnected", kind !== "connected");
  }

  // ---- the broker ----
  let client = null;
  let password = "";  // only here, in memory, for the reconnections

  function markDone(call) {
    if (!client || !connected || call.doneBy) return;
    call.marking = Date.now();
    const mark = {id: call.id, desk: call.desk, by: settings.name, time: stamp(new Date())};
    client.publish(`${prefix}/desk/${settings.name}/done`, JSON.stringify(mark), {qos: 1, retain: false});
    scheduleLists();
    setTimeout(scheduleLists, kDoneWaitMs + 100);
  }

  // Narrows the page's policy to the one configured broker (see index.html).
  function allowOnlyBroker() {
    if (!/^wss?:\/\/[A-Za-z0-9.-]+(:[0-9]+)?$/.test(settings.origin)) return;  // a host a policy cannot name
    const policy = document.createElement("meta");
    policy.httpEquiv = "Content-Security-Policy";
    policy.content = "connect-src " + settings.origin;
    document.head.append(policy);
  }

  function connect() {
    const randomHex = [...crypto.getRandomValues(new Uint8Array(4))].map((b) => b.toString(16).padStart(2, "0"));
    const options = {
      protocolVersion: 4,
      clientId: "board-" + settings.name.replace(/[^A-Za-z0-9_-]/g, "_").slice(0, 40) + "-" + randomHex.join(""),
      clean: true,
      keepalive: 30,
      reconnectPeriod: 1000,
      connectTimeout: 10000,
      resubscribe: false,  // subscribed anew at every connection, below
    };
    if (settings.user) {
      options.username = settings.user;
      options.password = password;
    }
    showConnection("Connecting", "connecting");
    client = mqtt.connect(settings.broker, options);
    client.on("connect", () => {
      connected = true;
      showConnection("Connected", "connected");
      const filters = [`${prefix}/call`, `${prefix}/desk/+/status`, `${prefix}/desk/+/box`, `${prefix}/desk/+/line/+`,
                       `${prefix}/desk/+/call`, `${prefix}/desk/+/outcome`, `${prefix}/desk/+/done`,
                       `${prefix}/desk/+/recent/+`];
      client.subscribe(filters, {qos: 1});
      scheduleLists();
    });
    client.on("message", (topic, payload) => {
      try {
        onMessage(topic, payload);
      } catch (e) {
        // A message this board cannot handle is dropped; the board goes on.
      }
    });
    const lost = () => {
      if (!client) return;
      connected = false;
      showConnection("Disconnected, retrying", "disconnected");
      scheduleLists();
    };
    client.on("close", lost);
    client.on("offline", lost);
    client.on("error", (error) => {
      if (error && (error.code === 4 || error.code === 5)) {
        client.end(true);
        client = null;
        connected = false;
        showConnection("The broker refused the user name or password", "disconnected");
        askPassword("The broker refused the password");
      }
    });
  }

  function askPassword(problem) {
    const form = $("login");
    setText($("login-label"), "Password for " + settings.user);
    setText($("login-error"), problem || "");
    form.hidden = false;
    $("password").focus();
  }

  function start() {
    tick();
    setInterval(tick, 1000);
    if (settings.error) {
      const e = $("settings-error");
      setText(e, settings.error);
      e.hidden = false;
      showConnection("Not connected", "disconnected");
      return;
    }
    setText($("board-name"), settings.name);
    allowOnlyBroker();
    $("login").addEventListener("submit", (event) => {
      event.preventDefault();
      password = $("password").value;
      $("password").value = "";
      $("login").hidden = true;
      connect();
    });
    if (settings.user) askPassword("");
    else connect();
  }

  start();
})();
