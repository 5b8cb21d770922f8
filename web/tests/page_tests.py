#!/usr/bin/python3
"""The collection in a web page, in Debian's Chromium, headless.

The same key scripts run natively (the disk's programs, headless) and in the
page (its headless run) and must give the same text dumps, the same pictures
pixel for pixel and the same trace. Real key events reach the program as the
PC's keys, main.pac's marker outlives a reload, and the page says what it
cannot do. The screen's text reaches the accessibility tree as rows equal to
the text dumps, changes are announced once the screen is still, and axe-core
finds nothing to fault.

    web/tests/page_tests.py [--site build-web/web/site] [--disk build/disk]
"""

import argparse
import base64
import functools
import gzip
import importlib.machinery
import http.server
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

import xvfb as xvfb_server

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The page's processor time, measured as scripts/measure-web measures it.
measure_web = importlib.machinery.SourceFileLoader("measure_web", os.path.join(ROOT, "scripts", "measure-web")).load_module()

# One walk of each program, and one that goes from program to program.
WALKS = [
    ("zorblatt", "scenarios/zorblatt/joke_idiot.keys", "stop"),      # the title and a strip
    ("quizzard", "scenarios/quizzard/all_wrong.keys", "stop"),       # to the rating
    ("mazelock", "scenarios/mazelock/bump.keys", "stop"),            # a walk with bumps
    ("glittrix", "scenarios/glittrix/with_treasure.keys", "stop"),   # to an ending
    ("tintomat", "scenarios/tintomat/width_80.keys", "stop"),        # the colour chart
    ("tintomat", "scenarios/tintomat/typing_80.keys", "stop"),       # the typing area
    ("zorblatt", "web/tests/road.keys", "follow"),                   # menu, quiz, menu, out
]

# Every layout shift the browser counts (none made by input), in window.zbShifts.
SHIFTS_SEEN = """
    window.zbShifts = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (!e.hadRecentInput) zbShifts.push(e.value);
    }).observe({type: 'layout-shift', buffered: true});"""

SITE = os.path.join(ROOT, "build-web", "web", "site")
DISK = os.path.join(ROOT, "build", "disk")
AXE = os.path.join(ROOT, "web", "tests", "node_modules", "axe-core", "axe.min.js")
WAIT_S = 60

# The frames the screen's text stands still before the page announces it.
SETTLE_FRAMES = 30

# The keys of the key scripts as the browser reports them: code, key, keyCode.
NAMED_KEYS = {
    "enter": ("Enter", "Enter", 13), "esc": ("Escape", "Escape", 27), "tab": ("Tab", "Tab", 9),
    "backspace": ("Backspace", "Backspace", 8), "space": ("Space", " ", 32),
    "up": ("ArrowUp", "ArrowUp", 38), "down": ("ArrowDown", "ArrowDown", 40),
    "left": ("ArrowLeft", "ArrowLeft", 37), "right": ("ArrowRight", "ArrowRight", 39),
    "home": ("Home", "Home", 36), "end": ("End", "End", 35), "pgup": ("PageUp", "PageUp", 33),
    "pgdn": ("PageDown", "PageDown", 34), "ins": ("Insert", "Insert", 45), "del": ("Delete", "Delete", 46),
}
NAMED_KEYS.update({"f%d" % n: ("F%d" % n, "F%d" % n, 111 + n) for n in range(1, 13)})
MODIFIERS = {"shift": ("ShiftLeft", "Shift", 16, 8), "ctrl": ("ControlLeft", "Control", 17, 2),
             "alt": ("AltLeft", "Alt", 18, 1)}


def character_key(c):
    """A typed character as (code, key, keyCode, shifted)."""
    if c.isascii() and c.isalpha():
        return "Key" + c.upper(), c, ord(c.upper()), c.isupper()
    if c.isdigit():
        return "Digit" + c, c, ord(c), False
    if c == " ":
        return "Space", " ", 32, False
    if c == "<":
        return "Comma", "<", 188, True
    raise ValueError("no key for %r in the page's tests" % c)


def script_steps(script):
    """A key script as steps: ("key", modifiers, key) with key (code, key,
    keyCode, shifted) or ("alt-code", number), ("snap", NAME), ("wait", MS)."""
    steps = []
    for token in re.findall(r"<[^>]+>|[^\n]", script):
        if not token.startswith("<"):
            steps.append(("key", [], character_key(token)))
            continue
        name = token[1:-1]
        lower = name.lower()
        if lower.startswith("snap:"):
            steps.append(("snap", name[5:]))
        elif lower.startswith("wait:"):
            steps.append(("wait", int(name[5:])))
        elif lower == "lt":
            steps.append(("key", [], character_key("<")))
        elif re.fullmatch(r"alt-\d+", lower):
            steps.append(("alt-code", int(lower[4:])))
        else:
            *mods, base = lower.split("-")
            if base in NAMED_KEYS:
                steps.append(("key", mods, NAMED_KEYS[base] + (False,)))
            else:
                steps.append(("key", mods, character_key(name.split("-")[-1])))
    return steps


def data_files(disk):
    """The disk's data files: every regular file that is not a program."""
    for name in sorted(os.listdir(disk)):
        path = os.path.join(disk, name)
        if os.path.isfile(path) and not os.path.islink(path) and not os.access(path, os.X_OK):
            yield path


def native_run(program, keys, chain, name, work):
    """Runs a program of the disk headless in the folder `work` (which holds
    a copy of the disk's data files); returns its status and its files."""
    out = tempfile.mkdtemp(dir=work)
    with open(os.path.join(out, "keys.txt"), "w", encoding="utf-8") as f:
        f.write(keys)
    env = {k: v for k, v in os.environ.items() if not k.startswith("ZORBLATT_")}
    env.update(ZORBLATT_CONSOLE="headless", ZORBLATT_KEYS=os.path.join(out, "keys.txt"),
               ZORBLATT_SCREEN=os.path.join(out, name), ZORBLATT_TRACE=os.path.join(out, name + ".trace"),
               ZORBLATT_CHAIN=chain)
    run = subprocess.run([os.path.join(DISK, program)], cwd=os.path.join(work, "disk"), env=env,
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=WAIT_S)
    files = {}
    for f in os.listdir(out):
        if f != "keys.txt":
            with open(os.path.join(out, f), "rb") as fh:
                files[f] = fh.read()
    return run.returncode, files


def native_walk(program, keys_file, chain):
    """A walk's keys, its case name, and its native run on a scratch disk."""
    with open(os.path.join(ROOT, keys_file), encoding="utf-8") as f:
        keys = f.read()
    name = os.path.basename(keys_file)[:-len(".keys")]
    work = scratch_disk()
    try:
        return keys, name, native_run(program, keys, chain, name, work)
    finally:
        shutil.rmtree(work)


def scratch_disk():
    work = tempfile.mkdtemp(prefix="zorblatt-page-")
    os.mkdir(os.path.join(work, "disk"))
    for path in data_files(DISK):
        shutil.copy(path, os.path.join(work, "disk"))
    return work


def pixels(png):
    image = Image.open(io.BytesIO(png)).convert("RGB")
    return image.size, image.tobytes()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Browser(unittest.TestCase):
    """One Chromium and one server of the site for a class of tests."""

    arguments = []  # more of Chromium's, for a class of tests

    @classmethod
    def setUpClass(cls, site=None):
        cls.served = site or SITE
        cls.port = 0
        cls.start_server()
        cls.base = "http://127.0.0.1:%d/index.html" % cls.port
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        options.add_argument("--headless=new")
        options.add_argument("--window-size=1024,768")
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses its sandbox to root
        for a in cls.arguments:
            options.add_argument(a)
        cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        cls.driver.set_script_timeout(WAIT_S)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.stop_server()

    @classmethod
    def start_server(cls):
        """Serves the site (again on the same port, once it has had one)."""
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", cls.port),
                                                     functools.partial(QuietHandler, directory=cls.served))
        cls.port = cls.server.server_address[1]
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def stop_server(cls):
        if cls.server:
            cls.server.shutdown()
            cls.server.server_close()
            cls.server = None

    def open(self, **query):
        self.driver.get(self.base + ("?" + urllib.parse.urlencode(query) if query else ""))

    def wait_for(self, script, what):
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            value = self.driver.execute_script(script)
            if value:
                return value
            time.sleep(0.05)
        self.fail("the page did not get to " + what)

    def page_run(self, program, keys, chain, name, kept=False, **more):
        query = dict(run="headless", program=program, keys=keys, chain=chain, name=name, **more)
        if kept:
            query["disk"] = "kept"
        self.open(**query)
        run = self.wait_for("return window.zorblattRun || null", "the end of the run " + name)
        self.assertEqual(run["errors"], [], name)
        return run["status"], {f: base64.b64decode(b) for f, b in run["files"].items()}

    def axe_violations(self, axe):
        """What axe-core finds wrong with the page as it is now."""
        self.driver.execute_script(axe)
        return self.driver.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "axe.run(document).then(function (r) { done(r.violations.map(function (v) {"
            "  return v.id + ': ' + v.help + ' ' + v.nodes.map(function (n) { return n.html; }).join(' | ');"
            "})); }, function (e) { done(['axe failed: ' + e]); });")

    def assert_same_run(self, native, page, what):
        self.assertEqual(page[0], native[0], what + ": exit status")
        self.assertEqual(sorted(page[1]), sorted(native[1]), what + ": the files written")
        for f, expected in native[1].items():
            got = page[1][f]
            if f.endswith(".png"):
                self.assertEqual(pixels(got), pixels(expected), "%s: %s pixel for pixel" % (what, f))
            else:
                self.assertEqual(got.decode("utf-8"), expected.decode("utf-8"), "%s: %s" % (what, f))


