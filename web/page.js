// The page's side of the run (runs inside the module, before it starts):
// which program starts, the run contract in the module's environment, and
// the disk (its files from the page's Module.disk = {files: [[path, start,
// end], ...], bytes: a promise of the package's bytes}; main.pac's marker
// kept in IndexedDB).
//
// Query parameters:
//   program=NAME   the program to start (default zorblatt); a value that is
//                  no program's name (a blank, a slash, too long) is named
//                  on the page, and nothing starts
//   fresh          forget the kept main.pac (a fresh start), then start
//   mute           start with the sound off
//   look=NAME      sharp or monitor (Ctrl+F9 switches; the last one is kept)
//   keylog         list every key text handed to a program in Module.keysGiven (tests)
//   audiolog       list every chunk of the speaker's stream in Module.audioGiven (tests)
//   snap           Module.snap(NAME) writes the screen as a run's <snap:NAME>
//                  does, at the first frame after the program looked for a
//                  key with none waiting; Module.snapText(NAME) gives its text,
//                  Module.snapRows[NAME] the screen's rows for screen readers
//                  at that frame (tests)
//   textlog        list every change of the screen's text for screen readers and
//                  every announcement in Module.screenTextLog (tests)
// and for tests, a headless run with virtual time that never sleeps:
//   run=headless&keys=SCRIPT[&name=CASE][&chain=follow|stop][&adapter=mono][&disk=kept]
// whose dumps (CASE.txt, CASE.png, CASE-SNAP.*) and trace (CASE.trace) the
// page hands over as window.zorblattRun = {status, files: {NAME: base64}, errors}.
// A headless run starts from the disk as built, or with disk=kept from the
// disk as the page keeps it.

