#!/usr/bin/python3
"""The collection in a web page, in Debian's Chromium, headless.

The same key scripts run natively (the disk's programs, headless) and in the
page (its headless run) and must give the same text dumps, the same pictures
pixel for pixel and the same trace. Real key events reach the program as the
PC's keys, main.pac's marker outlives a reload, and the page says what it
cannot do.

    web/tests/page_tests.py [--site build-web/web/site] [--disk build/disk]
"""

import argparse
import base64
import functools
import http.server
import io
import os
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

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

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

SITE = os.path.join(ROOT, "build-web", "web", "site")
DISK = os.path.join(ROOT, "build", "disk")
WAIT_S = 60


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


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=SITE))
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = "http://127.0.0.1:%d/index.html" % cls.server.server_address[1]
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        options.add_argument("--headless=new")
        options.add_argument("--window-size=1024,768")
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses its sandbox to root
        cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        cls.driver.set_script_timeout(WAIT_S)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()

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

    def page_run(self, program, keys, chain, name, kept=False):
        query = dict(run="headless", program=program, keys=keys, chain=chain, name=name)
        if kept:
            query["disk"] = "kept"
        self.open(**query)
        run = self.wait_for("return window.zorblattRun || null", "the end of the run " + name)
        self.assertEqual(run["errors"], [], name)
        return run["status"], {f: base64.b64decode(b) for f, b in run["files"].items()}

    def assert_same_run(self, native, page, what):
        self.assertEqual(page[0], native[0], what + ": exit status")
        self.assertEqual(sorted(page[1]), sorted(native[1]), what + ": the files written")
        for f, expected in native[1].items():
            got = page[1][f]
            if f.endswith(".png"):
                self.assertEqual(pixels(got), pixels(expected), "%s: %s pixel for pixel" % (what, f))
            else:
                self.assertEqual(got.decode("utf-8"), expected.decode("utf-8"), "%s: %s" % (what, f))

    def test_walks_give_what_they_give_natively(self):
        for program, keys_file, chain in WALKS:
            with self.subTest(walk=keys_file):
                with open(os.path.join(ROOT, keys_file), encoding="utf-8") as f:
                    keys = f.read()
                name = os.path.basename(keys_file)[:-len(".keys")]
                work = scratch_disk()
                try:
                    native = native_run(program, keys, chain, name, work)
                finally:
                    shutil.rmtree(work)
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

    def test_without_webassembly_the_page_says_it_cannot_run(self):
        added = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                            {"source": "delete window.WebAssembly;"})
        try:
            self.open()
            text = self.wait_for("return document.getElementById('message').textContent", "the message")
            self.assertIn("cannot run the collection", text)
            self.assertFalse(self.driver.execute_script("return !!document.querySelector('script[src=\"zorblatt.js\"]')"))
        finally:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})


def main():
    global SITE, DISK
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default=SITE, help="the built page (build-web/web/site)")
    parser.add_argument("--disk", default=DISK, help="the native disk folder (build/disk)")
    args, rest = parser.parse_known_args()
    SITE, DISK = os.path.abspath(args.site), os.path.abspath(args.disk)
    for path in (os.path.join(SITE, "zorblatt.wasm"), os.path.join(DISK, "zorblatt")):
        if not os.path.exists(path):
            sys.exit("no %s: build the native and the browser version first" % path)
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
