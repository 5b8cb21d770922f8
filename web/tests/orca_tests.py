#!/usr/bin/python3
"""The page as a blind player hears it: Orca reading Chromium.

Runs Debian's Orca with its own preferences, on its own X display (Xvfb) and
D-Bus session (dbus-run-session), reading Chromium through AT-SPI; its
speech goes to a speech-dispatcher whose only output module writes each
utterance, with the time, to a file. Keys are real X key presses
(xdotool). For the quiz and the adventure it checks what is spoken after
each key: in order, once each, within 1.5 s of the screen standing still,
and that the keys reach the program from the first one.

    web/tests/orca_tests.py [--site build-web/web/site] [--transcript FILE]

Where Orca cannot start (no display server, no Orca), it says so on a line
starting "SKIP" and ends with status 0; that is no pass.
"""

import argparse
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import xvfb as xvfb_server

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SITE = os.path.join(ROOT, "build-web", "web", "site")
TOOLS = ["orca", "Xvfb", "dbus-run-session", "speech-dispatcher", "xdotool", "/usr/bin/chromium",
         "/usr/bin/chromedriver", "/usr/libexec/at-spi-bus-launcher"]
# What is spoken about a screen comes this soon after it stands still.
SPOKEN_WITHIN_S = 1.5
WAIT_S = 60
# Orca's own start kills (--replace) or gives way to (without it) every
# process named "orca" of this user on the whole machine, so a second test
# run, or anyone's, silenced this one's. Its launcher is run here with this
# session's Orca as the only one, under the name python3.
ORCA = ("import importlib.machinery, sys\n"
        "launcher = importlib.machinery.SourceFileLoader('orca_launcher', '%s').load_module()\n"
        "launcher.otherOrcas = lambda: []\n"
        "launcher.setProcessName = lambda name: None\n"
        "sys.exit(launcher.main())\n")


def skip(why):
    print("SKIP: the Orca page test did not run: " + why, flush=True)
    sys.exit(0)


class Failed(Exception):
    pass


class PipelineGone(Exception):
    """The speech pipeline itself died or went deaf: the environment, not the page."""


# ---------------------------------------------------------------- outside the session

def outer(args):
    missing = [t for t in TOOLS if not shutil.which(t) and not os.access(t, os.X_OK)]
    if missing:
        skip("missing " + ", ".join(missing))
    if not os.path.exists(os.path.join(args.site, "index.html")):
        print("FAIL: no built page in " + args.site, flush=True)
        return 1
    work = tempfile.mkdtemp(prefix="zorblatt-orca-")
    try:
        started = xvfb_server.start("1280x1024x24")
        if not started:
            skip("Xvfb did not start")
        xvfb, display = started
        try:
            env = session_environment(work, display)
            inner_args = ["/usr/bin/python3", os.path.abspath(__file__), "--inner", "--site", args.site, "--work", work]
            if args.transcript:
                inner_args += ["--transcript", os.path.abspath(args.transcript)]
            status = subprocess.run(["dbus-run-session", "--"] + inner_args, env=env, timeout=600).returncode
            if status != 0:
                args.keep = True
                print("the session's logs and Orca's debug files are kept in " + work, flush=True)
            return status
        finally:
            xvfb_server.stop(xvfb)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