(function () {
  const params = new URLSearchParams(window.location.search);
  const page = Module.page || {};
  const errors = [];
  Module.printErr = function (text) {
    errors.push(text);
    if (page.error) page.error(text);
  };
  Module.print = Module.printErr;

  const asked = params.get("program");
  const program = asked === null ? "zorblatt" : asked;
  if (!/^[A-Za-z0-9_.]{1,16}$/.test(program)) {
    const shown = JSON.stringify(program.length > 40 ? program.slice(0, 40) + "..." : program);
    Module.printErr(shown + ": not a program of this collection; a program's name is 1 to 16 letters, " +
                       "digits, \"_\" or \".\"");
    Module.noInitialRun = true;
    if (page.ended) page.ended(2);
    return;
  }
  Module.thisProgram = program.toLowerCase();

  const headless = params.get("run") === "headless";
  let kept = !headless || params.get("disk") === "kept";
  if (params.has("keylog")) Module.keysGiven = [];
  if (params.has("audiolog")) Module.audioGiven = [];
  if (params.has("textlog")) Module.screenTextLog = [];
  let caseName = params.get("name") || "run";
  if (!/^[A-Za-z0-9_]{1,64}$/.test(caseName)) caseName = "run";
  const out = "/run/out";
  const saved = "/saved";

  // The disk's main.pac as the programs find it: its name without regard to case.
  function markerFile() {
    const names = FS.readdir("/disk");
    for (let i = 0; i < names.length; ++i) {
      if (names[i].toLowerCase() === "main.pac") return "/disk/" + names[i];
    }
    return null;
  }

  let lastSaved = null;
  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // Keeps main.pac in IndexedDB when a program has changed it; then done().
  function saveDisk(done) {
    done = done || function () {};
    if (!kept) return done();
    try {
      const file = markerFile();
      if (!file) return done();
      const bytes = FS.readFile(file);
      if (sameBytes(bytes, lastSaved)) return done();
      FS.writeFile(saved + "/main.pac", bytes);
      lastSaved = bytes;
      FS.syncfs(false, function (error) {
        if (error) errors.push("cannot keep main.pac: " + error);
        done();
      });
    } catch (e) {
      errors.push("cannot keep main.pac: " + e);
      done();
    }
  }

  // A fresh start forgets the kept main.pac (the store stays: another tab
  // of the collection may have it open); a reload is then a normal start.
  const fresh = params.has("fresh");
  if (fresh) {
    params.delete("fresh");
    const query = params.toString();
    window.history.replaceState(null, "", window.location.pathname + (query ? "?" + query : ""));
  }

  // Where the browser's store does not answer (an older page in another
  // tab deleting it, say), the collection starts without the kept disk and
  // says so, instead of waiting in silence.
  const STORE_WAIT_MS = 5000;
  function loadKept(done) {
    let finished = false;
    function finish(error) {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      if (error) {
        kept = false;
        Module.printErr("The browser's store for the kept disk does not answer (" + error +
                           "); the collection starts without it and keeps nothing.");
      }
      done();
    }
    const timer = setTimeout(function () { finish("another tab may hold it"); }, STORE_WAIT_MS);
    FS.syncfs(true, function (error) {
      if (error) return finish(error);
      // Another tab that wants the store changed or deleted gets it.
      const db = IDBFS.dbs && IDBFS.dbs[saved];
      if (db) db.onversionchange = function () { db.close(); delete IDBFS.dbs[saved]; };
      if (!fresh || !FS.analyzePath(saved + "/main.pac").exists) return finish();
      FS.unlink(saved + "/main.pac");
      FS.syncfs(false, function (e) { finish(e); });
    });
  }

  // The disk's files, written into the module's file system once the
  // package's bytes are here (the program starts after).
  function loadDisk() {
    const disk = Module.disk;
    if (!disk) return;
    addRunDependency("zorblatt-disk");
    disk.bytes.then(function (bytes) {
      disk.files.forEach(function (file) {
        // (no destructuring: the build's minifier mangles it)
        const path = file[0];
        FS.mkdirTree(path.slice(0, path.lastIndexOf("/")) || "/");
        FS.writeFile(path, new Uint8Array(bytes, file[1], file[2] - file[1]));
      });
      removeRunDependency("zorblatt-disk");
    }, function () {});  // the page says why
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    loadDisk();
    if (headless) {
      ENV["ZORBLATT_CONSOLE"] = "headless";
      FS.mkdirTree(out);
      FS.writeFile("/run/keys.txt", params.get("keys") || "");
      ENV["ZORBLATT_KEYS"] = "/run/keys.txt";
      ENV["ZORBLATT_SCREEN"] = out + "/" + caseName;
      ENV["ZORBLATT_TRACE"] = out + "/" + caseName + ".trace";
      ENV["ZORBLATT_CHAIN"] = params.get("chain") || "follow";
      if (params.has("adapter")) ENV["ZORBLATT_ADAPTER"] = params.get("adapter");
    } else {
      ENV["ZORBLATT_CONSOLE"] = "browser";
      if (params.has("mute")) ENV["ZORBLATT_MUTE"] = "1";
      let look = params.get("look");
      try {
        if (look === null) look = window.localStorage.getItem("zorblatt-look");
      } catch (e) {}
      if (look === "monitor" || look === "sharp") ENV["ZORBLATT_LOOK"] = look;
      if (params.has("snap")) {
        FS.mkdirTree(out);
        ENV["ZORBLATT_SCREEN"] = out + "/" + caseName;
      }
    }
    if (!kept) return;
    FS.mkdir(saved);
    FS.mount(IDBFS, {}, saved);
    addRunDependency("zorblatt-saved");
    loadKept(function () { removeRunDependency("zorblatt-saved"); });
  });

  if (params.has("snap")) {
    Module.snapRows = {};
    Module.snap = function (name) {
      const buffer = Module._zb_snap_name_buffer();
      stringToUTF8(name, buffer, 64);
      Module._zb_snap();
    };
    Module.snapText = function (name) {
      const file = out + "/" + caseName + "-" + name + ".txt";
      return FS.analyzePath(file).exists ? FS.readFile(file, { encoding: "utf8" }) : null;
    };
  }

  Module.onRuntimeInitialized = function () {
    FS.chdir("/disk");
    if (!kept) return;
    // A kept main.pac of the same size as this build's takes its place.
    try {
      const file = markerFile();
      if (file && FS.analyzePath(saved + "/main.pac").exists) {
        const bytes = FS.readFile(saved + "/main.pac");
        if (bytes.length === FS.stat(file).size) FS.writeFile(file, bytes);
        lastSaved = bytes;
      }
    } catch (e) {
      errors.push("cannot read the kept main.pac: " + e);
    }
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") saveDisk();
    });
  };

  Module.onProgram = function (name, touchKeys) {
    saveDisk();
    if (page.program) page.program(name, touchKeys);
  };

  Module.onAbort = function (what) {
    errors.push("the module stopped: " + what);
    if (headless) handOver(-1);
    else if (page.error) page.error("The collection stopped on an error: " + what);
  };

  Module.ended = function (status) {
    if (headless) {
      saveDisk(function () { handOver(status); });
      return;
    }
    saveDisk();
    if (page.ended) page.ended(status);
  };

  // The run's dumps and trace, for the test driver.
  function handOver(status) {
    const files = {};
    try {
      FS.readdir(out).forEach(function (name) {
        if (name === "." || name === "..") return;
        const bytes = FS.readFile(out + "/" + name);
        let text = "";
        for (let i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
        files[name] = btoa(text);
      });
    } catch (e) {
      errors.push("cannot read the run's files: " + e);
    }
    window.zorblattRun = { status: status, files: files, errors: errors };
  }
})();
