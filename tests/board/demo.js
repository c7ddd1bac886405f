// Four desks of an office in the middle of a morning, published as desks publish them: for the board's
// screenshot (README) and its test.
"use strict";

const h = require("./harness.js");

async function playDemo(publisher, topic = "qv590") {
  const now = Date.now();
  const at = (minutesAgo) => h.stamp(new Date(now - minutesAgo * 60000));
  const reception = new h.Desk(publisher, "reception", topic);
  const sales = new h.Desk(publisher, "sales", topic);
  const support = new h.Desk(publisher, "support", topic);
  const warehouse = new h.Desk(publisher, "warehouse", topic);
  for (const desk of [reception, sales, support, warehouse]) {
    await desk.online();
    await desk.box();
    for (let n = 1; n <= 4; ++n) await desk.line(n, "idle");
  }
  await warehouse.box("offline");
  for (let n = 1; n <= 4; ++n) await warehouse.line(n, "disabled");
  await sales.line(4, "no-line");

  const done = async (desk, call, outcome, talk) => desk.outcome(call, outcome, talk);
  let c = await reception.call(1, "+44 20 7946 0018", "Harper & Sons Ltd", at(52));
  await done(reception, c, "ended", 312);
  c = await sales.call(2, "+44 161 496 0753", "Northwind Traders", at(41));
  await done(sales, c, "ended", 95);
  c = await support.call(1, "+44 113 496 0901", undefined, at(33));
  await done(support, c, "missed");
  await support.markDoneInHistory(c, "reception");
  c = await reception.call(3, "+44 7700 900461", "Dr. Amelia Price", at(24));
  await done(reception, c, "missed");
  c = await sales.call(1, "+44 117 496 0322", "Contoso Pharmacy", at(17));
  await done(sales, c, "ended", 41);
  c = await support.call(3, "+44 7700 900123", undefined, at(9));
  await done(support, c, "missed");

  // Now: a call being answered at support, one at sales, and a line ringing at reception.
  await support.line(2, "off-hook");
  await support.call(2, "+44 131 496 0177", "Fabrikam Logistics", at(3));
  await sales.line(3, "off-hook");
  await sales.call(3, "+44 29 2018 0042", "Margaret O'Neill", at(1));
  await reception.line(2, "ringing");
  await reception.call(2, "+44 20 7946 0555", "Tailspin Toys", at(0));
}

module.exports = {playDemo};
