// What the office board accepts from the broker. Every message comes from another machine: it is bounded and
// checked here, before any of it reaches the page, and anything that fails a check is ignored whole.
// Plain functions without the page, so that the same file runs in the browser (as the global BoardChecks)
// and under node for the tests of its limits.
(function (exports) {
  "use strict";

  const kMaxPayloadBytes = 4096;
  const kMaxIdBytes = 200;
  const kMaxWhoChars = 64;  // desk, by, done_by
  const kMaxNameBytes = 256;
  const kMaxNumberChars = 127;
  const kMaxTalkSeconds = 86400;
  const kLineCount = 4;
  const kRecentSlots = 50;
  const kLineStates = ["idle", "ringing", "off-hook", "no-line", "disabled"];

  function utf8Bytes(text) {
    let bytes = 0;
    for (const c of text) {
      const code = c.codePointAt(0);
      bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    }
    return bytes;
  }

  // Printable: no control characters (C0, DEL, C1), no line or paragraph separators, no bidirectional
  // controls (they would turn the text around them), no lone surrogate halves.
  function isPrintable(text) {
    for (let i = 0; i < text.length; ++i) {
      const c = text.charCodeAt(i);
      if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c === 0x2028 || c === 0x2029) return false;
      if ((c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c === 0x200e || c === 0x200f ||
          c === 0x061c)
        return false;
      if (c >= 0xd800 && c <= 0xdbff) {
        const next = text.charCodeAt(i + 1);
        if (!(next >= 0xdc00 && next <= 0xdfff)) return false;
        ++i;
      } else if (c >= 0xdc00 && c <= 0xdfff) {
        return false;
      }
    }
    return true;
  }

  function isWho(value) {
    return typeof value === "string" && value.length >= 1 && [...value].length <= kMaxWhoChars && isPrintable(value);
  }
  function isId(value) {
    return typeof value === "string" && value.length >= 1 && utf8Bytes(value) <= kMaxIdBytes && isPrintable(value);
  }
  function isName(value) {
    return typeof value === "string" && utf8Bytes(value) <= kMaxNameBytes && isPrintable(value);
  }
  // A caller's number: 1-127 characters, each a digit, a letter, a blank or one of + * # - ( ) .
  function isNumber(value, emptyAllowed) {
    if (typeof value !== "string") return false;
    if (value === "") return emptyAllowed;
    return value.length <= kMaxNumberChars && /^[0-9A-Za-z +*#\-().]+$/.test(value);
  }
  function isLine(value) { return Number.isInteger(value) && value >= 1 && value <= kLineCount; }
  function isTalk(value) { return Number.isInteger(value) && value >= 0 && value <= kMaxTalkSeconds; }

  // YYYYMMDDhhmmss naming a real date and time (Gregorian calendar).
  function isTime(value) {
    if (typeof value !== "string" || !/^[0-9]{14}$/.test(value)) return false;
    const year = +value.slice(0, 4), month = +value.slice(4, 6), day = +value.slice(6, 8);
    const hour = +value.slice(8, 10), minute = +value.slice(10, 12), second = +value.slice(12, 14);
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
    const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
    const days = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
    return day <= days;
  }

  // The payload as text, or null when it is too long or not UTF-8.
  const decoder = typeof TextDecoder !== "undefined" ? new TextDecoder("utf-8", {fatal: true}) : null;
  function payloadText(bytes) {
    if (typeof bytes === "string") return utf8Bytes(bytes) <= kMaxPayloadBytes ? bytes : null;
    if (!bytes || bytes.length > kMaxPayloadBytes) return null;
    try {
      return decoder.decode(bytes);
    } catch (e) {
      return null;
    }
  }

  // A flat JSON object, or null. Members this board does not know are ignored, whatever they hold.
  function parseObject(bytes) {
    const text = payloadText(bytes);
    if (text === null) return null;
    let value;
    try {
      value = JSON.parse(text);
    } catch (e) {
      return null;
    }
    if (value === null || typeof value !== "object" || Array.isArray(value)) return null;
    return value;
  }

  function has(object, key) { return Object.prototype.hasOwnProperty.call(object, key); }

  // Each reader returns a fresh object holding only checked members, or null.

  // <topic>/call and <topic>/desk/<desk>/call
  function readCall(bytes) {
    const m = parseObject(bytes);
    if (!m || !isId(m.id) || !isWho(m.desk) || !isLine(m.line) || !isNumber(m.number, false) ||
        !isTime(m.calldate))
      return null;
    if (has(m, "name") && !isName(m.name)) return null;
    const call = {id: m.id, desk: m.desk, line: m.line, number: m.number, time: m.calldate};
    if (has(m, "name") && m.name !== "") call.name = m.name;
    return call;
  }

  // <topic>/desk/<desk>/outcome
  function readOutcome(bytes) {
    const m = parseObject(bytes);
    if (!m || !isId(m.id) || !isWho(m.desk) || !isLine(m.line) || !isTime(m.time)) return null;
    if (m.outcome !== "answered" && m.outcome !== "missed" && m.outcome !== "ended") return null;
    if (has(m, "talk") && (m.outcome !== "ended" || !isTalk(m.talk))) return null;
    const outcome = {id: m.id, desk: m.desk, line: m.line, outcome: m.outcome, time: m.time};
    if (has(m, "talk")) outcome.talk = m.talk;
    return outcome;
  }

  // <topic>/desk/<who>/done
  function readDone(bytes) {
    const m = parseObject(bytes);
    if (!m || !isId(m.id) || !isWho(m.desk) || !isWho(m.by)) return null;
    if (has(m, "time") && !isTime(m.time)) return null;
    const done = {id: m.id, desk: m.desk, by: m.by};
    if (has(m, "time")) done.time = m.time;
    return done;
  }

  // <topic>/desk/<desk>/recent/<k>
  function readRecent(bytes) {
    const m = parseObject(bytes);
    if (!m || !isId(m.id) || !isWho(m.desk) || !isLine(m.line) || !isNumber(m.number, true) || !isTime(m.time))
      return null;
    if (m.outcome !== "answered" && m.outcome !== "missed" && m.outcome !== "") return null;
    if (has(m, "name") && !isName(m.name)) return null;
    if (has(m, "talk") && !isTalk(m.talk)) return null;
    if (has(m, "done_by") && !isWho(m.done_by)) return null;
    const recent = {id: m.id, desk: m.desk, line: m.line, number: m.number, time: m.time, outcome: m.outcome};
    if (has(m, "name") && m.name !== "") recent.name = m.name;
    if (has(m, "talk")) recent.talk = m.talk;
    if (has(m, "done_by")) recent.done_by = m.done_by;
    return recent;
  }

  // The retained one-word states: online/offline (status, box) and a line's state.
  function readWord(bytes, words) {
    const text = payloadText(bytes);
    return text !== null && words.includes(text) ? text : null;
  }
  function readOnline(bytes) { return readWord(bytes, ["online", "offline"]); }
  function readLineState(bytes) { return readWord(bytes, kLineStates); }

  // Which of the board's topics a topic is: {kind, desk, index} or null. The prefix is the configured topic.
  function classifyTopic(prefix, topic) {
    if (typeof topic !== "string" || !topic.startsWith(prefix + "/")) return null;
    const levels = topic.slice(prefix.length + 1).split("/");
    if (levels.length === 1 && levels[0] === "call") return {kind: "call", desk: null};
    if (levels[0] !== "desk" || levels.length < 3 || !isWho(levels[1])) return null;
    const desk = levels[1];
    if (levels.length === 3) {
      const kind = levels[2];
      if (["status", "box", "call", "outcome", "done"].includes(kind)) return {kind, desk};
      return null;
    }
    if (levels.length === 4 && /^[0-9]{1,2}$/.test(levels[3])) {
      const index = +levels[3];
      if (levels[2] === "line" && isLine(index) && levels[3] === String(index)) return {kind: "line", desk, index};
      if (levels[2] === "recent" && index < kRecentSlots && levels[3] === String(index))
        return {kind: "recent", desk, index};
    }
    return null;
  }

  // The board's settings, from the page's address (a URLSearchParams) over board-settings.js (an object).
  // Returns {broker, topic, user, name} or {error}.
  function readSettings(query, defaults) {
    const pick = (key, fallback) => {
      if (query && query.has(key)) return query.get(key);
      if (defaults && typeof defaults[key] === "string") return defaults[key];
      return fallback;
    };
    const broker = pick("broker", "");
    const topic = pick("topic", "qv590");
    const user = pick("user", "");
    const name = pick("name", "board");
    let url;
    try {
      url = new URL(broker);
    } catch (e) {
      return {error: broker === "" ? "No broker set: open the page as index.html?broker=ws://host:port" :
                                     "The broker address is not a ws:// or wss:// address"};
    }
    if ((url.protocol !== "ws:" && url.protocol !== "wss:") || url.username || url.password || url.hash)
      return {error: "The broker address is not a ws:// or wss:// address"};
    if (topic === "" || topic.length > 200 || /[+#\u0000]/.test(topic) || topic.startsWith("/") ||
        topic.endsWith("/") || !isPrintable(topic))
      return {error: "The topic cannot be used"};
    if (user !== "" && (user.length > 200 || !isPrintable(user))) return {error: "The user name cannot be used"};
    if (!isWho(name) || /[/+#]/.test(name)) return {error: "The board's name cannot be used"};
    return {broker, origin: url.protocol + "//" + url.host, topic, user, name};
  }

  exports.limits = {kMaxPayloadBytes, kMaxIdBytes, kMaxWhoChars, kMaxNameBytes, kMaxNumberChars, kMaxTalkSeconds,
                    kLineCount, kRecentSlots};
  exports.lineStates = kLineStates;
  exports.isPrintable = isPrintable;
  exports.isTime = isTime;
  exports.readCall = readCall;
  exports.readOutcome = readOutcome;
  exports.readDone = readDone;
  exports.readRecent = readRecent;
  exports.readOnline = readOnline;
  exports.readLineState = readLineState;
  exports.classifyTopic = classifyTopic;
  exports.readSettings = readSettings;
})(typeof module !== "undefined" && module.exports ? module.exports : (globalThis.BoardChecks = {}));
