// The page on a touch screen: keys fitted to the running program, every
// other PC key behind one button (Ctrl, Alt and Shift latch until the next
// key), the phone's own keyboard through a hidden input, the phone's layout
// (portrait: the screen at the top, the keys below; landscape: the keys
// beside it) and the embedded page's cover. Every key goes into the same
// path as the browser's key events (Module.pageKeys), as the events a PC
// keyboard would give.
//
// It runs inside the module (a --pre-js), before the module starts. Query
// parameters:
//   keys=touch   the touch keys on any screen (keys=none: on none); by
//                default they show where the main pointer is a finger
//   embed        the screen alone, behind a cover that takes the first tap

(function () {
  "use strict";

  const CSS = [
    // The phone's page: the screen, a line for messages, the keys, the page's
    // buttons; nothing scrolls, a double tap does not zoom.
    "body.zb-touch { box-sizing: border-box; height: 100vh; height: 100dvh; overflow: hidden; display: grid;",
    "  grid-template-columns: 100%; grid-template-rows: auto auto 1fr auto;",
    "  grid-template-areas: 'screen' 'message' 'keys' 'bar';",
    "  padding: env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left);",
    "  touch-action: manipulation; -webkit-user-select: none; user-select: none; -webkit-touch-callout: none;",
    "  -webkit-tap-highlight-color: transparent; }",
    "html { touch-action: manipulation; }",
    "body.zb-touch #screen-box { grid-area: screen; margin: 0 auto; }",
    "body.zb-touch #message { grid-area: message; }",
    "body.zb-touch #keys { grid-area: keys; overflow-y: auto; min-height: 0; }",
    "body.zb-touch #bar { grid-area: bar; flex-wrap: wrap; }",
    "@media (orientation: landscape) { body.zb-touch { grid-template-columns: auto 1fr; grid-template-rows: auto auto 1fr;",
    "  grid-template-areas: 'screen bar' 'screen message' 'screen keys'; }",
    "  body.zb-touch #screen-box { align-self: center; } }",
    // Full screen by CSS: the page fills the viewport, its buttons give way to
    // the one that leaves.
    "body.zb-full #bar > :not(#fullscreen) { display: none; }",
    "body.zb-full:not(.zb-touch) #screen-box { position: fixed; inset: 0; z-index: 1; }",
    "body.zb-full:not(.zb-touch) #bar { position: fixed; top: 0; right: 0; z-index: 2; }",
    // Embedded: the screen alone, behind its cover until the first tap or key.
    "body.zb-embed:not(.zb-touch) { overflow: hidden; }",
    "body.zb-embed #bar { display: none; }",
    "#cover { position: fixed; inset: 0; z-index: 3; width: 100%; border: 0; background: rgba(0,0,0,.6); color: #fff;",
    "  font: inherit; font-size: 18px; cursor: pointer; }",
    "#type { position: fixed; top: 0; left: 0; width: 1px; height: 1px; opacity: 0; border: 0; padding: 0;",
    "  font-size: 16px; }",
    ".zb-row { display: flex; gap: 6px; margin: 6px; }",
    ".zb-key { flex: 1 1 0; min-width: 0; min-height: 44px; padding: 0 2px; font: inherit; font-size: 15px;",
    "  background: #222; color: #ddd; border: 1px solid #555; border-radius: 6px; touch-action: none; }",
    ".zb-key:active { background: #444; }",
    ".zb-key[aria-pressed=true] { background: #264; border-color: #5f5; color: #fff; }",
    ".zb-control { background: #1a1a2a; }",
    ".zb-gap { flex: 1 1 0; }",
    ".zb-pad { max-width: 330px; margin: 0 auto; }",
    ".zb-pad .zb-key { min-height: 56px; }",
    "@media (orientation: portrait) { .zb-key { min-height: 56px; font-size: 17px; } .zb-pad .zb-key { min-height: 68px; } }",
  ].join("\n");

  const Module = window.Module;
  if (!Module || !Module.screen) return;
  const query = new URLSearchParams(window.location.search);
  const asked = query.get("keys");
  const options = { embed: query.has("embed") };
  options.touch = query.get("run") !== "headless" &&
    (asked === "touch" || (asked !== "none" && !options.embed && window.matchMedia("(pointer: coarse)").matches));
  function byId(id) { return document.getElementById(id); }
  const el = { keys: byId("keys"), input: byId("type"), cover: byId("cover") };
  const body = document.body;
  const screen = Module.screen;
  const style = document.createElement("style");
  style.textContent = CSS;
  document.head.appendChild(style);

  // ---- keys as the browser's key events give them

  // A key: its label, its name for a screen reader, KeyboardEvent code and
  // key, and the modifiers held with it ("ctrl", "alt", "shift").
  function K(label, code, key, name, mods) {
    return { label: label, code: code, key: key, name: name || label, mods: mods || [] };
  }
  const MODS = {
    ctrl: { code: "ControlLeft", key: "Control", flag: "ctrlKey" },
    alt: { code: "AltLeft", key: "Alt", flag: "altKey" },
    shift: { code: "ShiftLeft", key: "Shift", flag: "shiftKey" },
  };
  const ORDER = ["ctrl", "alt", "shift"];
  const held = {};      // modifiers down now, each by one reason: "latch" or "key"
  const latched = {};   // modifiers latched until the next key

  function send(kind, code, key, repeat) {
    const keys = Module.pageKeys;
    if (!keys) return;
    const e = {
      code: code, key: key, repeat: !!repeat, metaKey: false,
      shiftKey: !!held.shift, ctrlKey: !!held.ctrl, altKey: !!held.alt,
      preventDefault: function () {},
    };
    (kind === "down" ? keys.down : keys.up)(e);
  }
  function modDown(m, why) {
    if (held[m]) return;
    held[m] = why;
    send("down", MODS[m].code, MODS[m].key, false);
  }
  function modUp(m) {
    if (!held[m]) return;
    delete held[m];
    send("up", MODS[m].code, MODS[m].key, false);
  }

  function keyDown(k, repeat) {
    if (!repeat) {
      ORDER.forEach(function (m) { if (k.mods.indexOf(m) >= 0) modDown(m, "key"); });
    }
    send("down", k.code, k.key, repeat);
  }
  function keyUp(k) {
    send("up", k.code, k.key, false);
    ORDER.forEach(function (m) { if (held[m] === "key") modUp(m); });
    // A latched modifier lasts one key; Alt lasts through the keypad's
    // digits of a character code, which it gives when it is let go.
    ORDER.forEach(function (m) {
      if (!latched[m] || (m === "alt" && /^Numpad\d$/.test(k.code))) return;
      setLatch(m, false);
    });
  }

  const latchButtons = {};
  function setLatch(m, on) {
    latched[m] = on;
    if (on) modDown(m, "latch");
    else modUp(m);
    const b = latchButtons[m];
    if (b) b.setAttribute("aria-pressed", on ? "true" : "false");
  }

  // ---- buttons

  // A held button repeats as a held key does (after a pause, some 20 a second).
  const REPEAT_DELAY_MS = 500, REPEAT_MS = 50;

  function button(k, cls) {
    const b = document.createElement("button");
    b.type = "button";
    b.className = "zb-key" + (cls ? " " + cls : "");
    b.textContent = k.label;
    if (k.name !== k.label) b.setAttribute("aria-label", k.name);
    let down = false, timer = null;
    function press() {
      if (down) return;
      down = true;
      keyDown(k, false);
      timer = setTimeout(function again() {
        keyDown(k, true);
        timer = setTimeout(again, REPEAT_MS);
      }, REPEAT_DELAY_MS);
    }
    function release() {
      if (!down) return;
      down = false;
      clearTimeout(timer);
      keyUp(k);
    }
    b.addEventListener("pointerdown", function (e) {
      // No focus moves (the phone's keyboard stays up) and no mouse events follow.
      e.preventDefault();
      if (b.setPointerCapture) try { b.setPointerCapture(e.pointerId); } catch (x) {}
      press();
    });
    b.addEventListener("pointerup", release);
    b.addEventListener("pointercancel", release);
    b.addEventListener("lostpointercapture", release);
    // A click that no pointer made (detail 0): a screen reader's, or the keyboard's.
    b.addEventListener("click", function (e) {
      if (e.detail !== 0) return;
      press();
      release();
    });
    b.addEventListener("contextmenu", function (e) { e.preventDefault(); });
    return b;
  }

  function control(label, name, action, pressed) {
    const b = document.createElement("button");
    b.type = "button";
    b.className = "zb-key zb-control";
    b.textContent = label;
    if (name !== label) b.setAttribute("aria-label", name);
    if (pressed !== undefined) b.setAttribute(pressed === "expanded" ? "aria-expanded" : "aria-pressed", "false");
    b.addEventListener("pointerdown", function (e) { e.preventDefault(); });
    b.addEventListener("click", action);
    return b;
  }

  function row(parent, keys, cls) {
    const r = document.createElement("div");
    r.className = "zb-row" + (cls ? " " + cls : "");
    keys.forEach(function (k) { r.appendChild(k && k.nodeType ? k : k ? button(k) : gap()); });
    parent.appendChild(r);
    return r;
  }
  function gap() {
    const g = document.createElement("span");
    g.className = "zb-gap";
    return g;
  }

  // ---- the keys

  function letter(c, upper) {
    return K(upper ? c.toUpperCase() : c, "Key" + c.toUpperCase(), upper ? c.toUpperCase() : c,
             upper ? c.toUpperCase() : c, upper ? ["shift"] : []);
  }
  function fkey(n, mods) {
    const label = (mods ? "Alt-" : "") + "F" + n;
    return K(label, "F" + n, "F" + n, label, mods);
  }
  // A name says the key's label and, where the label is short for it, the key.
  const ESC = K("Esc", "Escape", "Escape", "Esc, Escape");
  const ENTER = K("Enter", "Enter", "Enter");
  const SPACE = K("Space", "Space", " ");
  const BACKSPACE = K("\u232b", "Backspace", "Backspace", "Backspace");
  const UP = K("\u2191", "ArrowUp", "ArrowUp", "Up");
  const DOWN = K("\u2193", "ArrowDown", "ArrowDown", "Down");
  const LEFT = K("\u2190", "ArrowLeft", "ArrowLeft", "Left");
  const RIGHT = K("\u2192", "ArrowRight", "ArrowRight", "Right");
  const HOME = K("Home", "Home", "Home"), END = K("End", "End", "End");
  const PGUP = K("PgUp", "PageUp", "PageUp", "PgUp, Page Up"), PGDN = K("PgDn", "PageDown", "PageDown", "PgDn, Page Down");
  const INS = K("Ins", "Insert", "Insert", "Ins, Insert"), DEL = K("Del", "Delete", "Delete", "Del, Delete");
  const TAB = K("Tab", "Tab", "Tab");

  // What each program reads, laid out for it; a program the page has no
  // keys for gets the keyboard's few common keys.
  const BARS = {
    zorblatt: function (bar) {
      row(bar, [UP, DOWN, HOME, PGUP, PGDN, ESC]);
      row(bar, "abcdefghi".split("").map(function (c) { return letter(c); }), "zb-letters");
    },
    quizzard: function (bar) {
      row(bar, "abcd".split("").map(function (c) { return letter(c, true); }));
      row(bar, [K("Space: go on", "Space", " ", "Space, go on"), ESC]);
    },
    mazelock: function (bar) {
      // Its moves as a pad laid out as they move: up Ctrl-Home, left 5,
      // right Alt-=, down Shift-F1.
      const pad = document.createElement("div");
      pad.className = "zb-pad";
      row(pad, [null, K("\u2191 Ctrl-Home", "Home", "Home", "Up: Ctrl Home", ["ctrl"]), null]);
      row(pad, [K("\u2190 5", "Digit5", "5", "Left: 5"), null, K("\u2192 Alt-=", "Equal", "=", "Right: Alt equals", ["alt"])]);
      row(pad, [null, K("\u2193 Shift-F1", "F1", "F1", "Down: Shift F1", ["shift"]), null]);
      bar.appendChild(pad);
      row(bar, [K("1", "Digit1", "1"), K("2", "Digit2", "2"), K("3", "Digit3", "3"), SPACE, ESC]);
    },
    glittrix: function (bar) {
      row(bar, [typingButton(), ENTER, BACKSPACE, ESC]);
    },
    tintomat: function (bar) {
      row(bar, [1, 2, 3, 4, 5].map(function (n) { return fkey(n); }));
      row(bar, [fkey(10), fkey(3, ["alt"]), fkey(4, ["alt"]), typingButton()]);
    },
  };
  function otherBar(bar) { row(bar, [typingButton(), ENTER, ESC]); }
  // Programs whose screen takes typing: a tap on it brings up the keyboard.
  const TYPING = { glittrix: true, tintomat: true };

  function allKeys(panel) {
    const f = [];
    for (let n = 1; n <= 12; ++n) f.push(fkey(n));
    row(panel, [ESC].concat(f.slice(0, 6)));
    row(panel, [TAB].concat(f.slice(6)));
    row(panel, [INS, HOME, PGUP, DEL, END, PGDN]);
    row(panel, [LEFT, UP, DOWN, RIGHT, BACKSPACE, ENTER]);
    // The numeric keypad: with the latched Alt, its digits type a character code.
    const pad = [];
    for (let d = 0; d <= 9; ++d) pad.push(K("" + d, "Numpad" + d, "" + d, "Keypad " + d));
    row(panel, pad.slice(1, 6), "zb-keypad");
    row(panel, pad.slice(6).concat([pad[0]]).concat([SPACE]), "zb-keypad");
  }

  // ---- the phone's keyboard, through a hidden input

  // One character as the key a US keyboard types it with, else as a key of
  // the layout's own (the page's key map takes the character it gives).
  const SHIFTED = { "!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8", "(": "9", ")": "0",
                  "_": "-", "+": "=", "{": "[", "}": "]", "|": "\\", ":": ";", "\"": "'", "~": "`", "<": ",", ">": ".", "?": "/" };
  const US_CODES = { "-": "Minus", "=": "Equal", "[": "BracketLeft", "]": "BracketRight", "\\": "Backslash", ";": "Semicolon",
                   "'": "Quote", "`": "Backquote", ",": "Comma", ".": "Period", "/": "Slash", " ": "Space" };
  function charKey(c) {
    if (/^[a-z]$/.test(c)) return K(c, "Key" + c.toUpperCase(), c);
    if (/^[A-Z]$/.test(c)) return K(c, "Key" + c, c, c, ["shift"]);
    if (/^[0-9]$/.test(c)) return K(c, "Digit" + c, c);
    if (US_CODES[c]) return K(c, US_CODES[c], c);
    if (SHIFTED[c]) {
      const base = SHIFTED[c];
      return K(c, /[0-9]/.test(base) ? "Digit" + base : US_CODES[base], c, c, ["shift"]);
    }
    return K(c, "IntlRo", c);
  }
  function typeKey(k) {
    keyDown(k, false);
    keyUp(k);
  }

  const input = el.input;
  const SENTINEL = " ";  // kept in the input, so that Backspace always has something to delete
  let composing = false;
  function resetInput() {
    input.value = SENTINEL;
    try { input.setSelectionRange(SENTINEL.length, SENTINEL.length); } catch (x) {}
  }
  function takeInput() {
    if (composing) return;
    const v = input.value;
    if (v.indexOf(SENTINEL) === 0) {
      Array.from(v.slice(SENTINEL.length)).forEach(function (c) {
        typeKey(c === "\n" ? ENTER : charKey(c));
      });
    } else if (v.length < SENTINEL.length) {
      typeKey(BACKSPACE);
    } else {
      Array.from(v).forEach(function (c) { typeKey(charKey(c)); });
    }
    resetInput();
  }
  if (input && options.touch) {
    input.hidden = false;
    resetInput();
    input.addEventListener("input", takeInput);
    input.addEventListener("compositionstart", function () { composing = true; });
    input.addEventListener("compositionend", function () { composing = false; takeInput(); });
    // Keys that a phone's keyboard gives without a code (Enter, mostly): the
    // page's key map took every key that has one.
    input.addEventListener("keydown", function (e) {
      if (e.defaultPrevented || e.code) return;
      if (e.key === "Enter") { e.preventDefault(); typeKey(ENTER); }
    });
    input.addEventListener("focus", function () { showTyping(true); });
    input.addEventListener("blur", function () { showTyping(false); });
  }
  let typingButtons = [];
  function typingButton() {
    const b = control("\u2328 Keyboard", "The phone's keyboard", function () {
      if (document.activeElement === input) input.blur();
      else focusInput();
    }, "pressed");
    typingButtons.push(b);
    return b;
  }
  function showTyping(on) {
    typingButtons.forEach(function (b) { b.setAttribute("aria-pressed", on ? "true" : "false"); });
  }
  function focusInput() {
    if (!input) return;
    resetInput();
    input.focus({ preventScroll: true });
  }

  // ---- the key area: latches, the program's bar, every other key

  const keys = el.keys;
  let program = "";
  let bar, panel, moreButton;
  if (options.touch && keys) {
    body.classList.add("zb-touch");
    const top = row(keys, [], "zb-top");
    ORDER.forEach(function (m) {
      const label = m.charAt(0).toUpperCase() + m.slice(1);
      const b = control(label, label + " (held for the next key)", function () { setLatch(m, !latched[m]); }, "pressed");
      latchButtons[m] = b;
      top.appendChild(b);
    });
    moreButton = control("All keys", "All keys", function () { showPanel(panel.hidden); }, "expanded");
    top.appendChild(moreButton);
    bar = document.createElement("div");
    bar.className = "zb-bar";
    panel = document.createElement("div");
    panel.className = "zb-all";
    panel.hidden = true;
    allKeys(panel);
    keys.appendChild(bar);
    keys.appendChild(panel);
    keys.hidden = false;
    fitBar("");
  }
  function showPanel(on) {
    panel.hidden = !on;
    bar.hidden = on;
    moreButton.setAttribute("aria-expanded", on ? "true" : "false");
    moreButton.textContent = on ? "Program keys" : "All keys";
  }
  function fitBar(name) {
    if (!bar) return;
    program = name;
    typingButtons = typingButtons.filter(function (b) { return !bar.contains(b); });
    bar.textContent = "";
    (BARS[name] || otherBar)(bar);
    bar.setAttribute("aria-label", "Keys for " + (name || "the program"));
    showPanel(false);
  }

  // Each program start tells the page its name.
  const page = Module.page = Module.page || {};
  page.program = function (name) { fitBar(name.toLowerCase()); };

  // A tap on the screen of a program that takes typing brings up the
  // keyboard. In the menu, a tap on a line the screen shows as an entry's
  // (its letter, its name, then what it is) is that entry's letter.
  const ENTRY = /^\s*([a-i])\s+[a-z]{3,}\s{2,}\S/;
  // The text of a row (0-24) of the screen shown last.
  Module.rowText = function (row) { return UTF8ToString(Module._zb_row_text(row)); };
  screen.canvas.addEventListener("click", function (e) {
    if (!options.touch) return;
    if (TYPING[program]) focusInput();
    if (program !== "zorblatt" || !Module._zb_row_text) return;
    const r = screen.canvas.getBoundingClientRect();
    const row = Math.floor((e.clientY - r.top) / r.height * 25);
    const entry = ENTRY.exec(Module.rowText(row));
    if (entry) typeKey(letter(entry[1]));
  });

  // ---- layout

  if (options.touch || options.embed) {
    // The room the box may fill, at any scale, inside the safe area: the
    // whole frame when embedded; on a phone held upright the width (at most
    // 60 % of the height), held sideways the height (at most 62 % of the
    // width, the keys beside it).
    screen.fit = function () {
      const cs = getComputedStyle(body);
      let w = document.documentElement.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
      let h = window.innerHeight - parseFloat(cs.paddingTop) - parseFloat(cs.paddingBottom);
      w = Math.max(w, 64);
      h = Math.max(h, 48);
      if (!options.touch) return { width: w, height: h };
      if (w <= h) return { width: w, height: Math.min(w * 0.75, h * 0.6) };
      return { width: Math.min(h * 4 / 3, w * 0.62), height: h };
    };
    // The page with its keys in full screen, not the screen alone.
    if (options.touch) screen.full = document.documentElement;
    window.addEventListener("orientationchange", function () { if (Module.pageKeys) Module.pageKeys.layout(); });
  }

  // ---- embedded: the screen alone, behind a cover that takes the first
  // tap, click or key (the frame then has the keyboard, the page its sound).

  if (options.embed) {
    body.classList.add("zb-embed");
    const cover = el.cover;
    cover.hidden = false;
    const start = function (e) {
      if (cover.hidden) return;
      cover.hidden = true;
      screen.canvas.focus({ preventScroll: true });
      if (e && e.type === "keydown") window.removeEventListener("keydown", start, true);
    };
    cover.addEventListener("click", start);
    window.addEventListener("keydown", start, true);
  }
})();