def session_environment(work, display):
    """A home, settings and run-time folders of the test's own."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS_", "XDG_", "AT_SPI", "WAYLAND"))}
    for sub in ["home", "config", "cache", "data", "run"]:
        os.makedirs(os.path.join(work, sub), mode=0o700, exist_ok=True)
    env.update(DISPLAY=display, HOME=os.path.join(work, "home"), XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_CACHE_HOME=os.path.join(work, "cache"), XDG_DATA_HOME=os.path.join(work, "data"),
               XDG_RUNTIME_DIR=os.path.join(work, "run"), GTK_MODULES="gail:atk-bridge", NO_AT_BRIDGE="0",
               ACCESSIBILITY_ENABLED="1", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    return env


# ---------------------------------------------------------------- inside the session

def write_speech_settings(work):
    """speech-dispatcher with one output module, which appends each
    utterance to said.txt as 'seconds<TAB>text' and plays nothing."""
    config = os.path.join(work, "config", "speech-dispatcher")
    os.makedirs(os.path.join(config, "modules"), exist_ok=True)
    say = os.path.join(work, "say.sh")
    with open(say, "w") as f:
        f.write('#!/bin/sh\nprintf \'%%s\\t%%s\\n\' "$(date +%%s.%%N)" "$(printf \'%%s\' "$1" | tr \'\\n\' \' \')" >> %s\n'
                % os.path.join(work, "said.txt"))
    os.chmod(say, 0o755)
    with open(os.path.join(config, "speechd.conf"), "w") as f:
        f.write('AddModule "file" "sd_generic" "file.conf"\nDefaultModule file\nLanguageDefaultModule "en" "file"\n'
                'AudioOutputMethod "libao"\nSymbolsPreproc "none"\n')
    # An utterance is one call, however long and whatever its punctuation:
    # the one delimiter (the module splits at it) is a control character.
    with open(os.path.join(config, "modules", "file.conf"), "w") as f:
        f.write('GenericExecuteSynth "%s \\\'$DATA\\\'"\nAddVoice "en" "MALE1" "file"\nGenericLanguage "en" "en" "utf-8"\n'
                'GenericMaxChunkLength 100000\nGenericDelimiters "\x01"\n' % say)
    # The module wants a sound device; libao's null one takes the nothing it plays.
    with open(os.path.join(work, "home", ".libao"), "w") as f:
        f.write("default_driver=null\n")
    return config


def write_orca_settings(work):
    """Orca's defaults, but for what a test cannot have: no braille display,
    no sound icons, the key echo off (the keys' names are no answer)."""
    prefs = os.path.join(work, "orca")
    os.makedirs(prefs, exist_ok=True)
    general = {"enableBraille": False, "enableSound": False, "enableKeyEcho": False, "enableEchoByCharacter": False,
               "enableEchoByWord": False, "enablePrintableKeys": False, "enableModifierKeys": False,
               "enableFunctionKeys": False, "enableActionKeys": False, "enableNavigationKeys": False,
               "enableDiacriticalKeys": False, "enableTutorialMessages": False, "speechServerFactory":
               "orca.speechdispatcherfactory", "onlySpeakDisplayedText": False}
    with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
        json.dump({"general": general, "keybindings": {}, "pronunciations": {}, "profiles": {
            "default": {"profile": ["Default", "default"]}}, "speechServerInfo": None}, f)
    return prefs


class Speech:
    """What speech-dispatcher was given to say, as (seconds, text)."""

    def __init__(self, path):
        self.path = path

    def all(self):
        if not os.path.exists(self.path):
            return []
        out = []
        with open(self.path, encoding="utf-8", errors="replace") as f:
            for line in f:
                when, _, text = line.rstrip("\n").partition("\t")
                try:
                    out.append((float(when), text))
                except ValueError:
                    pass
        return out

    def wait_for(self, words, since=0.0, timeout=WAIT_S):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for when, text in self.all():
                if when >= since and words in text:
                    return when
            time.sleep(0.1)
        return None


class Session:
    def __init__(self, site, work):
        self.work = work
        self.procs = []
        self.speech = Speech(os.path.join(work, "said.txt"))
        self.driver = None
        self.server = None
        self.site = site

    def start(self, name, argv, **kw):
        log = open(os.path.join(self.work, name + ".log"), "w")
        p = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, **kw)
        self.procs.append(p)
        return p

    def start_reader(self):
        self.start("at-spi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        self.start_speech()

    def start_speech(self):
        """speech-dispatcher, then Orca once it listens."""
        self.starts = getattr(self, "starts", 0) + 1
        config = write_speech_settings(self.work)
        self.socket = os.path.join(self.work, "run", "speech-dispatcher", "speechd.sock")
        if os.path.exists(self.socket):
            os.unlink(self.socket)
        self.speechd = self.start("speech-dispatcher-%d" % self.starts, [
            "speech-dispatcher", "-s", "-t", "0", "-C", config, "-L", os.path.join(self.work, "run")])
        # Orca speaks only through a speech-dispatcher that already listens.
        deadline = time.monotonic() + 20
        while not os.path.exists(self.socket) and time.monotonic() < deadline:
            time.sleep(0.1)
        prefs = write_orca_settings(self.work)
        # A loaded machine can keep Orca's start from being heard: one more try.
        for attempt in range(2):
            since = time.time()
            self.orca = self.start("orca-%d-%d" % (self.starts, attempt), [
                "/usr/bin/python3", "-c", ORCA % shutil.which("orca"), "-u", prefs, "--debug-file",
                os.path.join(self.work, "orca-debug-%d-%d.out" % (self.starts, attempt))])
            if self.speech.wait_for("Screen reader on", since=since - 1, timeout=45) is not None:
                return
            self.orca.terminate()
            self.orca.wait(timeout=10)
        if self.starts > 1:
            raise PipelineGone("Orca did not start again (no \"Screen reader on\" spoken)")
        skip("Orca did not start (no \"Screen reader on\" spoken; see orca.log)")

    def restart_speech(self):
        modules = subprocess.run(["pgrep", "-P", str(self.speechd.pid)], capture_output=True, text=True).stdout.split()
        for p in [self.orca, self.speechd]:
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        for pid in modules:  # its output module, should it outlive it
            try:
                os.kill(int(pid), 9)
            except (ProcessLookupError, ValueError):
                pass
        self.start_speech()

    def pipeline_problem(self):
        """Why the speech pipeline cannot have spoken (a process gone, or
        speech-dispatcher no longer writing what it is given), or None when
        it is alive: then silence is Orca's answer to the page."""
        for name, p in [("Orca", self.orca), ("speech-dispatcher", self.speechd), ("the AT-SPI bus", self.procs[0])]:
            if p.poll() is not None:
                return "%s exited (status %s)" % (name, p.returncode)
        modules = subprocess.run(["pgrep", "-P", str(self.speechd.pid)], capture_output=True, text=True).stdout.split()
        if not modules:
            return "speech-dispatcher's output module is gone"
        probe = "zorblatt speech probe %d" % time.monotonic_ns()
        since = time.time()
        env = dict(os.environ, SPEECHD_ADDRESS="unix_socket:" + self.socket)
        try:
            subprocess.run(["spd-say", "-w", probe], env=env, capture_output=True, timeout=20)
        except subprocess.TimeoutExpired:
            return "speech-dispatcher did not answer a probe within 20 s"
        if self.speech.wait_for(probe, since=since - 1, timeout=10) is None:
            return "speech-dispatcher was given a probe and wrote nothing within 10 s"
        return None

    def start_browser(self):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(
            QuietHandler, directory=self.site))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = "http://127.0.0.1:%d/index.html" % self.server.server_address[1]
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for a in ["--force-renderer-accessibility", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--window-position=0,0", "--window-size=1200,900",
                  "--user-data-dir=" + os.path.join(self.work, "chromium"), "--disable-gpu"]:
            options.add_argument(a)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses its sandbox to root
        options.add_experimental_option("excludeSwitches", ["enable-automation"])
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.set_script_timeout(WAIT_S)

    def stop(self):
        if self.driver:
            try:
                self.driver.quit()
            except Exception:
                pass
        if self.server:
            self.server.shutdown()
        for p in reversed(self.procs):
            p.terminate()
        for p in self.procs:
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()

    # -------------------------------------------------------- the page

    def open(self, program):
        self.driver.get(self.base + "?fresh&mute&textlog&keylog&program=" + program)
        self.wait_js("return location.search.indexOf('fresh') < 0 && window.zorblattFirstFrame !== undefined",
                     "the first frame of " + program)
        self.url = self.driver.current_url
        # The window has the keyboard: X's focus on Chromium's window.
        wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "chromium"],
                             capture_output=True, text=True, timeout=30).stdout.split()
        if wid:
            subprocess.run(["xdotool", "windowfocus", "--sync", wid[-1]], timeout=30)

    def wait_js(self, script, what, *args, timeout=WAIT_S):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.driver.execute_script(script, *args)
            if value:
                return value
            time.sleep(0.05)
        raise Failed("the page did not get to " + what)

    def page_clock(self):
        """The page's time, as the seconds of the system's clock."""
        return self.driver.execute_script("return (performance.timeOrigin + performance.now()) / 1000")

    def keys_given(self):
        return self.driver.execute_script("return Module.keysGiven.length")

    def press(self, *keys):
        """Real key presses, one after the other, as X key names."""
        for k in keys:
            subprocess.run(["xdotool", "key", "--delay", "60", k], check=True, timeout=30)
            time.sleep(0.08)

    def chord(self, modifier, key):
        """A key pressed while a modifier is held, as a person holds it."""
        subprocess.run(["xdotool", "keydown", modifier], check=True, timeout=30)
        time.sleep(0.15)
        subprocess.run(["xdotool", "key", key], check=True, timeout=30)
        time.sleep(0.15)
        subprocess.run(["xdotool", "keyup", modifier], check=True, timeout=30)

    def type_text(self, text):
        subprocess.run(["xdotool", "type", "--delay", "90", text], check=True, timeout=30)

    def still_since(self, keys, showing=""):
        """Once the program has had `keys` keys and its rows have stood
        still after them (showing that text): when they last changed
        (seconds of the clock)."""
        return self.wait_js(
            "var log = Module.screenTextLog, given = Module.keysGiven, showing = arguments[0];"
            "if (given.length < %d) return null;"
            "for (var i = log.length - 1; i >= 0; --i) {"
            "  if (log[i].settled !== undefined) {"
            "    for (var j = i; j >= 0; --j) {"
            "      if (log[j].rows && log[j].rows.join('\\n').indexOf(showing) < 0) return null;"
            "      if (log[j].rows || log[j].key) return log[j].when / 1000;"
            "    }"
            "    return null;"
            "  }"
            "  if (log[i].rows || log[i].key) return null;"
            "}"
            "return null;" % keys, "a still screen after %d keys" % keys, showing)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def said_between(speech, start, end):
    return [text for when, text in speech.all() if start <= when <= end]


