// The office board's settings when its address carries none (the Start menu opens index.html as it is).
// Anything given in the address (index.html?broker=...&topic=...&user=...&name=...) wins over this file.
//   broker  the office broker's WebSockets address: ws://host:port, or wss://host:port with TLS
//   topic   the desks' topic prefix (Ringbook's [mqtt] topic)
//   user    a user name when the broker asks for one: the page then asks for the password (kept in memory only)
//   name    who marks missed calls done from this board
// An upgrade of QV590 replaces this file: keep a copy of yours.
globalThis.BOARD_SETTINGS = {
  broker: "",
  topic: "qv590",
  user: "",
  name: "board",
};
