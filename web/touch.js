// The page on a touch screen: keys fitted to the running program, every
// other PC key behind one button (Ctrl, Alt and Shift latch until the next
// key), the phone's own keyboard through a hidden input, the phone's layout
// (portrait: the screen at the top, the keys below; landscape: the keys
// beside it) and the embedded page's cover. Every key goes into the page's
// key path as the PC key it is (Module.pageKeys.press, by its key script
// name); each program's keys come with it, from its module, at its start.
// The logic apart from the page is touch_logic.js's.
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
    ".zb-pad, .zb-grid { max-width: 330px; margin: 0 auto; }",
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

  const logic = Module.touchLogic;

  // ---- keys: each goes into the page's key path as the PC key it is

  const latches = new logic.Latches();
  const latchButtons = {};
  function keys() { return Module.pageKeys; }

  function showLatches() {
    Object.keys(latchButtons).forEach(function (m) {
      latchButtons[m].setAttribute("aria-pressed", latches.held[m] ? "true" : "false");
    });
  }
  // A key with the latched modifiers, which it lets go of; the name given.
  function press(key) {
    const k = keys();
    if (!k) return "";
    const pressed = latches.press(key);
    k.press(pressed.name, false);
    if (pressed.altUp) k.altUp();
    showLatches();
    return pressed.name;
  }
  function toggleLatch(m) {
    const t = latches.toggle(m);
    if (t.altUp && keys()) keys().altUp();
    showLatches();
  }

  // ---- buttons

  function button(k, cls) {
    const b = document.createElement("button");
    b.type = "button";
    b.className = "zb-key" + (cls ? " " + cls : "");
    b.textContent = k.label;
    if (k.name !== k.label) b.setAttribute("aria-label", k.name);
    // A held button repeats the key it gave, modifiers and all.
    let given = "";
    const repeater = new logic.Repeater(function (repeat) {
      if (!repeat) given = press(k.key);
      else if (given && keys()) keys().press(given, true);
    });
    b.addEventListener("pointerdown", function (e) {
      // No focus moves (the phone's keyboard stays up) and no mouse events follow.
      e.preventDefault();
      if (b.setPointerCapture) try { b.setPointerCapture(e.pointerId); } catch (x) {}
      repeater.start();
    });
    b.addEventListener("pointerup", function () { repeater.stop(); });
    b.addEventListener("pointercancel", function () { repeater.stop(); });
    b.addEventListener("lostpointercapture", function () { repeater.stop(); });
    // A click that no pointer made (detail 0): a screen reader's, or the keyboard's.
    b.addEventListener("click", function (e) {
      if (e.detail !== 0) return;
      press(k.key);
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

  function row(parent, items, cls) {
    const r = document.createElement("div");
    r.className = "zb-row" + (cls ? " " + cls : "");
    items.forEach(function (k) { r.appendChild(k && k.nodeType ? k : k ? keyButton(k) : gap()); });
    parent.appendChild(r);
    return r;
  }
  function keyButton(k) { return k.keyboard ? typingButton() : button(k); }
  function gap() {
    const g = document.createElement("span");
    g.className = "zb-gap";
    return g;
  }

  // ---- a program's keys, as its layout lays them out

  function group(bar, g) {
    if (g.kind === "row") row(bar, g.keys);
    else if (g.kind === "grid") {
      const grid = document.createElement("div");
      grid.className = "zb-grid";
      for (let i = 0; i < g.keys.length; i += 3) row(grid, g.keys.slice(i, i + 3));
      bar.appendChild(grid);
    } else if (g.kind === "pad") {
      const pad = document.createElement("div");
      pad.className = "zb-pad";
      row(pad, [null, g.keys[0], null]);
      row(pad, [g.keys[1], null, g.keys[2]]);
      row(pad, [null, g.keys[3], null]);
      bar.appendChild(pad);
    }
  }

  // Every other PC key.
  function allKeys(panel) {
    const f = [];
    for (let n = 1; n <= 12; ++n) f.push(logic.face("F" + n));
    const face = logic.face;
    row(panel, [face("Esc")].concat(f.slice(0, 6)));
    row(panel, [face("Tab")].concat(f.slice(6)));
    row(panel, ["Ins", "Home", "PgUp", "Del", "End", "PgDn"].map(face));
    row(panel, ["Left", "Up", "Down", "Right", "Backspace", "Enter"].map(face));
    // The numeric keypad: with the latched Alt, its digits type a character code.
    const pad = [];
    for (let d = 0; d <= 9; ++d) pad.push(face("Keypad" + d));
    row(panel, pad.slice(1, 6), "zb-keypad");
    row(panel, pad.slice(6).concat([pad[0], face("Space")]), "zb-keypad");
  }

  // ---- the phone's keyboard, through a hidden input: its text as typed

  const input = el.input;
  let composing = false;
  function resetInput() {
    input.value = logic.SENTINEL;
    try { input.setSelectionRange(logic.SENTINEL.length, logic.SENTINEL.length); } catch (x) {}
  }
  function takeInput() {
    if (composing) return;
    const t = logic.typed(input.value);
    const k = keys();
    if (k) {
      for (let i = 0; i < t.backspaces; ++i) k.press("Backspace", false);
      if (t.text) k.type(t.text);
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
      if (e.key === "Enter" && keys()) {
        e.preventDefault();
        keys().press("Enter", false);
      }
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

  // ---- the key area: latches, the program's keys, every other key

  const keyArea = el.keys;
  let layout = logic.parseLayout("");
  let bar = null, panel = null, moreButton = null;
  if (options.touch && keyArea) {
    body.classList.add("zb-touch");
    const top = row(keyArea, [], "zb-top");
    ["Ctrl", "Alt", "Shift"].forEach(function (m) {
      const b = control(m, m + " (held for the next key)", function () { toggleLatch(m); }, "pressed");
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
    keyArea.appendChild(bar);
    keyArea.appendChild(panel);
    keyArea.hidden = false;
    fitBar("", "");
  }
  function showPanel(on) {
    panel.hidden = !on;
    bar.hidden = on;
    moreButton.setAttribute("aria-expanded", on ? "true" : "false");
    moreButton.textContent = on ? "Program keys" : "All keys";
  }
  // The keys of the program that starts, from the layout its module gives.
  function fitBar(name, text) {
    layout = logic.parseLayout(text);
    if (!bar) return;
    typingButtons = typingButtons.filter(function (b) { return !bar.contains(b); });
    bar.textContent = "";
    layout.groups.forEach(function (g) { group(bar, g); });
    bar.setAttribute("aria-label", "Keys for " + (name || "the program"));
    showPanel(false);
  }

  // Each program start tells the page its name and its keys' layout.
  const page = Module.page = Module.page || {};
  page.program = function (name, touchKeys) { fitBar(name.toLowerCase(), touchKeys); };

  // A tap on the screen of a program that takes typing brings up the
  // keyboard. A tap on a line that shows an entry is that entry's key.
  screen.canvas.addEventListener("click", function (e) {
    if (!options.touch) return;
    if (layout.typing) focusInput();
    const k = keys();
    if (!layout.entries || !k) return;
    const r = screen.canvas.getBoundingClientRect();
    const entry = k.entryAt(Math.floor((e.clientY - r.top) / r.height * 25), layout.entries);
    if (entry) press(entry);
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