def expect_in_order_once(spoken, expected, what):
    """Each expected phrase is in exactly one utterance, at one place, and
    they come in this order (several may share an utterance)."""
    text = "\n".join(spoken)
    at = -1
    problems = []
    for want in expected:
        n = text.count(want)
        if n != 1:
            problems.append("%r spoken %d times" % (want, n))
            continue
        i = text.index(want)
        if i < at:
            problems.append("%r out of order" % want)
        at = i
    if problems:
        raise Failed("%s: %s; Orca said:\n  %s" % (what, "; ".join(problems), "\n  ".join(spoken)))


def step(session, transcript, what, keys_after, do, expected, absent=(), showing=""):
    """Does `do` (key presses), waits for the screen to stand still after
    the program has had keys_after keys (showing that text), then for
    SPOKEN_WITHIN_S, and checks what Orca said since the first press."""
    start = time.time()
    do()
    still = session.still_since(keys_after, showing)
    time.sleep(max(0.0, still + SPOKEN_WITHIN_S - time.time()) + 0.3)
    spoken = said_between(session.speech, start, still + SPOKEN_WITHIN_S)
    late = said_between(session.speech, still + SPOKEN_WITHIN_S, time.time())
    transcript.append((what, spoken))
    try:
        expect_in_order_once(spoken, expected, what)
    except Failed as e:
        raise Failed("%s\n  and later:\n  %s" % (e, "\n  ".join(late)))
    for phrase in absent:
        if any(phrase in s for s in spoken):
            raise Failed("%s: %r spoken; Orca said:\n  %s" % (what, phrase, "\n  ".join(spoken)))
    return spoken


