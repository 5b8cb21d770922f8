// The page side of the screen's text for assistive technology (an
// emscripten JavaScript library beside browser_page.js).
//
// The page hands over two elements as Module.screen.text and
// Module.screen.news. The first (a list, the canvas's own content, so that
// the screen is an application with something in it, which screen readers
// take the keys of, and its text) gets one item a screen row, in
// reading order, each holding its row's text as the text dump writes it
// (an empty one named "blank"), so that a reader walks it line by line; the
// rows that mark the screen's choice are its current items. The second is
// the polite live region: it gets each announcement the program's side
// makes (the announcer's rule: what changed, once the screen is still, a
// new page whole), one line of text replaced whole each time, so that it
// is spoken as one utterance, top row first. Both are hidden from sight by
// the page, not from assistive technology.
//
// For the page's tests: Module.screenTextLog (an array) lists in order
// every change of the rows {rows, selected, frame}, every time they settled
// {settled: frame} and every announcement {news, frame} (its lines),
// frame being the count of frames presented, each with the time `when`
// (milliseconds of the system's clock). Module.snapWhen(rows), where a
// test sets it, is asked at every change of the rows for the name of a dump
// to ask for (Module.snap), or nothing; Module.snapRows[name] gets the rows'
// text of the frame at which a snap was written. Strict, as browser_page.js is.

mergeInto(LibraryManager.library, {
  $ZBText: {
    rows: null,        // the list's items
    shown: [],         // each row's text as shown
    shownSelected: 0,

    // The 25 items, made on first use.
    elements: function () {
      const s = Module.screen || {};
      if (ZBText.rows || !s.text) return ZBText.rows;
      ZBText.rows = [];
      for (let r = 0; r < 25; ++r) {
        const row = document.createElement("li");
        ZBText.blank(row, true);
        s.text.appendChild(row);
        ZBText.rows.push(row);
        ZBText.shown.push("");
      }
      return ZBText.rows;
    },

    // An empty row is named "blank", as screen readers call an empty line.
    blank: function (row, empty) {
      if (empty) row.setAttribute("aria-label", "blank");
      else row.removeAttribute("aria-label");
    },

    log: function (entry) {
      const log = Module.screenTextLog;
      if (!log) return;
      entry.when = performance.timeOrigin + performance.now();
      log.push(entry);
    },
  },

  zb_page_rows__deps: ["$ZBText"],
  zb_page_rows: function (text, length, selected, frame) {
    const rows = ZBText.elements();
    if (!rows) return;
    const lines = UTF8ToString(text, length).split("\n");
    for (let r = 0; r < rows.length; ++r) {
      const line = lines[r] || "";
      const on = (selected & (1 << r)) !== 0;
      if (line !== ZBText.shown[r]) {
        rows[r].textContent = line;
        ZBText.blank(rows[r], line.trim() === "");
        ZBText.shown[r] = line;
      }
      // Said by a reader as it reads the row ("current"), never announced
      // on its own: the live region says the change.
      if (on !== ((ZBText.shownSelected & (1 << r)) !== 0)) {
        if (on) rows[r].setAttribute("aria-current", "true");
        else rows[r].removeAttribute("aria-current");
      }
    }
    ZBText.shownSelected = selected;
    ZBText.log({ rows: ZBText.shown.slice(), selected: selected, frame: frame });
    if (Module.snapWhen && Module.snap) {
      const name = Module.snapWhen(ZBText.shown);
      if (name) Module.snap(name);
    }
  },

  zb_page_rows_settled__deps: ["$ZBText"],
  zb_page_rows_settled: function (frame) {
    ZBText.log({ settled: frame });
  },

  // One announcement: a new node each time, so that the same words are
  // spoken again, holding the whole text, so that it is one utterance.
  zb_page_announce__deps: ["$ZBText"],
  zb_page_announce: function (text, length, frame) {
    const s = Module.screen || {};
    if (!s.news) return;
    const said = UTF8ToString(text, length);
    const news = document.createElement("p");
    news.textContent = said.split("\n").join(" ");
    s.news.replaceChildren(news);
    ZBText.log({ news: said.split("\n"), frame: frame });
  },

  // Ctrl-]: the focus goes from the screen to the page's first control.
  zb_page_leave_screen: function () {
    const s = Module.screen || {};
    const all = document.querySelectorAll("button, a[href], input, select, textarea, [tabindex]");
    for (let i = 0; i < all.length; ++i) {
      const e = all[i];
      if (e === s.canvas || e.tabIndex < 0 || e.disabled || !e.getClientRects().length) continue;
      e.focus();
      return;
    }
  },

  zb_page_snapped__deps: ["$ZBText"],
  zb_page_snapped: function (name) {
    const rows = Module.snapRows;
    if (!rows) return;
    rows[UTF8ToString(name)] = (ZBText.rows || []).map(function (row) { return row.textContent + "\n"; }).join("");
  },
});