class Page(Browser):
    def test_walks_give_what_they_give_natively(self):
        for program, keys_file, chain in WALKS:
            with self.subTest(walk=keys_file):
                keys, name, native = native_walk(program, keys_file, chain)
                self.assertTrue(any(f.endswith(".png") for f in native[1]), keys_file)
                self.assert_same_run(native, self.page_run(program, keys, chain, name), keys_file)

    # Real key events, as the browser's input gives them to the page.
    def key(self, kind, code, key_name, vk, modifiers=0, location=0):
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": kind, "code": code, "key": key_name, "windowsVirtualKeyCode": vk,
            "modifiers": modifiers, "location": location})

    def press(self, code, key_name, vk, modifiers=0, location=0):
        self.key("rawKeyDown", code, key_name, vk, modifiers, location)
        self.key("keyUp", code, key_name, vk, modifiers, location)

    def held(self, code, key_name, vk, modifier, presses):
        self.key("rawKeyDown", code, key_name, vk, modifier, 1)
        for p in presses:
            self.press(*p[:3], modifier, *p[3:])
        self.key("keyUp", code, key_name, vk, 0, 1)

    def type_step(self, step):
        """Types one key of a key script with real key events."""
        if step[0] == "alt-code":
            digits = [("Numpad" + d, d, 96 + int(d), 3) for d in str(step[1])]
            self.held("AltLeft", "Alt", 18, 1, digits)
            return
        _, mods, (code, key_name, vk, shifted) = step
        held = [MODIFIERS[m] for m in mods] + ([MODIFIERS["shift"]] if shifted and "shift" not in mods else [])
        flags = 0
        for mcode, mkey, mvk, bit in held:
            flags |= bit
            self.key("rawKeyDown", mcode, mkey, mvk, flags, 1)
        self.press(code, key_name, vk, flags)
        for mcode, mkey, mvk, bit in reversed(held):
            flags &= ~bit
            self.key("keyUp", mcode, mkey, mvk, flags, 1)

    def type_script(self, script):
        for step in script_steps(script):
            self.type_step(step)

    def open_live(self, program, **more):
        """The program in the page as a visitor has it, from a fresh start,
        with the key and screen-text logs."""
        self.open(fresh="", program=program, mute="", keylog="", textlog="", **more)
        self.wait_for("return location.search.indexOf('fresh') < 0 && window.zorblattFirstFrame !== undefined",
                      "the first frame of " + program)

    def wait_still(self, keys):
        """Waits until the program has read `keys` keys and its screen's text
        has then stood still (the page says so after every key and change)."""
        return self.wait_for(
            "var given = Module.keysGiven, log = Module.screenTextLog;"
            "if (given.length < %d) return null;"
            "for (var i = log.length - 1; i >= 0; --i) {"
            "  if (log[i].settled !== undefined) return log;"
            "  if (log[i].rows || log[i].key) return null;"
            "}"
            "return null;" % keys, "a still screen after %d keys" % keys)

    def ax_tree(self):
        """The page's accessibility tree as Chromium gives it to assistive
        technology: (role, name, properties, text below) of each node, in order."""
        self.driver.execute_cdp_cmd("Accessibility.enable", {})
        nodes = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        by_id = {n["nodeId"]: n for n in nodes}

        def text(n):
            if n.get("role", {}).get("value") == "StaticText":
                return [n.get("name", {}).get("value", "")]
            return [t for c in n.get("childIds", []) if c in by_id for t in text(by_id[c])]

        out = []
        for n in nodes:
            if n.get("ignored"):
                continue
            props = {p["name"]: p["value"].get("value") for p in n.get("properties", [])}
            out.append((n.get("role", {}).get("value"), n.get("name", {}).get("value", ""), props, text(n)))
        return out

    def ax_options(self):
        """The screen's rows in the tree: (text, current) of each item of
        its list (an empty one is named "blank"); current as the row marks
        the screen's choice (aria-current, which the tree does not list)."""
        rows = [" ".join("".join(text).split()) or name.strip()
                for role, name, props, text in self.ax_tree() if role == "listitem"]
        current = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#screen-text li'), function (r) {"
            "  return r.getAttribute('aria-current') === 'true'; })")
        return list(zip(rows, current)) if len(rows) == len(current) else [(r, None) for r in rows]

    def ax_news(self):
        """What the live region holds (one line of text), by its words."""
        regions = [t for role, _, props, t in self.ax_tree() if props.get("live") == "polite" and role != "StaticText"]
        self.assertTrue(regions, "a live region")
        return " ".join(" ".join(regions[0]).split())

    def wait_options(self, condition, what):
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            options = self.ax_options()
            if condition([name for name, _ in options]):
                return options
            time.sleep(0.05)
        self.fail("the accessibility tree did not get " + what + ": " + repr(self.ax_options()))

    def test_real_keys_reach_the_program_as_the_pcs_keys(self):
        self.open(program="tintomat", keylog="", mute="")
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        alt, ctrl = 1, 2
        self.press("F1", "F1", 112)
        self.press("F5", "F5", 116)
        self.held("AltLeft", "Alt", 18, alt, [("F4", "F4", 115)])
        self.held("ControlLeft", "Control", 17, ctrl, [("Home", "Home", 36)])
        self.held("AltLeft", "Alt", 18, alt, [("Numpad1", "1", 97, 3), ("Numpad3", "3", 99, 3), ("Numpad0", "0", 96, 3)])
        self.held("AltLeft", "Alt", 18, alt, [("Equal", "=", 187)])
        expected = [[0, 59], [0, 63], [0, 107], [0, 119], [130], [0, 131]]
        given = self.wait_for("var k = Module.keysGiven; return k && k.length >= %d ? k : null" % len(expected),
                              "the keys")
        self.assertEqual(given, expected)
        # Alt+Enter is the page's own: full screen, and no key for the program.
        self.held("AltLeft", "Alt", 18, alt, [("Enter", "Enter", 13)])
        self.wait_for("return document.fullscreenElement && document.fullscreenElement.id === 'screen-box'",
                      "full screen")
        self.assertEqual(self.driver.execute_script("return Module.keysGiven"), expected)
        self.driver.execute_script("document.exitFullscreen()")

    def test_the_speaker_stream_holds_each_bump_whole_and_f12_mutes_it(self):
        self.open(program="mazelock", audiolog="")
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        self.press("Digit1", "1", 49)  # the first key starts the page's sound
        shift = 8

        def bump_down(times):
            for _ in range(times):
                self.held("ShiftLeft", "Shift", 16, shift, [("F1", "F1", 112)])

        def settled_sound():
            # The stream once it has stopped growing (the maze takes a while to generate).
            deadline, count, since = time.monotonic() + WAIT_S, -1, time.monotonic()
            while time.monotonic() < deadline:
                n = self.driver.execute_script("return Module.audioGiven.length")
                if n != count:
                    count, since = n, time.monotonic()
                elif n > 0 and time.monotonic() - since > 1.0:
                    return self.driver.execute_script("return Module.audioGiven")
                time.sleep(0.05)
            self.fail("no sound")

        bump_down(8)
        chunks = settled_sound()
        rate = chunks[0]["rate"]
        stream = {}
        for c in chunks:
            for i, v in enumerate(c["samples"]):
                stream[c["start"] + i] = v
        # Stretches of sound: bumps, one or more back to back. A swing of
        # the wave never lands on zero; only silence is zero.
        stretches, first, last = [], None, None
        for frame in sorted(stream):
            if stream[frame] == 0:
                continue
            if last is not None and frame == last + 1:
                last = frame
                continue
            if first is not None:
                stretches.append((first, last))
            first = last = frame
        stretches.append((first, last))
        # A bump: 275 Hz for 2 ticks and 300 Hz for 3, back to back; the
        # edge at its end ramps down over two more samples.
        bump = 5 / 18.2 * rate
        for first, last in stretches:
            length = last - first + 1
            bumps = round(length / bump)
            self.assertGreaterEqual(bumps, 1, "sound at %d" % first)
            self.assertAlmostEqual(length, bumps * bump + 2, delta=bumps, msg="sound at %d" % first)
            swings = sum(1 for f in range(first, last) if (stream[f] > 0) != (stream[f + 1] > 0))
            self.assertAlmostEqual(swings, bumps * 2 * (275 * 2 + 300 * 3) / 18.2, delta=2 * bumps,
                                   msg="sound at %d" % first)
        # Muted, the stream holds silence, which the page does not even send.
        self.press("F12", "F12", 123)
        self.assertEqual(self.driver.execute_script("return document.getElementById('mute').textContent"),
                         "Sound off (F12)")
        time.sleep(0.3)
        before = self.driver.execute_script("return Module.audioGiven.length")
        bump_down(3)
        time.sleep(1.5)
        self.assertEqual(self.driver.execute_script("return Module.audioGiven.length"), before)

    # ---- the screen's text for assistive technology

    def test_the_rows_are_the_text_dump_of_the_same_moment(self):
        # Each walk typed with real keys into the page as a visitor has it.
        # At each snap, once the rows show what the native run's dump of it
        # shows, a dump is written at that very frame and compared with the
        # rows of the same moment.
        for program, keys_file, chain in WALKS:
            with self.subTest(walk=keys_file):
                keys, name, (_, native) = native_walk(program, keys_file, chain)
                self.open_live(program, snap="")
                typed = 0
                for step in script_steps(keys):
                    if step[0] in ("key", "alt-code"):
                        self.type_step(step)
                        typed += 1
                        # As a person types: each key taken before the next.
                        self.wait_for("return Module.keysGiven.length >= %d" % typed, "key %d taken" % typed)
                    elif step[0] == "snap":
                        expected = native["%s-%s.txt" % (name, step[1])].decode("utf-8")
                        self.snap_when_rows_show(step[1], expected)
                        dump, rows = self.wait_for(
                            "var n = %s; return Module.snapText(n) !== null && [Module.snapText(n), Module.snapRows[n]]"
                            % json.dumps(step[1]), "the screen of the native dump %s:\n%s" % (step[1], expected))
                        self.assert_rows_are_the_dump(rows, dump, "%s at %s" % (keys_file, step[1]))

    def snap_when_rows_show(self, name, dump):
        """Has the page ask for the dump NAME at the first frame whose rows
        show what `dump` shows (by assert_rows_are_the_dump's rule): it is
        written once the program then looks for a key."""
        self.driver.execute_script("""
            var name = arguments[0], dump = arguments[1].split("\\n");
            var graphics = dump.join("").indexOf("\\u00b7") >= 0;
            function shows(rows) {
              if (!graphics) return rows.join("\\n") + "\\n" === dump.join("\\n");
              return dump.every(function (line, r) {
                for (var c = 0; c < line.length; ++c) {
                  if (/[A-Za-z0-9]/.test(line[c]) && (rows[r] || "")[c] !== line[c]) return false;
                }
                return true;
              });
            }
            Module.snapWhen = function (rows) {
              if (!shows(rows)) return null;
              Module.snapWhen = null;
              return name;
            };
            var rows = Array.from(document.querySelectorAll("#screen-text li"), function (r) {
              return r.textContent; });
            if (shows(rows)) { Module.snapWhen = null; Module.snap(name); }
            """, name, dump)

    def assert_rows_are_the_dump(self, rows, dump, what):
        """A text mode's rows are its dump. A graphics dump holds the cells
        whose lit pixels draw a character exactly and a dot for the others,
        where the rows hold what the finder found (text off the grid, in
        boxes, in two colours) and no blocks or lines of a picture: each
        letter and digit of the dump is in the rows in its place."""
        rows, dump = rows.split("\n"), dump.split("\n")
        self.assertEqual(len(rows), len(dump), what)
        if "\u00b7" not in "".join(dump):
            self.assertEqual(rows, dump, what)
            return
        for r, (row, line) in enumerate(zip(rows, dump)):
            for c, ch in enumerate(line):
                if ch.isascii() and ch.isalnum():
                    self.assertEqual(row[c:c + 1], ch, "%s: row %d column %d\n%s\n%s" % (what, r + 1, c + 1, line, row))

    def test_the_quiz_reads_as_text_and_says_what_changed(self):
        self.open_live("quizzard")
        question = "How do you spell relief?"
        answers = ["A. R E L I F E", "B. R E L E E F", "C. R E L E I F", "D. No more ZORBLATT!"]
        self.type_script("<Enter>")
        options = self.wait_options(lambda names: question in names and answers[3] in names, "the first question")
        names = [name for name, _ in options]
        for answer in answers:
            self.assertIn(answer, names)
        self.assertEqual(len(options), 25, "one option a row")
        self.wait_still(1)
        self.assertIn(question, self.ax_news())

        self.type_script("A")
        self.wait_options(lambda names: "Press <ESC> to quit, <Space Bar> to continue." in names, "the answer")
        log = self.wait_still(2)
        after_key = max(i for i, e in enumerate(log) if "key" in e)
        news = [line for e in log[after_key:] if "news" in e for line in e["news"]]
        self.assertEqual(self.ax_news(), " ".join([e for e in log if "news" in e][-1]["news"]),
                         "the live region's last words, as one text")
        for changed in ["Press [A] [B] [C] [D] <A>", "WRONG", "The correct answer is: D",
                        "Press <ESC> to quit, <Space Bar> to continue.", "Selected: D. NO MORE ZORBLATT!"]:
            self.assertIn(changed, news)
        for unchanged in [question, "Question # 1", "Press <ESC> to quit."] + answers:
            self.assertNotIn(unchanged, news)
        self.assertEqual([name for name, selected in self.ax_options() if selected], ["D. NO MORE ZORBLATT!"])

        with open(os.path.join(ROOT, "scenarios", "quizzard", "all_wrong-q02.txt"), encoding="utf-8") as f:
            second = f.read().split("\n")[4].strip()
        self.type_script("<Space>")
        options = self.wait_options(lambda names: second in names, "the second question")
        self.assertNotIn(question, [name for name, _ in options])
        self.assertEqual([name for name, selected in options if selected], [])

    def test_the_menu_scrolls_its_entries_and_says_so_once_still(self):
        # The menu marks no choice: its entries are a list that the arrows
        # scroll, one row a pass, until its end.
        self.open_live("zorblatt")
        self.wait_options(lambda names: "Nine entries. Choose one wisely." in names, "the menu")
        start = len(self.wait_still(0))
        options = self.ax_options()
        self.assertIn("ZORBLATT MAIN MENU", [name for name, _ in options])
        self.assertEqual([name[0] for name, _ in options if re.match(r"[a-i] [a-z]{5,} ", name)], list("abcde"))
        self.assertEqual([name for name, selected in options if selected], [])
        self.type_script("<Down>")
        self.wait_options(lambda names: "i fakecred who to blame, roughly" in names, "the last entry")
        scroll = self.wait_still(1)[start:]
        options = self.ax_options()
        self.assertEqual([name[0] for name, _ in options if re.match(r"[a-i] [a-z]{5,} ", name)], list("fghi"))
        changes = [e["frame"] for e in scroll if "rows" in e]
        news = [e for e in scroll if "news" in e]
        self.assertGreater(len(changes), 10, "the list scrolls row by row")
        self.assertEqual(len(news), 1, "one announcement, once the list stopped")
        self.assertGreaterEqual(news[0]["frame"] - changes[-1], SETTLE_FRAMES)
        self.assertIn("i fakecred who to blame, roughly", news[0]["news"])
        self.assertNotIn("The keys, and what they do:", news[0]["news"])

    def test_a_moving_choice_is_the_selected_row(self):
        # The colour chart marks the chosen colours with pointers: F3 moves
        # the foreground's from white to gray.
        self.open_live("tintomat")
        self.type_script("n8")
        options = self.wait_options(lambda names: "Hueglimmero" in " ".join(names), "the colour chart")
        self.wait_still(2)
        self.assertEqual([name.split("\u2590")[0] for name, selected in self.ax_options() if selected], ["black", "white"])
        self.type_script("<F3>")
        self.wait_still(3)
        self.assertEqual([name.split("\u2590")[0] for name, selected in self.ax_options() if selected], ["black"])
        last = [e for e in self.driver.execute_script("return Module.screenTextLog") if "news" in e][-1]["news"]
        self.assertTrue([line for line in last if line.startswith("Selected: black\u2590\u25c4B")
                         and "gray\u2590\u25c4F" in line], "the move announced as a selection")
        self.assertIn(" ".join(last), self.ax_news())

    def test_an_animated_screen_is_announced_only_once_still(self):
        # The maze's generation screen counts for seconds, frame by frame.
        self.open_live("mazelock")
        self.type_script("1")
        log = self.wait_for("var log = Module.screenTextLog; return log.some(function (e) {"
                            "  return e.news && e.news.join(' ').indexOf('Whoops') >= 0; }) ? log : null",
                            "the generation screen's pause")
        changes = [e["frame"] for e in log if "rows" in e]
        news = [e for e in log if "news" in e]
        counting = [b - a for a, b in zip(changes, changes[1:]) if b - a < SETTLE_FRAMES]
        self.assertGreater(len(counting), 20, "the counter runs frame by frame")
        # While the counter runs, only the rows above it are said (once
        # still); the counter itself once it stops, at the pause.
        for e in news:
            if [f for f in changes if e["frame"] - SETTLE_FRAMES < f <= e["frame"]]:
                self.assertFalse([line for line in e["news"] if line.startswith("Calculating")],
                                 "the counter announced while it ran: %s" % e["news"])
        waiting = [i for i, e in enumerate(news) if "Please wait while I generate the maze." in e["news"]]
        pause = [i for i, e in enumerate(news) if "Whoops, where was I?" in e["news"]]
        self.assertTrue(waiting and pause and waiting[0] < pause[0], "the rows above the counter said while it ran")
        self.assertEqual(len([line for e in news[:pause[0] + 1] for line in e["news"] if line.startswith("Calculating")]),
                         1)

    def test_a_key_that_changes_nothing_announces_nothing(self):
        self.open_live("quizzard")
        self.type_script("<Enter>")
        log = self.wait_still(1)
        before = len([e for e in log if "news" in e])
        self.type_script("x")  # not an answer
        log = self.wait_still(2)
        self.assertEqual(len([e for e in log if "news" in e]), before)

    def test_tab_is_the_programs_and_ctrl_bracket_leaves_the_screen(self):
        self.open_live("tintomat")
        self.type_script("n8<Tab>")
        self.wait_for("return Module.keysGiven.length >= 3", "the keys")
        self.assertEqual(self.driver.execute_script("return Module.keysGiven[2]"), [9])
        self.assertEqual(self.driver.execute_script("return document.activeElement.id"), "screen")
        self.held("ControlLeft", "Control", 17, 2, [("BracketRight", "]", 221)])
        self.assertEqual(self.driver.execute_script("return document.activeElement.id"), "mute")
        # On the page's controls, keys are the page's: Enter presses the button.
        given = self.driver.execute_script("return Module.keysGiven.length")
        self.press("Enter", "Enter", 13)
        self.wait_for("return document.getElementById('mute').getAttribute('aria-pressed') === 'true'", "muted")
        self.assertEqual(self.driver.execute_script("return Module.keysGiven.length"), given)
        # A button pressed with the keyboard keeps the focus; Tab goes on to the next.
        self.assertEqual(self.driver.execute_script("return document.activeElement.id"), "mute")
        self.press("Tab", "Tab", 9)
        self.assertEqual(self.driver.execute_script("return document.activeElement.id"), "fullscreen")

    def test_nothing_moves_once_the_page_is_laid_out(self):
        # The page gives the screen's box its size before the module sizes
        # it for the window, the same size: in a laptop's window, a smaller
        # one and one where the screen is twice its size, no layout shift.
        added = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": SHIFTS_SEEN})
        try:
            for width, height, scale in ((1350, 940, 1), (1280, 800, 1), (1600, 1300, 2)):
                with self.subTest(size="%dx%d" % (width, height)):
                    self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                        "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
                    self.open(program="glittrix", mute="")
                    self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
                    time.sleep(1)
                    self.assertEqual(self.driver.execute_script("return zbShifts"), [])
                    box = self.driver.execute_script(
                        "const r = document.getElementById('screen-box').getBoundingClientRect();"
                        "return [r.width * devicePixelRatio, r.height * devicePixelRatio]")
                    self.assertEqual(box, [704 * scale, 528 * scale])
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})

    def test_a_click_on_a_page_button_gives_the_keys_back_to_the_screen(self):
        self.open_live("tintomat")
        for button in ("mute", "fullscreen", "mute"):
            with self.subTest(button=button):
                given = self.driver.execute_script("return Module.keysGiven.length")
                was = self.driver.execute_script("return document.getElementById('mute').getAttribute('aria-pressed')")
                self.driver.find_element(By.ID, button).click()  # a real mouse click
                self.assertEqual(self.driver.execute_script("return document.activeElement.id"), "screen")
                self.type_script("x")
                self.wait_for("return Module.keysGiven.length > %d" % given, "the key after a click on " + button)
                if button == "mute":  # the click acted, and the key after it did not act again
                    self.assertNotEqual(self.driver.execute_script(
                        "return document.getElementById('mute').getAttribute('aria-pressed')"), was)
                self.driver.execute_script("if (document.fullscreenElement) document.exitFullscreen();")

    def test_axe_finds_no_violation(self):
        with open(AXE, encoding="utf-8") as f:
            axe = f.read()
        for program, keys, shows in [("zorblatt", "", "The keys, and what they do:"), ("quizzard", "<Enter>", "Question # 1"),
                                     ("glittrix", "x", "You are in a cave.")]:
            with self.subTest(program=program):
                self.open_live(program)
                self.type_script(keys)
                self.wait_options(lambda names: any(shows in n for n in names), program + "'s screen")
                self.assertEqual(self.axe_violations(axe), [], program)

    def test_the_marker_outlives_a_reload(self):
        # Natively: the menu's choice of the quiz leaves its marker on the
        # disk, and the menu started again on that disk skips its title.
        work = scratch_disk()
        try:
            native_choice = native_run("zorblatt", "b", "stop", "choice", work)
            native_again = native_run("zorblatt", "", "stop", "again", work)
            native_fresh_work = scratch_disk()
            native_fresh = native_run("zorblatt", "", "stop", "again", native_fresh_work)
            shutil.rmtree(native_fresh_work)
        finally:
            shutil.rmtree(work)
        self.assertNotEqual(native_again[1]["again.trace"], native_fresh[1]["again.trace"], "the marker changes nothing")

        self.open(fresh="")  # forgets the kept disk, then starts the menu
        self.wait_for("return location.search === '' && window.zorblattFirstFrame !== undefined", "a fresh start")
        self.assert_same_run(native_choice, self.page_run("zorblatt", "b", "stop", "choice", kept=True), "choice")
        self.assert_same_run(native_again, self.page_run("zorblatt", "", "stop", "again", kept=True), "after a reload")
        # The page's fresh start forgets it again.
        self.open(fresh="")
        self.wait_for("return location.search === '' && window.zorblattFirstFrame !== undefined", "a fresh start")
        self.assert_same_run(native_fresh, self.page_run("zorblatt", "", "stop", "again", kept=True), "fresh start")

    def test_return_ends_the_collection_with_a_line_that_says_so(self):
        self.open(program="return")
        text = self.wait_for("return document.getElementById('message').textContent", "the end line")
        self.assertIn("The collection has ended", text)

    def test_an_unknown_program_is_named_on_the_page(self):
        self.open(program="nosuch")
        text = self.wait_for("return document.getElementById('message').textContent", "the message")
        self.assertIn("nosuch: not a program of this collection", text)

    def test_without_webassembly_or_unpacking_the_page_says_it_cannot_run(self):
        for missing, why in (("WebAssembly", "it has no WebAssembly"), ("DecompressionStream", "cannot unpack")):
            added = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                                {"source": "delete window.%s;" % missing})
            try:
                self.open()
                text = self.wait_for("return document.getElementById('message').textContent", "the message")
                self.assertIn("cannot run the collection", text)
                self.assertIn(why, text)
                # Nothing was asked for: no file fetched, no module started.
                self.assertEqual(self.driver.execute_script(
                    "return performance.getEntriesByType('resource').filter(e => e.name.includes('.gz')).length"), 0)
                self.assertFalse(self.driver.execute_script("return !!document.querySelector('script[src]')"))
            finally:
                self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                            {"identifier": added["identifier"]})