def play_quiz(session, transcript):
    # The menu from a fresh start: its title plays, then the menu; b starts the quiz.
    start = time.time()
    session.open("zorblatt")
    session.wait_js("return Module.screenTextLog.some(function (e) {"
                    "  return e.news && e.news.join(' ').indexOf('Nothing here is urgent.') >= 0; })", "the menu",
                    timeout=90)
    time.sleep(SPOKEN_WITHIN_S)
    spoken = said_between(session.speech, start, time.time())
    transcript.append(("the menu: its title, then the menu", spoken))
    expect_in_order_once(spoken, ["ZORBLATT MAIN MENU", "Nine entries. Choose one wisely.",
                                  "b quizzard the quiz: 20 questions", "Nothing here is urgent."], "the menu")
    if any("Selected:" in s for s in spoken):
        raise Failed("the title or the menu marked a choice; Orca said:\n  " + "\n  ".join(spoken))
    step(session, transcript, "the menu: b, the quiz", 1, lambda: session.press("b"),
         ["QUIZZARD TEST", "Press <ESC> to quit, any other key to begin."], absent=["MAIN MENU"],
         showing="any other key to begin.")
    answers = ["A. R E L I F E", "B. R E L E E F", "C. R E L E I F", "D. No more ZORBLATT!"]
    step(session, transcript, "the quiz: Enter at its title", 2, lambda: session.press("Return"),
         ["Question # 1", "How do you spell relief?"] + answers)
    step(session, transcript, "the quiz: A, a wrong answer", 3, lambda: session.press("a"),
         ["WRONG", "The correct answer is: D"], absent=["NO MOre", "How do you spell relief?"],
         showing="<Space Bar> to continue")
    step(session, transcript, "the quiz: Space, the second question", 4, lambda: session.press("space"),
         ["Question # 2", "Is that your nose, or are you eating a banana?", "A. Your nose", "B. A banana",
          "C. Go fly a kite!"])
    step(session, transcript, "the quiz: D, the right answer", 5, lambda: session.press("d"),
         ["The correct answer is: D"], absent=["WRONG"], showing="<Space Bar> to continue")


