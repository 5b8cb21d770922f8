// The touch keys' logic, with node's own test runner: node --test web/tests/
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const logic = require("../touch_logic.js");

test("a layout's text gives its groups, entries and typing", () => {
  const layout = logic.parseLayout([
    "typing",
    "row: Up, Esc, Space \"Space: go on\" \"Space, go on\", Keyboard",
    "grid: a, b, c, d",
    "pad: Ctrl-Home, 5, Alt-=, Shift-F1",
    "entries: a b c",
    "sideways: x, y",  // no such kind: left out
    "",
  ].join("\n"));
  assert.equal(layout.typing, true);
  assert.equal(layout.entries, "abc");
  assert.deepEqual(layout.groups.map((g) => g.kind), ["row", "grid", "pad"]);
  const [up, esc, space, keyboard] = layout.groups[0].keys;
  assert.deepEqual(up, { key: "Up", label: "\u2191", name: "Up" });
  assert.deepEqual(esc, { key: "Esc", label: "Esc", name: "Esc, Escape" });
  assert.deepEqual(space, { key: "Space", label: "Space: go on", name: "Space, go on" });
  assert.equal(keyboard.keyboard, true);
  assert.deepEqual(layout.groups[1].keys.map((k) => k.key), ["a", "b", "c", "d"]);
  assert.deepEqual(layout.groups[2].keys.map((k) => [k.key, k.label, k.name]), [
    ["Ctrl-Home", "\u2191 Ctrl-Home", "Up: Ctrl Home"],
    ["5", "\u2190 5", "Left: 5"],
    ["Alt-=", "\u2192 Alt-=", "Right: Alt equals"],
    ["Shift-F1", "\u2193 Shift-F1", "Down: Shift F1"],
  ]);
});

test("a program with no layout gets the common keys; a pad short of keys is none", () => {
  for (const text of ["", null, undefined]) {
    const layout = logic.parseLayout(text);
    assert.deepEqual(layout.groups[0].keys.map((k) => k.keyboard ? "Keyboard" : k.key), ["Keyboard", "Enter", "Esc"]);
    assert.equal(layout.typing, false);
  }
  assert.deepEqual(logic.parseLayout("pad: Up, Down").groups, []);
  // A comma inside a quoted label stays in it.
  assert.deepEqual(logic.parseLayout("row: F1 \"F1, help\"").groups[0].keys.map((k) => k.label), ["F1, help"]);
});

test("latched modifiers go with the next key, Alt through the keypad's digits", () => {
  const cases = [
    // toggles, then keys pressed: the names given and whether Alt's code was asked for
    { latch: [], keys: ["a"], names: ["a"], altUps: [false] },
    { latch: ["Ctrl"], keys: ["Home", "Home"], names: ["Ctrl-Home", "Home"], altUps: [false, false] },
    { latch: ["Shift", "Ctrl"], keys: ["x"], names: ["Ctrl-Shift-x"], altUps: [false] },
    { latch: ["Alt"], keys: ["Keypad1", "Keypad3", "Keypad0", "F1"], names: ["Alt-Keypad1", "Alt-Keypad3", "Alt-Keypad0", "Alt-F1"],
      altUps: [false, false, false, true] },
  ];
  for (const c of cases) {
    const latches = new logic.Latches();
    for (const m of c.latch) latches.toggle(m);
    const got = c.keys.map((k) => latches.press(k));
    assert.deepEqual(got.map((g) => g.name), c.names, JSON.stringify(c));
    assert.deepEqual(got.map((g) => g.altUp), c.altUps, JSON.stringify(c));
    assert.deepEqual(latches.held, { Ctrl: false, Alt: false, Shift: false });
  }
  // Alt let go by its own button gives the code typed with it.
  const latches = new logic.Latches();
  assert.equal(latches.toggle("Alt").altUp, false);
  latches.press("Keypad7");
  assert.equal(latches.toggle("Alt").altUp, true);
});

test("a held key repeats after a pause, some 20 times a second, until let go", () => {
  let now = 0;
  const timers = [];
  const fake = {
    set: (f, ms) => { timers.push({ f, at: now + ms }); return timers.length - 1; },
    clear: (id) => { timers[id] = null; },
  };
  const run = (until) => {
    for (;;) {
      const due = timers.map((t, i) => [t, i]).filter(([t]) => t && t.at <= until).sort((a, b) => a[0].at - b[0].at)[0];
      if (!due) break;
      timers[due[1]] = null;
      now = due[0].at;
      due[0].f();
    }
    now = until;
  };
  const fired = [];
  const r = new logic.Repeater((repeat) => fired.push([now, repeat]), fake);
  r.start();
  r.start();  // pressed again while held: no second key
  run(logic.REPEAT_DELAY_MS - 1);
  assert.deepEqual(fired, [[0, false]]);
  run(logic.REPEAT_DELAY_MS + 2 * logic.REPEAT_MS);
  assert.deepEqual(fired.map((f) => f[0]), [0, 500, 550, 600]);
  assert.ok(fired.slice(1).every((f) => f[1]));
  assert.equal(r.stop(), true);
  run(2000);
  assert.equal(fired.length, 4);
  assert.equal(r.stop(), false);
});

test("the phone keyboard's input tells what was typed", () => {
  const S = logic.SENTINEL;
  const cases = [
    [S + "a", { text: "a", backspaces: 0 }],
    [S + "Hello, world", { text: "Hello, world", backspaces: 0 }],
    ["", { text: "", backspaces: 1 }],             // the blank deleted: Backspace
    ["Go", { text: "Go", backspaces: 0 }],          // the blank replaced by a suggestion
    [S + "line\n", { text: "line\n", backspaces: 0 }],
  ];
  for (const [value, expected] of cases) assert.deepEqual(logic.typed(value), expected, JSON.stringify(value));
  // Dictation in one go comes through whole, however long.
  const long = "take the lamp and go north ".repeat(8).slice(0, 200);
  assert.equal(logic.typed(S + long).text, long);
});

test("large text is offered where a character would be under 7 CSS pixels", () => {
  const cases = [
    // box width, columns: large text?
    [360, 80, true],    // a phone upright, 80 columns: 4.5 px
    [360, 40, false],   // 40 columns: 9 px
    [560, 80, false],   // exactly 7 px
    [559, 80, true],
  ];
  for (const [width, columns, large] of cases) {
    assert.equal(logic.fits(400, 800, width, columns).largeText, large, `${width}/${columns}`);
  }
  assert.equal(logic.fits(844, 390, 500, 80).orientation, "landscape");
  assert.equal(logic.fits(390, 844, 390, 80).orientation, "portrait");
});