class Phone(Browser):
    """The page on a 390x844 touch phone (Chromium's touch emulation): taps
    through the touch keys, typing through the phone's keyboard."""

    def setUp(self):
        self.emulate(390, 844)

    def tearDown(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def emulate(self, width, height):
        upright = height > width
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 3, "mobile": True,
            "screenOrientation": {"type": "portraitPrimary" if upright else "landscapePrimary",
                                  "angle": 0 if upright else 90}})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def touch(self, kind, x=0, y=0):
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [] if kind == "touchEnd" else [{"x": x, "y": y}]})

    def centre(self, name):
        """The middle of the shown button of that name (its label, or its text)."""
        found = self.driver.execute_script("""
            for (const b of document.querySelectorAll('button, canvas')) {
              const r = b.getBoundingClientRect();
              if ((b.getAttribute('aria-label') || b.textContent) === arguments[0] && r.width > 0)
                return [r.left + r.width / 2, r.top + r.height / 2];
            }
            return null;""", name)
        self.assertIsNotNone(found, "no button " + name)
        return found

    def tap(self, name):
        x, y = self.centre(name)
        self.touch("touchStart", x, y)
        self.touch("touchEnd")

    def tap_screen(self):
        x, y = self.driver.execute_script(
            "const r = document.getElementById('screen').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];")
        self.touch("touchStart", x, y)
        self.touch("touchEnd")

    def type(self, text):
        self.wait_for("return document.activeElement && document.activeElement.id === 'type'", "the phone's keyboard")
        self.driver.execute_cdp_cmd("Input.insertText", {"text": text})

    def walk(self, steps, **query):
        """Opens the page, and takes each step (an action and the same keys in
        a key script's notation) once the program waits for a key with none
        waiting; then the page's dump must be the native run's of the same
        keys, each given when the program waits as well."""
        program = query.pop("program", "zorblatt")
        self.open(program=program, snap="", **query)
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        script = "<snap:s0>"
        for n, (action, keys) in enumerate(steps, 1):
            self.wait_for("return Module._zb_waiting && Module._zb_waiting() === 1", "a wait for a key before " + keys)
            action()
            script += keys + "<snap:s%d>" % n
        self.wait_for("return Module._zb_waiting && Module._zb_waiting() === 1", "the end")
        self.driver.execute_script("Module.snap('end')")
        dumped = self.wait_for("return Module.snapText('end')", "the snap")
        work = scratch_disk()
        try:
            status, files = native_run(program, script, "follow", "run", work)
        finally:
            shutil.rmtree(work)
        self.assertEqual(dumped, files["run-s%d.txt" % len(steps)].decode("utf-8"), script)
        return dumped

    def test_a_touch_user_plays_the_quiz_from_the_menu_to_its_rating(self):
        # The quiz rates a whole pass (an early stop only counts), so all 20.
        tap = lambda name: lambda: self.tap(name)
        go_on = tap("Space, go on")
        steps = [(tap("b"), "b"), (go_on, "<Space>")]
        for answer in "ABCDABCDABCDABCDABCD":
            steps += [(tap(answer), answer), (go_on, "<Space>")]
        screen = self.walk(steps, fresh="")
        self.assertIn("You got 7 questions right", screen)
        self.assertIn("insanity", screen)  # the rating

    def test_a_touch_user_types_adventure_commands_on_the_phones_keyboard(self):
        def first():
            self.tap_screen()
            self.type("x")
        enter = lambda: self.tap("Enter")
        screen = self.walk([(first, "x"), (lambda: self.type("look"), "look"), (enter, "<Enter>"),
                            (lambda: self.type("get treasure"), "get treasure"), (enter, "<Enter>")],
                           program="glittrix")
        self.assertIn("get treasure", screen)

    def test_dictated_text_arrives_whole(self):
        # 200 characters given to the phone keyboard's input in one go, as
        # dictation gives them: the PC's 15-key buffer would keep 15.
        text = ("Look at the glittering Thing, then take it and go North; " * 4)[:200]

        def first():
            self.tap_screen()
            self.type("x")
        screen = self.walk([(first, "x"), (lambda: self.type(text), text), (lambda: self.tap("Enter"), "<Enter>")],
                           program="glittrix")
        squeezed = lambda t: "".join(t.split())
        self.assertIn(squeezed(text), squeezed(screen))

    def test_a_touch_user_walks_the_maze_on_its_pad(self):
        tap = lambda name: lambda: self.tap(name)
        up, down = tap("Up: Ctrl Home"), tap("Down: Shift F1")
        self.walk([(tap("1"), "1"), (up, "<Ctrl-Home>"), (up, "<Ctrl-Home>"), (down, "<Shift-F1>"),
                   (tap("Left: 5"), "5"), (tap("Right: Alt equals"), "<Alt-=>"), (up, "<Ctrl-Home>")],
                  program="mazelock")

    def test_a_touch_user_opens_the_colour_chart_and_uses_the_latching_alt(self):
        def first():
            self.tap_screen()
            self.type("n")

        def alt_f4():
            self.tap("Alt (held for the next key)")
            self.tap("F4")

        screen = self.walk([(first, "n"), (lambda: self.type("8"), "8"), (lambda: self.tap("F1"), "<F1>"),
                            (alt_f4, "<Alt-F4>"), (lambda: self.tap("F10"), "<F10>")], program="tintomat")
        self.assertIn("(Y/N/Q)", screen)
        self.assertEqual(self.driver.execute_script(
            "return document.querySelector('[aria-label^=\"Alt\"]').getAttribute('aria-pressed')"), "false")

    def test_every_other_key_is_behind_one_button(self):
        self.open(program="tintomat", keylog="")
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        self.tap("All keys")
        self.tap("F9")
        self.tap("Ctrl (held for the next key)")
        self.tap("Home")
        self.tap("Shift (held for the next key)")
        self.tap("F1")
        # Alt stays held through the keypad's digits, and gives their code when let go.
        self.tap("Alt (held for the next key)")
        for d in "130":
            self.tap("Keypad " + d)
        self.tap("Alt (held for the next key)")
        # A held button repeats as a held key does.
        x, y = self.centre("Down")
        self.touch("touchStart", x, y)
        self.wait_for("return Module.keysGiven.filter(k => k[0] === 0 && k[1] === 80).length >= 3", "key repeat")
        self.touch("touchEnd")
        given = self.driver.execute_script("return Module.keysGiven")
        self.assertEqual(given[:4], [[0, 67], [0, 119], [0, 84], [130]])
        self.assertTrue(all(k == [0, 80] for k in given[4:]), given)
        self.tap("Program keys")
        self.assertEqual(self.centre("F10") is not None, True)

    def test_the_bar_changes_with_each_program_start(self):
        self.open(fresh="")
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        bar = "return document.querySelector('.zb-bar').getAttribute('aria-label')"
        self.assertEqual(self.driver.execute_script(bar), "Keys for zorblatt")
        self.wait_for("return Module._zb_waiting() === 1", "the menu")
        self.tap("f")
        self.wait_for(bar.replace("return ", "return ") + " === 'Keys for mazelock'", "the maze's keys")
        self.centre("Up: Ctrl Home")

    def test_a_tap_on_an_entrys_line_of_the_menu_is_its_letter(self):
        self.open(fresh="", keylog="", mute="")
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        self.wait_for("return Module._zb_waiting() === 1", "the menu")
        rows = self.driver.execute_script(
            "return [...document.querySelectorAll('#screen-text li')].map(e => e.textContent)")

        def tap_row(r):
            x, y = self.driver.execute_script("""const c = document.getElementById('screen').getBoundingClientRect();
                return [c.left + c.width / 2, c.top + (arguments[0] + 0.5) / 25 * c.height];""", r)
            self.touch("touchStart", x, y)
            self.touch("touchEnd")

        # A line that only mentions the letters is no entry's.
        helps = [r for r, text in enumerate(rows) if text.strip().startswith("a to i")]
        self.assertEqual(len(helps), 1, rows)
        tap_row(helps[0])
        tap_row(0)
        time.sleep(0.5)
        self.assertEqual(self.driver.execute_script("return Module.keysGiven"), [])
        quiz = [r for r, text in enumerate(rows) if text.split()[:2] == ["b", "quizzard"]]
        self.assertEqual(len(quiz), 1, rows)
        tap_row(quiz[0])
        self.wait_for("return document.querySelector('.zb-bar').getAttribute('aria-label') === 'Keys for quizzard'",
                      "the quiz")
        self.assertEqual(self.driver.execute_script("return Module.keysGiven"), [[ord("b")]])

    def layout(self):
        return self.driver.execute_script("""
            const box = document.getElementById('screen-box').getBoundingClientRect();
            const keys = [...document.querySelectorAll('#keys button')].map(b => b.getBoundingClientRect())
              .filter(r => r.width > 0);
            return {scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight,
                    width: innerWidth, height: innerHeight, box: [box.left, box.top, box.right, box.bottom],
                    keysBottom: Math.max(...keys.map(r => r.bottom)), keysLeft: Math.min(...keys.map(r => r.left)),
                    keysTop: Math.min(...keys.map(r => r.top)), scale: visualViewport.scale};""")

    def test_portrait_and_landscape_fit_the_phone(self):
        for width, height in ((390, 844), (844, 390)):
            with self.subTest(size="%dx%d" % (width, height)):
                self.emulate(width, height)
                for program in ("zorblatt", "quizzard", "mazelock", "glittrix", "tintomat"):
                    self.open(program=program, mute="")
                    self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
                    got = self.layout()
                    what = "%s at %dx%d: %s" % (program, width, height, got)
                    self.assertEqual((got["width"], got["height"]), (width, height), what)
                    self.assertLessEqual(got["scrollWidth"], width, what)
                    self.assertLessEqual(got["scrollHeight"], height, what)
                    left, top, right, bottom = got["box"]
                    self.assertGreaterEqual(left, 0, what)
                    self.assertLessEqual(right, width + 0.5, what)
                    self.assertAlmostEqual((right - left) / (bottom - top), 4 / 3, delta=0.01, msg=what)
                    self.assertLessEqual(got["keysBottom"], height, what)
                    if height > width:  # the screen across the width, the keys below it
                        self.assertAlmostEqual(right - left, width, delta=1, msg=what)
                        self.assertGreaterEqual(got["keysTop"], bottom, what)
                    else:  # the keys beside it
                        self.assertGreaterEqual(got["keysLeft"], right, what)
        # A double tap does not zoom.
        self.emulate(390, 844)
        self.open(program="tintomat", mute="")
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        for _ in range(2):
            self.tap_screen()
        time.sleep(0.5)
        self.assertEqual(self.layout()["scale"], 1)

    # Phones and tablets, upright and on their side (all at 3 device pixels a CSS pixel).
    SIZES = ((360, 640), (390, 844), (412, 915), (844, 390), (640, 360), (768, 1024), (1024, 768))

    FINGER_CHECK = """
        const problems = [], keys = document.getElementById('keys');
        const box = document.getElementById('screen-box').getBoundingClientRect();
        const shown = [...document.querySelectorAll('#keys button, #bar button, #bar a')]
          .filter(b => b.getClientRects().length && getComputedStyle(b).visibility !== 'hidden');
        for (const b of shown) {
          b.scrollIntoView({block: 'nearest'});  // within the key area, where it scrolls
          const r = b.getBoundingClientRect(), name = b.getAttribute('aria-label') || b.textContent;
          const say = (what) => problems.push(name + ': ' + what);
          if (r.width < 44 || r.height < 44) say(r.width.toFixed(1) + 'x' + r.height.toFixed(1));
          if (b.scrollWidth > b.clientWidth + 1) say('label cut');
          if (r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight) say('outside the viewport');
          if (r.left < box.right && r.right > box.left && r.top < box.bottom && r.bottom > box.top) say('over the screen');
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          if (!hit || !b.contains(hit)) say('under ' + (hit ? hit.id || hit.className || hit.tagName : 'nothing'));
        }
        keys.scrollTop = 0;
        const note = document.querySelector('.zb-note');
        if (keys.scrollHeight > keys.clientHeight + 1 && !(note && note.getClientRects().length && arguments[0]))
          problems.push('the keys scroll, and nothing says so');
        return problems;"""

    def test_every_key_fits_a_finger_on_every_size(self):
        # Every shown key and page button at least 44x44 CSS px, its label
        # whole, on the viewport (scrolled to, in a key area that says it
        # scrolls), under nothing and off the screen, for every program's keys
        # and for all keys; the program's own keys all in view at once.
        for width, height in self.SIZES:
            self.emulate(width, height)
            for program in ("zorblatt", "quizzard", "mazelock", "glittrix", "tintomat", "eraser"):
                with self.subTest(size="%dx%d" % (width, height), program=program):
                    self.open(program=program, mute="")
                    self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
                    self.assertEqual(self.driver.execute_script(self.FINGER_CHECK, False), [])
                    self.tap("All keys")
                    self.assertEqual(self.driver.execute_script(self.FINGER_CHECK, True), [])

    def test_nothing_moves_once_the_page_is_laid_out(self):
        # The touch layout comes from the page's CSS before the module loads,
        # and the screen's box has its size before the first frame: the
        # browser counts no layout shift from the start to a settled screen,
        # nor when the menu's title offers its large text.
        for width, height, query in ((412, 915, {"program": "glittrix", "mute": ""}), (844, 390, {"program": "glittrix"}),
                                     (412, 823, {})):
            with self.subTest(size="%dx%d" % (width, height)):
                self.emulate(width, height)
                added = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": SHIFTS_SEEN})
                try:
                    self.open(**query)
                    self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
                    time.sleep(1)
                    self.assertEqual(self.driver.execute_script("return zbShifts"), [])
                finally:
                    self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                                {"identifier": added["identifier"]})

    def test_large_text_where_a_character_is_too_narrow(self):
        self.emulate(360, 640)
        # The menu's 40 columns are 9 CSS px a character: no large text.
        self.open(program="zorblatt", mute="")
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        self.assertIsNone(self.driver.execute_script(
            "return [...document.querySelectorAll('#keys button')].find(b => b.textContent === 'Large text' &&"
            " getComputedStyle(b).visibility !== 'hidden') || null"))
        # The adventure's 80 are 4 px: large text, its rows the screen reader's, legible, following the screen.
        self.open(program="glittrix", mute="")
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        self.tap("Large text")
        view = """const v = document.getElementById('large-text'); if (!v.offsetParent) return null;
            const rows = [...document.querySelectorAll('#screen-text li')].map(e => e.textContent.trimEnd());
            while (rows.length && !rows[rows.length - 1]) rows.pop();
            const lines = [...v.children].map(e => e.textContent);
            const probe = document.createElement('span'); probe.textContent = 'M'.repeat(10);
            v.appendChild(probe); const charWidth = probe.getBoundingClientRect().width / 10; probe.remove();
            return {lines, rows, charWidth};"""
        got = self.wait_for("const got = (function () {" + view + "})();"
                            "return got && got.lines.join(' ').indexOf('Press any key to start.') >= 0 ? got : null",
                            "the title in large text")
        self.assertEqual(got["lines"], got["rows"])
        self.assertGreaterEqual(got["charWidth"], 7, got)
        # A tap on the large text brings up the keyboard; what the program
        # then shows, the large text shows.
        x, y = self.driver.execute_script(
            "const r = document.getElementById('large-text').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];")
        self.touch("touchStart", x, y)
        self.touch("touchEnd")
        self.type("x")
        self.wait_for("return (function () {" + view + "})().lines.join(' ').indexOf('You are in a cave') >= 0",
                      "the large text following the screen")
        # One tap back to the picture.
        self.tap("Large text")
        self.assertIsNone(self.driver.execute_script("return document.getElementById('large-text').offsetParent"))

        for width, height in ((390, 844), (844, 390)):
            with self.subTest(size="%dx%d" % (width, height)):
                self.emulate(width, height)
                self.open(program="tintomat", keys="none", mute="")
                self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
                got = self.layout()
                self.assertEqual(got["width"], width, got)
                self.assertLessEqual(got["scrollWidth"], width, got)
                self.assertLessEqual(got["box"][2], width, got)

    def test_embedded_the_screen_waits_behind_a_cover_for_the_first_tap(self):
        self.open(program="tintomat", embed="")
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        shown = "return [...document.querySelectorAll('#bar, #keys, #cover')].filter(e => e.getClientRects().length).map(e => e.id)"
        self.assertEqual(self.driver.execute_script(shown), ["cover"])
        got = self.layout()
        self.assertAlmostEqual(got["box"][2] - got["box"][0], 390, delta=1)
        self.tap("Tap or press a key to start")
        self.wait_for(shown.replace("return ", "return !") + ".length", "the cover taken away")
        self.assertEqual(self.driver.execute_script("return document.activeElement.id"), "screen")

    def test_axe_finds_no_violation_in_the_touch_keys(self):
        with open(AXE, encoding="utf-8") as f:
            axe = f.read()
        for program in ("zorblatt", "quizzard", "mazelock", "glittrix", "tintomat"):
            for panel in (False, True):
                with self.subTest(program=program, all_keys=panel):
                    self.open(program=program, mute="")
                    self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
                    if panel:
                        self.tap("All keys")
                        self.wait_for("return !document.querySelector('.zb-all').hidden", "every other key")
                    self.assertEqual(self.axe_violations(axe), [])

    def test_full_screen_by_css_where_the_browser_has_no_fullscreen_api(self):
        added = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "delete Element.prototype.requestFullscreen;"})
        try:
            self.open(program="tintomat", mute="")
            self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
            self.tap("Full screen (Alt+Enter)")
            self.assertTrue(self.driver.execute_script("return document.body.classList.contains('zb-full')"))
            self.assertEqual(self.driver.execute_script(
                "return [...document.querySelectorAll('#bar > *')].filter(e => e.offsetParent).map(e => e.textContent)"),
                ["Leave full screen"])
            got = self.layout()
            self.assertLessEqual(got["keysBottom"], got["height"])
            self.tap("Leave full screen")
            self.assertFalse(self.driver.execute_script("return document.body.classList.contains('zb-full')"))
        finally:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})

    def test_the_first_tap_starts_the_sound(self):
        # Sound as a phone's browser allows it: only from the end of a tap
        # (or a click, or a key), not from its start.
        added = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.zbAudio = null;
            const Real = window.AudioContext;
            window.AudioContext = class extends Real {
              constructor(...a) { super(...a); super.suspend(); zbAudio = this; }
              resume() {
                const allowed = ['touchend', 'click', 'keydown'].includes(window.event && window.event.type);
                return allowed ? super.resume() : Promise.resolve();
              }
            };"""})
        try:
            self.open(program="tintomat")
            self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
            self.assertIsNone(self.driver.execute_script("return zbAudio"))
            self.tap_screen()
            self.wait_for("return zbAudio && zbAudio.state === 'running'", "the sound")
        finally:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})


class Audit(Browser):
    """Faults found in the page, each mended; a hidden page costs nothing."""

    def test_a_fresh_start_works_with_another_tab_open(self):
        work = scratch_disk()
        try:
            native_fresh = native_run("zorblatt", "", "stop", "again", work)
        finally:
            shutil.rmtree(work)
        # The first tab keeps a marker and holds the store open.
        self.page_run("zorblatt", "b", "stop", "choice", kept=True)
        self.open(mute="")
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        try:
            self.assert_same_run(native_fresh, self.page_run("zorblatt", "", "stop", "again", kept=True, fresh=""),
                                 "a fresh start beside another tab")
            self.open(fresh="")
            self.wait_for("return location.search === '' && window.zorblattFirstFrame !== undefined", "a fresh start")
        finally:
            self.driver.close()
            self.driver.switch_to.window(first)

    def test_a_store_that_does_not_answer_is_said_and_passed_over(self):
        # Another tab holds the store open and asks for it deleted: the delete
        # waits, and so would every other tab's opening of it.
        self.driver.get(self.base.replace("index.html", "manifest.webmanifest"))
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const r = indexedDB.open('/saved');
            r.onsuccess = () => { window.held = r.result; indexedDB.deleteDatabase('/saved'); done(); };""")
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        try:
            self.open(mute="")
            self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
            self.assertIn("does not answer", self.driver.execute_script(
                "return document.getElementById('message').textContent"))
        finally:
            self.driver.close()
            self.driver.switch_to.window(first)
            self.driver.execute_script("window.held.close()")

    def test_a_refused_program_name_is_named(self):
        for value in ("", " ", "a/b", "../zorblatt", "x" * 17):
            with self.subTest(program=value):
                self.open(program=value)
                text = self.wait_for("return document.getElementById('message').textContent", "the message")
                self.assertIn('"%s": not a program of this collection' % value, text)
                self.assertEqual(self.driver.execute_script("return document.getElementById('status').textContent"), "")
                self.assertIsNone(self.driver.execute_script("return window.zorblattFirstFrame === undefined ? null : 1"))

    def test_a_hidden_page_waits_and_costs_nothing(self):
        self.open(fresh="", mute="")  # the title's animation draws all the time
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        self.driver.execute_script("window.zbFrames = 0; const f = Module.onFrame; Module.onFrame = () => { ++zbFrames; f(); };")
        self.wait_for("return zbFrames > 5", "frames")
        self.driver.minimize_window()
        try:
            self.wait_for("return document.visibilityState === 'hidden'", "hidden")
            time.sleep(0.5)  # a frame under way when the page was hidden
            clock, frames = self.driver.execute_script("return [Module._zb_clock_ms(), zbFrames]")
            chromium = self.driver.service.process.pid
            used = measure_web.cpu_share(lambda: [p for p in measure_web.descendants(chromium) if p != chromium], 3)
            self.assertEqual(self.driver.execute_script("return [Module._zb_clock_ms(), zbFrames]"), [clock, frames])
            # Chromium's own work goes on (well under a percent of a core here).
            self.assertLess(used, 3.0, "%% of a core while hidden")
        finally:
            self.driver.set_window_size(1024, 768)
        self.wait_for("return document.visibilityState === 'visible'", "shown")
        self.wait_for("return Module._zb_clock_ms() > %r && zbFrames > %d" % (clock, frames), "the program going on")