def play_adventure(session, transcript):
    session.open("glittrix")
    session.wait_js("return Module.screenTextLog.some(function (e) {"
                    "  return e.news && e.news.join(' ').indexOf('Press any key') >= 0; })", "the title's announcement")
    time.sleep(SPOKEN_WITHIN_S)
    step(session, transcript, "the adventure: x at its title", 1, lambda: session.press("x"),
         ["You are in a cave.", "Open pathways: W", "Visible objects: Treasure"], absent=["check box"])
    step(session, transcript, "the adventure: look", 6, lambda: (session.type_text("look"), session.press("Return")),
         ["look", "You are in a cave.", "Visible objects: Treasure"])
    if session.driver.current_url != session.url:
        raise Failed("a page link was followed: the page is now " + session.driver.current_url)
    step(session, transcript, "the adventure: get treasure", 19,
         lambda: (session.type_text("get treasure"), session.press("Return")), ["get treasure", "OK."])
    if session.driver.current_url != session.url:
        raise Failed("a page link was followed: the page is now " + session.driver.current_url)
    # Browse mode: the rows are a list, walked line by line.
    try:
        browse(session, transcript, "Insert+A: browse mode", lambda: session.chord("Insert", "a"), ["Browse mode"])
    except Failed:
        # Orca's own mode key, missed now and then when the machine is busy: a
        # person who hears nothing presses it again. Only where the key went
        # nowhere (not to the program), and only once.
        if session.keys_given() != 19:
            raise
        print("note: Orca did not take Insert+A the first time; pressed again", flush=True)
        browse(session, transcript, "Insert+A again: browse mode", lambda: session.chord("Insert", "a"),
               ["Browse mode"])
    browse(session, transcript, "L: the next list", lambda: session.press("l"), ["List with 25 items"])
    rows = [r.strip() for r in session.driver.execute_script(
        "return Array.from(document.querySelectorAll('#screen-text li'), function (r) { return r.textContent; })")]
    spoken = browse(session, transcript, "Down, Down, Down: the rows one by one",
                    lambda: session.press("Down", "Down", "Down"), [])
    said_rows = [" ".join(r.split()) for r in rows[1:4]]
    for row in said_rows:
        if row and not any(row in " ".join(s.split()) for s in spoken):
            raise Failed("Down did not read the row %r; Orca said:\n  %s" % (row, "\n  ".join(spoken)))
    given = session.keys_given()
    if given != 19:
        raise Failed("browse mode's keys reached the program: %d keys given" % given)


