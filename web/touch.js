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

  const Module = window.Module;
  if (!Module || !Module.screen) return;
  // The page chose its layout before it was laid out (index.html).
  const html = document.documentElement;
  const options = { embed: html.classList.contains("zb-embed"), touch: html.classList.contains("zb-touch") };
  function byId(id) { return document.getElementById(id); }
  const el = { keys: byId("keys"), input: byId("type"), cover: byId("cover") };
  const largeView = byId("large-text");
  let large = false;  // the large text shown over the picture
  const body = document.body;
  const screen = Module.screen;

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
  let bar = null, panel = null, moreButton = null, largeButton = null, note = null;
  if (options.touch && keyArea) {
    const top = row(keyArea, [], "zb-top");
    ["Ctrl", "Alt", "Shift"].forEach(function (m) {
      const b = control(m, m + " (held for the next key)", function () { toggleLatch(m); }, "pressed");
      latchButtons[m] = b;
      top.appendChild(b);
    });
    moreButton = control("All keys", "All keys", function () { showPanel(panel.hidden); }, "expanded");
    top.appendChild(moreButton);
    largeButton = control("Large text", "Large text", function () { showLarge(!large); }, "pressed");
    // Its place kept while it is not offered, so that the keys beside it
    // stay put when it comes.
    largeButton.style.visibility = "hidden";
    top.appendChild(largeButton);
    bar = document.createElement("div");
    bar.className = "zb-bar";
    panel = document.createElement("div");
    panel.className = "zb-all";
    panel.hidden = true;
    // Where the panel is taller than its room, it scrolls, and says so.
    note = document.createElement("p");
    note.className = "zb-note";
    note.textContent = "Every PC key: scroll for more.";
    note.hidden = true;
    panel.appendChild(note);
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
    note.hidden = !on || keyArea.scrollHeight <= keyArea.clientHeight + 1;
    if (on) keyArea.scrollTop = 0;
  }

  // ---- large text: where a character of the screen would be too narrow to
  // read, the screen's rows (the text the screen reader rows hold) over the
  // picture in letters a phone can read, following the screen; one tap back.

  function columns() { return screen.canvas.width / 8; }
  function offerLarge() {
    if (!largeButton || !largeView) return;
    const width = screen.canvas.getBoundingClientRect().width;
    const offered = width > 0 && logic.fits(window.innerWidth, window.innerHeight, width, columns()).largeText;
    largeButton.style.visibility = offered ? "" : "hidden";
    if (!offered && large) showLarge(false);
  }
  function showLarge(on) {
    large = on;
    html.classList.toggle("zb-large", on);
    largeButton.setAttribute("aria-pressed", on ? "true" : "false");
    if (on) followRows();
  }
  // The rows as the screen reader rows hold them; the view kept at the last
  // row with text on it (where a prompt waits).
  function followRows() {
    if (!large || !screen.text) return;
    const rows = Array.from(screen.text.children).map(function (r) { return r.textContent.replace(/\s+$/, ""); });
    while (rows.length && !rows[rows.length - 1]) rows.pop();
    largeView.replaceChildren.apply(largeView, rows.map(function (text) {
      const line = document.createElement("div");
      line.textContent = text;
      return line;
    }));
    const last = largeView.lastElementChild;
    if (last) largeView.scrollTop = Math.max(0, last.offsetTop + last.offsetHeight - largeView.clientHeight);
  }
  if (options.touch && largeView && screen.text) {
    new MutationObserver(function () {
      offerLarge();
      followRows();
    }).observe(screen.text, { subtree: true, childList: true, characterData: true });
    window.addEventListener("resize", offerLarge);
    // A new display mode (40 or 80 columns) is a new width of the canvas.
    let shownWidth = 0;
    const frame = Module.onFrame;
    Module.onFrame = function () {
      if (screen.canvas.width !== shownWidth) {
        shownWidth = screen.canvas.width;
        offerLarge();
      }
      if (frame) frame();
    };
    largeView.addEventListener("click", function () { if (layout.typing) focusInput(); });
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
    offerLarge();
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

  if (options.touch) {
    // The page's CSS sizes the screen (index.html); the page with its keys
    // goes to full screen, not the screen alone.
    screen.sized = true;
    screen.full = document.documentElement;
  } else if (options.embed) {
    // The whole frame, inside the safe area, at any scale.
    screen.fit = function () {
      const cs = getComputedStyle(body);
      const w = document.documentElement.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
      const h = window.innerHeight - parseFloat(cs.paddingTop) - parseFloat(cs.paddingBottom);
      return { width: Math.max(w, 64), height: Math.max(h, 48) };
    };
  }
  if (options.touch || options.embed) {
    window.addEventListener("orientationchange", function () { if (Module.pageKeys) Module.pageKeys.layout(); });
  }

  // ---- embedded: the screen alone, behind a cover that takes the first
  // tap, click or key (the frame then has the keyboard, the page its sound).

  if (options.embed) {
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