class Offline(Browser):
    """The service worker: a second visit needs no network, and after one
    visit to a new build the page with no network is the new build, whole."""

    @classmethod
    def setUpClass(cls):
        cls.site = tempfile.mkdtemp(prefix="zorblatt-site-")
        shutil.copytree(SITE, cls.site, dirs_exist_ok=True)
        super().setUpClass(site=cls.site)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.site)

    def kept(self):
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            caches.keys().then(async names => {
              const out = {};
              for (const n of names) out[n] = (await (await caches.open(n)).keys()).map(r => r.url.split('/').pop());
              done(out);
            });""")

    def worker(self):
        with open(os.path.join(self.site, "sw.js"), encoding="utf-8") as f:
            text = f.read()
        files = json.loads(re.search(r"FILES = (\[.*?\]);", text).group(1))
        return re.search(r'VERSION = "([0-9a-f]+)"', text).group(1), files

    def offline(self, on):
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": on, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def loaded(self):
        """The packed files this page loaded, by name: their versions."""
        names = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name.split('/').pop())")
        return dict(n.split("?v=") for n in names if ".gz?v=" in n)

    def rebuild(self):
        """A new build of the site: a module with a section of its own added
        (still a valid module) and a disk with one more file. Returns that
        file's path and text."""
        path, text = "/disk/REBUILT.TXT", "a new build\n"
        with gzip.open(os.path.join(self.site, "zorblatt.wasm.gz")) as f:
            module = f.read()
        name, data = b"zorblatt-test", b"rebuilt"
        body = bytes([len(name)]) + name + data
        module += b"\x00" + bytes([len(body)]) + body  # a custom section
        with open(os.path.join(SITE, "..", "module", "disk.js.metadata"), encoding="utf-8") as f:
            index = json.load(f)
        with gzip.open(os.path.join(self.site, "disk.data.gz")) as f:
            disk = f.read()
        index["files"].append({"filename": path, "start": len(disk), "end": len(disk) + len(text)})
        disk += text.encode()
        for name, data in (("zorblatt.wasm.gz", module), ("disk.data.gz", disk)):
            with open(os.path.join(self.site, name), "wb") as f:
                f.write(gzip.compress(data, 9, mtime=0))
        index_path = os.path.join(self.site, "..", os.path.basename(self.site) + "-disk.json")
        with open(index_path, "w", encoding="utf-8") as f:
            json.dump(index, f)
        try:
            subprocess.run(["cmake", "-DSOURCE=" + os.path.join(ROOT, "web"), "-DSITE=" + self.site,
                            "-DDISK_INDEX=" + index_path, "-P", os.path.join(ROOT, "web", "site_versions.cmake")],
                           check=True, capture_output=True)
        finally:
            os.remove(index_path)
        return path, text

    def test_a_second_visit_needs_no_network_and_one_visit_to_a_new_build_keeps_it(self):
        self.open(mute="")
        self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame")
        self.wait_for("return navigator.serviceWorker.controller !== null", "the service worker")
        version, files = self.worker()
        kept = self.kept()
        self.assertEqual(sorted(kept), ["zorblatt-" + version], kept)
        self.assertEqual(sorted(kept["zorblatt-" + version]), sorted(files))
        first = self.loaded()
        self.assertEqual(sorted(first), ["disk.data.gz", "zorblatt.js.gz", "zorblatt.wasm.gz"])
        # No server, no network.
        self.stop_server()
        self.offline(True)
        try:
            self.driver.refresh()
            self.wait_for("return window.zorblattFirstFrame !== undefined", "its first frame with no network")
            self.assertEqual(self.driver.execute_script("return document.getElementById('message').textContent"), "")
            self.assertEqual(self.loaded(), first)
        finally:
            self.offline(False)

        # A new build; one visit with the network.
        path, text = self.rebuild()
        version, files = self.worker()
        self.start_server()
        self.driver.refresh()
        self.wait_for("return window.zorblattFirstFrame !== undefined", "the new build's first frame")
        new = self.loaded()
        self.assertNotEqual(new["zorblatt.wasm.gz"], first["zorblatt.wasm.gz"])
        self.assertNotEqual(new["disk.data.gz"], first["disk.data.gz"])
        # Its worker takes over at once, its cache filled before: the old
        # cache goes when the new worker becomes the active one, none waits.
        self.wait_for("return caches.keys().then(k => k.length === 1 && k[0] === 'zorblatt-%s')" % version,
                      "the new worker's cache alone")
        self.assertEqual(sorted(self.kept()["zorblatt-" + version]), sorted(files))
        self.assertEqual(self.driver.execute_script("""return navigator.serviceWorker.getRegistration().then(r =>
            [r.active && r.active.state, !!r.installing, !!r.waiting])"""), ["activated", False, False])
        # With no network, the page is the new build, every file of it.
        self.stop_server()
        self.offline(True)
        try:
            self.driver.refresh()
            self.wait_for("return window.zorblattFirstFrame !== undefined", "the new build with no network")
            self.assertEqual(self.driver.execute_script("return document.getElementById('message').textContent"), "")
            self.assertEqual(self.loaded(), new)
            self.assertEqual(self.driver.execute_script(
                "return Module.FS.readFile(arguments[0], {encoding: 'utf8'})", path), text)
        finally:
            self.offline(False)
            self.start_server()


