// The page side of the screen's text for assistive technology (an
// emscripten JavaScript library beside browser_page.js).
//
// The page hands over two elements as Module.screen.text and
// Module.screen.news. The first (a listbox) gets one option a screen row,
// in reading order, each holding its row's text as the text dump writes it;
// the rows that mark the screen's choice are its selected options. The
// second is the polite live region: once the rows have settled, it gets the
// rows that changed since it last spoke (at most max_news rows, then how
// many more changed). Both are hidden from sight by the page, not from
// assistive technology.
//
// For the page's tests: Module.screenTextLog (an array) lists in order
// every change of the rows {rows, selected, frame}, every time they settled
// {settled: frame} and every announcement {news, frame}, frame being the
// count of frames presented. Module.snapWhen(rows), where a test sets it,
// is asked at every change of the rows for the name of a dump to ask for
// (Module.snap), or nothing; Module.snapRows[name] gets the rows' text of
// the frame at which a snap was written. Strict, as browser_page.js is.

mergeInto(LibraryManager.library, {
  $ZBText: {
    maxNews: 10,
    rows: null,        // the option elements
    shown: [],         // each row's text as shown
    shownSelected: 0,
    said: [],          // each row's text when the live region last spoke
    saidSelected: 0,

    // The 25 options, made on first use.
    elements: function () {
      const s = Module.screen || {};
      if (ZBText.rows || !s.text) return ZBText.rows;
      ZBText.rows = [];
      for (let r = 0; r < 25; ++r) {
        const row = document.createElement("div");
        row.setAttribute("role", "option");
        row.setAttribute("aria-selected", "false");
        ZBText.blank(row, true);
        s.text.appendChild(row);
        ZBText.rows.push(row);
        ZBText.shown.push("");
        ZBText.said.push("");
      }
      return ZBText.rows;
    },

    // An empty row is named "blank", as screen readers call an empty line.
    blank: function (row, empty) {
      if (empty) row.setAttribute("aria-label", "blank");
      else row.removeAttribute("aria-label");
    },

    // A row as it is read out: its blanks run together, and so does a long
    // run of one symbol (a bar of blocks, a rule), which is read as one.
    spoken: function (text) {
      return text.replace(/([^\p{L}\p{N}\s])\1{3,}/gu, "$1").replace(/\s+/g, " ").trim();
    },

    log: function (entry) {
      const log = Module.screenTextLog;
      if (log) log.push(entry);
    },

    // The rows that changed since the live region last spoke, in order.
    announce: function (frame) {
      const s = Module.screen || {};
      const lines = [];
      for (let r = 0; r < ZBText.shown.length; ++r) {
        const bit = 1 << r;
        const selected = (ZBText.shownSelected & bit) !== 0;
        if (ZBText.shown[r] === ZBText.said[r] && selected === ((ZBText.saidSelected & bit) !== 0)) continue;
        const text = ZBText.spoken(ZBText.shown[r]);
        if (text) lines.push(selected ? "Selected: " + text : text);
      }
      ZBText.said = ZBText.shown.slice();
      ZBText.saidSelected = ZBText.shownSelected;
      if (!lines.length || !s.news) return;
      const shown = lines.slice(0, ZBText.maxNews);
      const more = lines.length - shown.length;
      if (more > 0) shown.push(more + (more === 1 ? " more row changed." : " more rows changed."));
      // A new node each time, so that the same words are spoken again.
      const news = document.createElement("div");
      shown.forEach(function (line) {
        const p = document.createElement("p");
        p.textContent = line;
        news.appendChild(p);
      });
      s.news.replaceChildren(news);
      ZBText.log({ news: shown, frame: frame });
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
      if (on !== ((ZBText.shownSelected & (1 << r)) !== 0)) rows[r].setAttribute("aria-selected", on ? "true" : "false");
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
    ZBText.announce(frame);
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
