// The touch keys' logic, apart from the page (node's test runner loads it as
// it is): a program's key layout from the text the module gives, the keys'
// faces, the latching modifiers, a held key's repeat, what the phone
// keyboard's input was given, and which layout fits the screen.
//
// A layout is one group a line, "KIND: ITEMS":
//   row: K, K, ...    keys in a row
//   grid: K, K, ...   keys three a row
//   pad: U, L, R, D   four moves laid out as they move (up, left, right, down)
//   entries: KEYS     a tap on a line of the screen that shows an entry
//                     ("  b  name   what it is") is the key of that entry
//   typing            a tap on the screen brings up the phone's keyboard
// An item is a PC key by its key script name ("Esc", "Ctrl-Home", "Alt-=",
// "a", "A"), or Keyboard (the phone's keyboard); a quoted label and a quoted
// name for screen readers may follow it: Space "Space: go on" "Space, go on".
//
// In the page it runs inside the module (a --pre-js) and is Module.touchLogic.

(function (root) {
  "use strict";

  // The layout of a program that brings none: the keyboard's few common keys.
  const COMMON = "row: Keyboard, Enter, Esc";

  // Faces of keys whose name is not what their button shows.
  const FACES = {
    Up: ["\u2191", "Up"], Down: ["\u2193", "Down"], Left: ["\u2190", "Left"], Right: ["\u2192", "Right"],
    Backspace: ["\u232b", "Backspace"], Esc: ["Esc", "Esc, Escape"], PgUp: ["PgUp", "PgUp, Page Up"],
    PgDn: ["PgDn", "PgDn, Page Down"], Ins: ["Ins", "Ins, Insert"], Del: ["Del", "Del, Delete"],
  };
  // Characters as a screen reader would not say them on their own.
  const SPOKEN = { "=": "equals", "-": "minus", "+": "plus", " ": "space" };
  const PAD = ["Up", "Left", "Right", "Down"];
  const ARROWS = { Up: "\u2191", Down: "\u2193", Left: "\u2190", Right: "\u2192" };

  // A key's button: its label and its name for screen readers.
  function face(key) {
    const f = FACES[key];
    if (f) return { key: key, label: f[0], name: f[1] };
    const pad = /^Keypad(\d)$/.exec(key);
    if (pad) return { key: key, label: pad[1], name: "Keypad " + pad[1] };
    return { key: key, label: key, name: key };
  }

  // A key's name read out: "Alt-=" is "Alt equals".
  function spoken(key) {
    if (key.length === 1) return SPOKEN[key] || key;
    const parts = key.length > 1 && key.endsWith("-") ? key.slice(0, -2).split("-").concat(["-"]) : key.split("-");
    return parts.map(function (p) { return SPOKEN[p] || p; }).join(" ");
  }

  // One item: KEY ["label" ["name"]].
  function item(text) {
    const m = /^(\S+)((?:\s+"[^"]*")*)$/.exec(text.trim());
    if (!m) return null;
    const quoted = (m[2].match(/"[^"]*"/g) || []).map(function (q) { return q.slice(1, -1); });
    const k = m[1] === "Keyboard" ? { key: "", keyboard: true, label: "\u2328 Keyboard", name: "The phone's keyboard" }
                                  : face(m[1]);
    if (quoted[0] !== undefined) k.label = quoted[0];
    if (quoted[1] !== undefined) k.name = quoted[1];
    else if (quoted[0] !== undefined && !k.keyboard) k.name = quoted[0];
    return k;
  }

  // Items split at commas outside quotes.
  function items(text) {
    const out = [];
    let quoted = false, start = 0;
    for (let i = 0; i <= text.length; ++i) {
      if (i < text.length && text[i] === "\"") quoted = !quoted;
      if (i === text.length || (text[i] === "," && !quoted)) {
        const k = item(text.slice(start, i));
        if (k) out.push(k);
        start = i + 1;
      }
    }
    return out;
  }

  // A layout's text to {groups: [{kind, keys}], entries, typing}; lines of
  // no known kind are left out.
  function parseLayout(text) {
    const layout = { groups: [], entries: "", typing: false };
    String(text || COMMON).split("\n").forEach(function (line) {
      const m = /^\s*(\w+)\s*(?::(.*))?$/.exec(line);
      if (!m) return;
      const kind = m[1], rest = m[2] || "";
      if (kind === "typing") layout.typing = true;
      else if (kind === "entries") layout.entries = rest.replace(/\s/g, "");
      else if (kind === "row" || kind === "grid") layout.groups.push({ kind: kind, keys: items(rest) });
      else if (kind === "pad") {
        const keys = items(rest).slice(0, 4).map(function (k, i) {
          return { key: k.key, label: ARROWS[PAD[i]] + " " + k.label, name: PAD[i] + ": " + spoken(k.key) };
        });
        if (keys.length === 4) layout.groups.push({ kind: kind, keys: keys });
      }
    });
    return layout;
  }

  // ---- the latching modifiers: Ctrl, Alt and Shift held for the next key

  const MODS = ["Ctrl", "Alt", "Shift"];

  // latched: which are held. press(key) gives the PC key's name with the
  // latched modifiers and lets go of them (Alt stays through the keypad's
  // digits, whose code it gives when let go: altUp then is true).
  function Latches() {
    this.held = { Ctrl: false, Alt: false, Shift: false };
  }
  Latches.prototype.toggle = function (mod) {
    this.held[mod] = !this.held[mod];
    return { altUp: mod === "Alt" && !this.held.Alt };
  };
  Latches.prototype.name = function (key) {
    const held = this.held;
    return MODS.filter(function (m) { return held[m]; }).map(function (m) { return m + "-"; }).join("") + key;
  };
  Latches.prototype.press = function (key) {
    const name = this.name(key);
    const keypadDigit = /^Keypad\d$/.test(key);
    let altUp = false;
    for (const m of MODS) {
      if (!this.held[m] || (m === "Alt" && keypadDigit)) continue;
      this.held[m] = false;
      if (m === "Alt") altUp = true;
    }
    return { name: name, altUp: altUp };
  };

  // ---- a held key repeats as a held PC key does

  const REPEAT_DELAY_MS = 500, REPEAT_MS = 50;

  // fire(repeat) at once, then after the delay some 20 times a second until
  // stop(); timers are the page's (or a test's) setTimeout and clearTimeout.
  function Repeater(fire, timers) {
    this.fire = fire;
    this.timers = timers || { set: setTimeout.bind(null), clear: clearTimeout.bind(null) };
    this.timer = null;
  }
  Repeater.prototype.start = function () {
    if (this.timer !== null) return;
    const self = this;
    this.fire(false);
    const again = function () {
      self.fire(true);
      self.timer = self.timers.set(again, REPEAT_MS);
    };
    this.timer = this.timers.set(again, REPEAT_DELAY_MS);
  };
  Repeater.prototype.stop = function () {
    if (this.timer === null) return false;
    this.timers.clear(this.timer);
    this.timer = null;
    return true;
  };

  // ---- the phone keyboard's input

  // The input keeps one blank, so that Backspace always has something to
  // delete. What its value became says what was typed: {text, backspaces}.
  const SENTINEL = " ";
  function typed(value) {
    if (value.indexOf(SENTINEL) === 0) return { text: value.slice(SENTINEL.length), backspaces: 0 };
    if (value.length < SENTINEL.length) return { text: "", backspaces: 1 };
    return { text: value, backspaces: 0 };
  }

  // ---- the layout that fits

  // The phone's screen is upright or on its side; a character of the screen
  // narrower than this many CSS pixels is hard to read, and the page offers
  // the screen's text in large letters.
  const LEGIBLE_CHAR_PX = 7;
  function fits(width, height, canvasWidth, columns) {
    return {
      orientation: width > height ? "landscape" : "portrait",
      largeText: canvasWidth / columns < LEGIBLE_CHAR_PX,
    };
  }

  const exported = {
    COMMON: COMMON, parseLayout: parseLayout, face: face, spoken: spoken, Latches: Latches, Repeater: Repeater,
    REPEAT_DELAY_MS: REPEAT_DELAY_MS, REPEAT_MS: REPEAT_MS, SENTINEL: SENTINEL, typed: typed,
    LEGIBLE_CHAR_PX: LEGIBLE_CHAR_PX, fits: fits,
  };
  if (typeof module === "object" && module.exports) module.exports = exported;
  else root.touchLogic = exported;
})(typeof Module === "object" ? Module : this);