def light(v):
    """The screen's light for an 8-bit value (its gamma, 2.2), and back."""
    return (v / 255.0) ** 2.2


def encoded(l):
    return round(min(max(l, 0.0), 1.0) ** (1 / 2.2) * 255)


CGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]


class OtherBrowsers(Browser):
    """A key-script walk in Firefox ESR (puppeteer-core over WebDriver BiDi)
    and in WebKit (WebKitGTK's MiniBrowser through WebKitWebDriver, under
    Xvfb): the page's run gives what the native run gives. A browser that
    cannot start here is skipped, with the reason."""

    WEBKIT = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

    def walk(self):
        program, keys_file, chain = WALKS[0]
        keys, name, native = native_walk(program, keys_file, chain)
        query = dict(run="headless", program=program, keys=keys, chain=chain, name=name)
        return self.base + "?" + urllib.parse.urlencode(query), native, keys_file

    def page_files(self, run, what):
        self.assertEqual(run["errors"], [], what)
        return run["status"], {f: base64.b64decode(b) for f, b in run["files"].items()}

    def test_a_walk_in_firefox_gives_what_it_gives_natively(self):
        url, native, what = self.walk()
        done = subprocess.run(["node", os.path.join(ROOT, "web", "tests", "firefox_run.mjs"), url, str(WAIT_S)],
                              capture_output=True, text=True, timeout=2 * WAIT_S)
        if done.returncode == 3:
            self.skipTest(done.stderr.strip())
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assert_same_run(native, self.page_files(json.loads(done.stdout), what), "Firefox: " + what)

    def test_a_walk_in_webkit_gives_what_it_gives_natively(self):
        for needed in (self.WEBKIT, "/usr/bin/WebKitWebDriver", shutil.which("Xvfb") or "Xvfb"):
            if not os.path.exists(needed):
                self.skipTest("WebKit cannot start here: no " + needed)
        url, native, what = self.walk()
        started = xvfb_server.start("1024x768x24")
        if not started:
            self.skipTest("WebKit cannot start here: Xvfb did not start")
        x, own = started
        display = os.environ.get("DISPLAY")
        try:
            os.environ["DISPLAY"] = own
            options = webdriver.WebKitGTKOptions()
            options.binary_location = self.WEBKIT
            options.add_argument("--automation")
            try:
                driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options)
            except Exception as e:  # noqa: BLE001 (any failure to start is a skip)
                self.skipTest("WebKit cannot start here: " + str(e).strip().splitlines()[0])
            try:
                driver.get(url)
                deadline = time.monotonic() + WAIT_S
                run = None
                while run is None and time.monotonic() < deadline:
                    run = driver.execute_script("return window.zorblattRun || null")
                    time.sleep(0.05)
                self.assertIsNotNone(run, "WebKit: the end of the run " + what)
                self.assert_same_run(native, self.page_files(run, what), "WebKit: " + what)
            finally:
                driver.quit()
        finally:
            if display is None:
                os.environ.pop("DISPLAY", None)
            else:
                os.environ["DISPLAY"] = display
            xvfb_server.stop(x)