def browse(session, transcript, what, do, expected):
    """Keys to Orca itself: what it says after them (what is expected, or
    all it says in SPOKEN_WITHIN_S; a few seconds at most)."""
    start = time.time()
    do()
    deadline = time.time() + 5
    time.sleep(SPOKEN_WITHIN_S)
    while time.time() < deadline and not all(w in "\n".join(said_between(session.speech, start, time.time()))
                                             for w in expected):
        time.sleep(0.1)
    spoken = said_between(session.speech, start, time.time())
    transcript.append(("the adventure: " + what, spoken))
    text = "\n".join(spoken)
    missing = [w for w in expected if w not in text]
    if missing:
        raise Failed("%s: %s not spoken; Orca said:\n  %s" % (what, ", ".join(map(repr, missing)), "\n  ".join(spoken)))
    return spoken


def inner(args):
    session = Session(args.site, args.work)
    transcript = []
    failures = []
    gone = []
    try:
        session.start_reader()
        session.start_browser()
        for name, play in [("quiz", play_quiz), ("adventure", play_adventure)]:
            # A scenario is tried again once only where the speech pipeline
            # itself died; a missing phrase from a live one is a failure.
            for attempt in range(2):
                try:
                    play(session, transcript)
                    print("ok: Orca reads the %s" % name, flush=True)
                    break
                except Failed as e:
                    why = session.pipeline_problem()
                    if why is None:
                        failures.append(str(e))
                        print("FAIL: " + str(e), flush=True)
                        break
                    print("ENVIRONMENT: the speech pipeline died during the %s (%s); it heard:\n  %s"
                          % (name, why, str(e).replace("\n", "\n  ")), flush=True)
                    if attempt == 1:
                        gone.append("%s: %s" % (name, why))
                        break
                    print("ENVIRONMENT: restarting speech-dispatcher and Orca, the %s once more" % name, flush=True)
                    try:
                        session.restart_speech()
                    except PipelineGone as e2:
                        gone.append("%s: %s" % (name, e2))
                        break
            if gone and not failures:
                break
        if gone and not failures:
            print("SKIP: the Orca page test could not finish: the speech pipeline died twice (%s)"
                  % "; ".join(gone), flush=True)
    finally:
        session.stop()
        if args.transcript:
            with open(args.transcript, "w", encoding="utf-8") as f:
                for what, spoken in transcript:
                    f.write("%s\n" % what)
                    for s in spoken:
                        f.write("    %s\n" % s)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default=SITE, help="the built page (build-web/web/site)")
    parser.add_argument("--transcript", help="write what Orca said after each step to this file")
    parser.add_argument("--keep", action="store_true", help="keep the session's folder (logs, Orca's debug file)")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--work", help=argparse.SUPPRESS)
    args = parser.parse_args()
    args.site = os.path.abspath(args.site)
    sys.exit(inner(args) if args.inner else outer(args))


if __name__ == "__main__":
    main()