class MonitorLook(Browser):
    """The monitor look through WebGL (SwiftShader, the browser's software
    renderer): the same checks as the window's, on what the page's shader
    drew, read back from its canvas."""

    arguments = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"]

    def open_monitor(self, scale):
        # A device pixel ratio of 2 gives the picture 1280x960 device pixels.
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 1024, "height": 768, "deviceScaleFactor": scale, "mobile": False})
        self.open(program="tintomat", look="monitor", mute="")
        self.wait_for("return window.zorblattFirstFrame !== undefined && Module.look", "the first frame")
        self.assertEqual(self.driver.execute_script("return Module.look.drawn()"), "webgl2")

    def drawn(self, indices, width):
        d = self.driver.execute_script("return Module.look.draw(arguments[0], arguments[1], 200)", indices, width)
        self.assertIsNotNone(d)
        rgba = base64.b64decode(d["rgba"])
        w, h = d["width"], d["height"]
        return w, h, lambda x, y, c: rgba[(y * w + x) * 4 + c]

    def test_scanlines_fall_between_the_source_lines_as_deep_as_their_brightness(self):
        frame = ([1] * 160 + [15] * 160) * 200  # blue on the left half, white on the right
        for scale, gaps in ((2, True), (1, False)):
            with self.subTest(scale=scale):
                self.open_monitor(scale)
                w, h, at = self.drawn(frame, 320)
                self.assertEqual((w, h), (640 * scale, 480 * scale))
                k = h / 200.0

                def row(y, x0, x1, c):
                    return sum(light(at(x, y, c)) for x in range(x0, x1)) / (x1 - x0)
                blue_depth = white_depth = 0.0
                lines = range(20, 180, 7)
                for i in lines:
                    first = int((i + 0.5) * k)
                    rows = range(first, int((i + 1.5) * k))
                    blue = [row(y, w // 16, w * 7 // 16, 2) for y in rows]
                    white = [row(y, w * 9 // 16, w * 15 // 16, 1) for y in rows]
                    darkest = blue.index(min(blue))
                    if gaps:
                        self.assertLessEqual(abs(first + darkest + 0.5 - (i + 1) * k), 1.0, "line %d" % i)
                        self.assertLessEqual(abs(first + blue.index(max(blue)) + 0.5 - (i + 0.5) * k), 1.0)
                    blue_depth += 1 - min(blue) / max(blue)
                    white_depth += 1 - min(white) / max(white)
                blue_depth /= len(lines)
                white_depth /= len(lines)
                if gaps:
                    self.assertGreaterEqual(blue_depth, 0.5)
                    self.assertLessEqual(white_depth, 0.3)
                    self.assertGreaterEqual(blue_depth - white_depth, 0.3)
                else:
                    self.assertLessEqual(blue_depth, 0.02)
                    self.assertLessEqual(white_depth, 0.02)

    def test_every_colour_keeps_its_mean_light(self):
        # Each band's mean light within 12/255 a channel of the sharp colour,
        # and so nearer its own colour than any other.
        for width, scale in ((320, 2), (640, 1)):
            with self.subTest(width=width, scale=scale):
                self.open_monitor(scale)
                band = width // 16
                w, h, at = self.drawn([x // band for x in range(width)] * 200, width)
                kx, ky = w / width, h / 200.0
                for colour in range(16):
                    xs = range(int((colour * band + band / 4) * kx), int(((colour + 1) * band - band / 4) * kx))
                    ys = range(int(10 * ky), int(190 * ky), 3)
                    got = [encoded(sum(light(at(x, y, c)) for x in xs for y in ys) / (len(xs) * len(ys)))
                           for c in range(3)]
                    want = [CGA[colour] >> 16 & 255, CGA[colour] >> 8 & 255, CGA[colour] & 255]
                    nearest = min(range(16), key=lambda o: sum(
                        abs(g - v) for g, v in zip(got, [CGA[o] >> 16 & 255, CGA[o] >> 8 & 255, CGA[o] & 255])))
                    self.assertEqual(nearest, colour)
                    for g, v in zip(got, want):
                        self.assertLessEqual(abs(g - v), 12, "colour %d: %s against %s" % (colour, got, want))

    def test_ctrl_f9_switches_the_look_and_the_page_keeps_it(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.open(program="tintomat", look="sharp", mute="")
        self.wait_for("return window.zorblattFirstFrame !== undefined && Module.look", "the first frame")
        self.assertEqual(self.driver.execute_script("return Module.look.drawn()"), "sharp")
        self.driver.execute_script("document.getElementById('screen').focus()")
        for kind in ("rawKeyDown", "keyUp"):
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "code": "F9", "key": "F9", "windowsVirtualKeyCode": 120, "modifiers": 2})
        self.wait_for("return Module.look.drawn() === 'webgl2'", "the monitor look")
        self.open(program="tintomat", mute="")  # no look asked for: the kept one
        self.wait_for("return window.zorblattFirstFrame !== undefined && Module.look", "the first frame")
        self.wait_for("return Module.look.drawn() === 'webgl2'", "the kept monitor look")
        self.driver.execute_script("Module.look.toggle()")
        self.assertEqual(self.driver.execute_script("return Module.look.drawn()"), "sharp")


class WithoutWebGl(Browser):
    arguments = ["--disable-webgl"]

    def test_the_page_stays_sharp_and_says_why(self):
        self.open(program="tintomat", look="monitor", mute="")
        self.wait_for("return window.zorblattFirstFrame !== undefined && Module.look", "the first frame")
        self.assertEqual(self.driver.execute_script("return Module.look.drawn()"), "sharp")
        message = self.driver.execute_script("return document.getElementById('message').textContent")
        self.assertIn("The monitor look needs WebGL", message)
        self.assertEqual(message.count("needs WebGL"), 1)


def main():
    global SITE, DISK
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default=SITE, help="the built page (build-web/web/site)")
    parser.add_argument("--disk", default=DISK, help="the native disk folder (build/disk)")
    args, rest = parser.parse_known_args()
    SITE, DISK = os.path.abspath(args.site), os.path.abspath(args.disk)
    for path in (os.path.join(SITE, "zorblatt.wasm.gz"), os.path.join(DISK, "zorblatt")):
        if not os.path.exists(path):
            sys.exit("no %s: build the native and the browser version first" % path)
    if not os.path.exists(AXE):
        sys.exit("no %s: scripts/setup.sh installs it" % AXE)
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    # A test with failing subtests counts once.
    failed = len({getattr(t, "test_case", t).id() for t, _ in result.failures + result.errors})
    for test, why in result.skipped:
        print("skipped: %s: %s" % (test.id().split(".", 1)[-1], why))
    print("%d passed, %d failed, %d skipped" % (result.testsRun - failed - len(result.skipped), failed,
                                                len(result.skipped)))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
