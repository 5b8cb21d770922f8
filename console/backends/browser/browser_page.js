// The page side of the browser back-end (an emscripten JavaScript library):
// the canvas, the sound stream, the keyboard and the page's buttons.
//
// The page hands over its elements as Module.screen = {box, canvas, mute,
// fullscreen, input, text, news} (any may be missing; input takes a phone's
// keyboard, text and news are screen_text.js's). The canvas holds one pixel per mode
// pixel and is scaled by CSS (image-rendering: pixelated) to 640m x 480m
// device pixels for the largest whole m that fits (smoothed where less than
// 1 fits), inside a box of the
// border colour 704m x 528m (all of the screen in full screen), as the
// window does. A page with a layout of its own adds fit(), the area in CSS
// pixels that the box may fill at any scale, or sized (true: the page's CSS
// sizes the box and the canvas itself), and full, the element to put in full
// screen.
//
// The monitor look (Ctrl+F9, ?look=monitor, kept in localStorage) draws the
// picture through the shared shader in WebGL 2 (WebGL 1 where 2 is missing)
// on a canvas of its own, at device pixels, laid over the screen's canvas,
// which keeps the focus and the pixels. Without WebGL the page says so and
// stays sharp.
//
// Like every script of the module it runs in strict mode (the build's
// -sSTRICT_JS). Its functions stay function expressions: emscripten copies
// each one's text into the module under the entry's name.

mergeInto(LibraryManager.library, {
  $ZB: {
    screen: null,
    context: null,
    image: null,
    border: "",
    listening: false,
    audio: null,      // {context, rate, port | queue}
    muted: false,
    wake: null,       // ends the program's sleep early, when a key may do so
    channel: null,    // runs the callbacks ZB.soon queued, a task each
    soonQueue: [],

    // Calls f in a task of its own once the page's event loop has had its
    // turn (input, drawing).
    soon: function (f) {
      if (!ZB.channel) {
        ZB.channel = new MessageChannel();
        ZB.channel.port1.onmessage = function () {
          const g = ZB.soonQueue.shift();
          if (g) g();
        };
      }
      ZB.soonQueue.push(f);
      ZB.channel.port2.postMessage(0);
    },
    look: "sharp",    // the look asked for: sharp or monitor
    shaders: null,    // {vertex, fragment}: the monitor look's
    gl: null,         // the monitor look's drawing once made; false where there is no WebGL
    frame: null,      // {width, height, rgba} of the frame last drawn
    cga: [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
          0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF],

    // The monitor look's canvas, WebGL context and shader; false, with a
    // note on the page, where the browser has no WebGL.
    makeGl: function () {
      const s = ZB.screen;
      const canvas = document.createElement("canvas");
      // Kept after each frame, so that what is shown can be read back.
      const options = { alpha: false, antialias: false, depth: false, preserveDrawingBuffer: true };
      let context = canvas.getContext("webgl2", options), version = "webgl2";
      if (!context) {
        context = canvas.getContext("webgl", options);
        version = "webgl";
      }
      const made = context && ZB.shaders ? ZB.buildGl(context) : null;
      if (!made) {
        const note = "The monitor look needs WebGL, which this browser does not give: the picture stays sharp.";
        if (Module.page && Module.page.error) Module.page.error(note);
        else console.warn(note);
        return false;
      }
      canvas.setAttribute("aria-hidden", "true");
      const style = canvas.style;
      style.position = "absolute";
      style.left = "50%";
      style.top = "50%";
      style.transform = "translate(-50%, -50%)";
      style.pointerEvents = "none";
      s.box.style.position = "relative";
      s.box.appendChild(canvas);
      made.canvas = canvas;
      made.version = version;
      return made;
    },

    buildGl: function (gl) {
      function compile(type, source) {
        const shader = gl.createShader(type);
        gl.shaderSource(shader, source);
        gl.compileShader(shader);
        if (gl.getShaderParameter(shader, gl.COMPILE_STATUS)) return shader;
        console.warn("the monitor look's shader: " + gl.getShaderInfoLog(shader));
        return null;
      }
      const vertex = compile(gl.VERTEX_SHADER, ZB.shaders.vertex);
      const fragment = compile(gl.FRAGMENT_SHADER, ZB.shaders.fragment);
      if (!vertex || !fragment) return null;
      const program = gl.createProgram();
      gl.attachShader(program, vertex);
      gl.attachShader(program, fragment);
      gl.bindAttribLocation(program, 0, "a_position");
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
      gl.useProgram(program);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      gl.enableVertexAttribArray(0);
      gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
      gl.uniform1i(gl.getUniformLocation(program, "u_frame"), 0);
      return {
        context: gl,
        source: gl.getUniformLocation(program, "u_source"),
        output: gl.getUniformLocation(program, "u_output"),
      };
    },

    // Draws the frame's texture through the shader at the canvas's size.
    drawGl: function () {
      const g = ZB.gl, f = ZB.frame;
      if (!g || !f) return;
      const gl = g.context;
      gl.viewport(0, 0, g.canvas.width, g.canvas.height);
      gl.uniform2f(g.source, f.width, f.height);
      gl.uniform2f(g.output, g.canvas.width, g.canvas.height);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    },

    // The monitor look's canvas over the screen's, at the device pixels of
    // the screen's size in CSS pixels.
    placeGl: function () {
      const g = ZB.gl, s = ZB.screen;
      if (!g) return;
      const on = ZB.look === "monitor";
      g.canvas.style.display = on ? "block" : "none";
      if (!on) return;
      const ratio = window.devicePixelRatio || 1;
      const w = parseFloat(s.canvas.style.width) || 640, h = parseFloat(s.canvas.style.height) || 480;
      g.canvas.style.width = w + "px";
      g.canvas.style.height = h + "px";
      const dw = Math.max(1, Math.round(w * ratio)), dh = Math.max(1, Math.round(h * ratio));
      if (g.canvas.width !== dw || g.canvas.height !== dh) {
        g.canvas.width = dw;
        g.canvas.height = dh;
      }
      ZB.drawGl();
    },

    // The look, made where it is asked for the first time, and kept.
    setLook: function (look) {
      ZB.look = look;
      try { window.localStorage.setItem("zorblatt-look", look); } catch (e) {}
      if (look === "monitor" && ZB.gl === null && ZB.screen && ZB.screen.box) ZB.gl = ZB.makeGl();
      if (look === "monitor" && ZB.gl && ZB.frame) ZB.upload(ZB.frame.rgba);
      ZB.placeGl();
    },

    upload: function (rgba) {
      const g = ZB.gl, f = ZB.frame;
      if (!g) return;
      const gl = g.context;
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, f.width, f.height, 0, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    },

    // The look drawn now: "sharp", or the monitor's "webgl2" or "webgl".
    drawnLook: function () { return ZB.look === "monitor" && ZB.gl ? ZB.gl.version : "sharp"; },

    // The largest 640m x 480m (m whole, at least 1, in device pixels) that
    // fits the area; a smaller area gets the largest 4:3 rectangle.
    scale: function (areaW, areaH) {
      let m = Math.floor(Math.min(areaW / 640, areaH / 480));
      return m >= 1 ? m : Math.min(areaW / 640, areaH / 480);
    },

    layout: function () {
      const s = ZB.screen;
      if (!s || !s.box || !s.canvas) return;
      const ratio = window.devicePixelRatio || 1;
      const area = s.fit ? s.fit() : null;
      const full = document.fullscreenElement === s.box || ZB.cssFull;
      let w, h, m;
      if (s.sized && document.fullscreenElement !== s.box) {
        // The page lays the box out itself, by CSS, before the module
        // loads (the box and the canvas in it have their size before the
        // first frame), in full screen by CSS too: the scale is the box's.
        s.box.style.width = s.box.style.height = s.canvas.style.width = s.canvas.style.height = "";
        m = s.box.getBoundingClientRect().width * ratio / 704;
        s.canvas.style.imageRendering = m < 1 ? "auto" : "";
        ZB.placeGl();
        return;
      } else if (area) {
        // The page's own layout (embedded): the box fills the area it is
        // given as far as 4:3 allows, at any scale.
        m = Math.min(area.width * ratio / 704, area.height * ratio / 528);
        s.box.style.width = (704 * m / ratio) + "px";
        s.box.style.height = (528 * m / ratio) + "px";
      } else if (full) {
        w = window.innerWidth * ratio;
        h = window.innerHeight * ratio;
        m = ZB.scale(w, h);
        s.box.style.width = "100vw";
        s.box.style.height = "100vh";
      } else {
        // The viewport's width, not the page's: where the page is wider, a
        // phone's browser zooms out and innerWidth grows with it.
        const width = document.documentElement.clientWidth || window.innerWidth;
        const top = s.box.getBoundingClientRect().top + window.scrollY;
        w = Math.max(width - 16, 160) * ratio;
        h = Math.max(window.innerHeight - top - 48, 120) * ratio;
        m = ZB.scale(w * 640 / 704, h * 480 / 528);
        s.box.style.width = (704 * m / ratio) + "px";
        s.box.style.height = (528 * m / ratio) + "px";
      }
      s.canvas.style.width = (640 * m / ratio) + "px";
      s.canvas.style.height = (480 * m / ratio) + "px";
      // Made smaller than one pixel a pixel, the picture is smoothed: whole
      // pixels dropped here and there would tear the text apart.
      s.canvas.style.imageRendering = m < 1 ? "auto" : "";
      ZB.placeGl();
    },

    // Full screen: the element the page names (Module.screen.full, else the
    // box) through the Fullscreen API; where the browser has none (a phone's),
    // the page's own by CSS: the class zb-full on its body.
    toggleFullscreen: function () {
      const s = ZB.screen;
      if (!s || !s.box) return;
      const element = s.full || s.box;
      if (!element.requestFullscreen) {
        ZB.cssFull = !ZB.cssFull;
        document.body.classList.toggle("zb-full", ZB.cssFull);
        if (s.fullscreen) {
          ZB.label(s.fullscreen, ZB.cssFull ? "Leave full screen" : "Full screen", ZB.cssFull ? "" : " (Alt+Enter)");
          s.fullscreen.setAttribute("aria-pressed", ZB.cssFull ? "true" : "false");
        }
        ZB.layout();
        return;
      }
      if (document.fullscreenElement) {
        document.exitFullscreen();
        return;
      }
      element.requestFullscreen().then(function () {
        // In full screen the page may keep Escape, Alt-F4 and the like from the browser.
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(function () {});
      }).catch(function () {});
    },

    // The speaker's stream: sample chunks placed at audio frames of the
    // page's audio clock; where none is, silence.
    playerSource:
      "class ZbSpeaker extends AudioWorkletProcessor {" +
      "  constructor() { super(); this.chunks = []; this.port.onmessage = (e) => this.chunks.push(e.data); }" +
      "  process(inputs, outputs) {" +
      "    const out = outputs[0][0]; out.fill(0); zbPlay(this.chunks, currentFrame, out); return true;" +
      "  }" +
      "}" +
      "registerProcessor('zb-speaker', ZbSpeaker);",

    // Copies the queued chunks' samples for frames first.. into out, dropping
    // what is past.
    play: function (chunks, first, out) {
      let i = 0;
      while (chunks.length && i < out.length) {
        const c = chunks[0], frame = first + i, end = c.start + c.samples.length;
        if (end <= frame) { chunks.shift(); continue; }
        if (c.start > frame) { i = Math.min(out.length, c.start - first); continue; }
        const n = Math.min(out.length - i, end - frame);
        out.set(c.samples.subarray(frame - c.start, frame - c.start + n), i);
        i += n;
      }
    },

    // Browsers allow sound from the page's first key, click or tap on (a
    // context made earlier, outside such an event, waits suspended).
    startAudio: function () {
      if (ZB.audio) {
        const c = ZB.audio.context;
        if (c && c.state === "suspended" && !document.hidden) c.resume();
        return;
      }
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) { ZB.audio = {}; return; }
      const context = new Context();
      const audio = { context: context, rate: 0 };
      ZB.audio = audio;
      context.resume();
      if (context.audioWorklet) {
        const source = "const zbPlay = " + ZB.play.toString() + ";" + ZB.playerSource;
        const url = URL.createObjectURL(new Blob([source], { type: "application/javascript" }));
        context.audioWorklet.addModule(url).then(function () {
          const node = new AudioWorkletNode(context, "zb-speaker", { numberOfInputs: 0, outputChannelCount: [1] });
          node.connect(context.destination);
          audio.port = node.port;
          audio.rate = context.sampleRate;
        }).catch(function () {});
      } else if (context.createScriptProcessor) {
        // Pages not served from a secure origin have no audio worklet.
        const node = context.createScriptProcessor(2048, 0, 1);
        audio.queue = [];
        node.onaudioprocess = function (e) {
          const out = e.outputBuffer.getChannelData(0);
          out.fill(0);
          ZB.play(audio.queue, Math.round(e.playbackTime * context.sampleRate), out);
        };
        node.connect(context.destination);
        audio.rate = context.sampleRate;
      }
    },

    // The browser's keys go to the program while the screen (or the input
    // that takes a phone's keyboard) has the focus, or nothing on the page
    // has; on the page's controls they do what they do in any page.
    onWindowKeyDown: function (e) {
      const a = document.activeElement, s = ZB.screen || {};
      if (!a || a === document.body || a === document.documentElement || a === s.canvas || a === s.box || a === s.input) {
        ZB.onKeyDown(e);
      }
    },

    onKeyDown: function (e) {
      ZB.startAudio();
      stringToUTF8(e.code || "", Module._zb_key_code_buffer(), 64);
      stringToUTF8(e.key || "", Module._zb_key_key_buffer(), 64);
      const flags = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
        (e.getModifierState && e.getModifierState("AltGraph") ? 16 : 0);
      if (Module._zb_key_down(flags, e.repeat ? 1 : 0)) e.preventDefault();
      if (ZB.wake) ZB.wake();
    },

    onKeyUp: function (e) {
      stringToUTF8(e.code || "", Module._zb_key_code_buffer(), 64);
      Module._zb_key_up();
      if (e.code === "AltLeft" || e.code === "AltRight") e.preventDefault();
      if (ZB.wake) ZB.wake();
    },

    onBlur: function () { Module._zb_focus_lost(); },

    // A PC key by its key script name ("Ctrl-Home", "Alt-Keypad1", "a");
    // false where the name is no key.
    press: function (name, repeat) {
      ZB.startAudio();
      stringToUTF8(name, Module._zb_key_key_buffer(), 64);
      const given = Module._zb_pc_key(repeat ? 1 : 0) === 1;
      if (ZB.wake) ZB.wake();
      return given;
    },
    // The touch keys' Alt let go: the character code typed with it on the keypad.
    altUp: function () {
      Module._zb_pc_alt_up();
      if (ZB.wake) ZB.wake();
    },
    // Text typed in one go, which the program gets as it reads it; handed
    // over in parts of whole characters that fit the key buffer.
    type: function (text) {
      ZB.startAudio();
      let part = "";
      const give = function () {
        stringToUTF8(part, Module._zb_key_key_buffer(), 64);
        Module._zb_type_text();
        part = "";
      };
      for (const c of text) {
        if (lengthBytesUTF8(part + c) > 63) give();
        part += c;
      }
      if (part) give();
      if (ZB.wake) ZB.wake();
    },
    // The key of the entry the screen shows on a row (0-24), one of keys; "" for none.
    entryAt: function (row, keys) {
      stringToUTF8(keys, Module._zb_key_key_buffer(), 64);
      const key = Module._zb_entry_at(row);
      return key ? String.fromCharCode(key) : "";
    },
    onPointer: function () { ZB.startAudio(); },

    // A hidden page costs nothing: the program's sleep does not end until
    // the page shows again (its clock waits, no frame is drawn) and the
    // sound stops; the program then goes on where it was.
    shown: null,
    onVisibility: function () {
      const c = ZB.audio && ZB.audio.context;
      if (document.hidden) {
        if (c && c.state === "running") c.suspend();
        return;
      }
      if (c && c.state === "suspended") c.resume();
      const shown = ZB.shown;
      ZB.shown = null;
      if (shown) shown();
    },

    // A frame of RGBA pixels: on the screen's canvas, and through the
    // monitor look's shader when that is drawn.
    show: function (rgba, width, height, border) {
      const s = ZB.screen;
      if (!s || !s.canvas) return;
      if (s.canvas.width !== width || s.canvas.height !== height || !ZB.image) {
        s.canvas.width = width;
        s.canvas.height = height;
        ZB.context = s.canvas.getContext("2d");
        ZB.image = ZB.context.createImageData(width, height);
      }
      ZB.image.data.set(rgba);
      ZB.context.putImageData(ZB.image, 0, 0);
      ZB.frame = { width: width, height: height, rgba: ZB.image.data };
      if (ZB.gl && ZB.look === "monitor") {
        ZB.upload(ZB.image.data);
        ZB.drawGl();
      }
      const colour = "#" + (border >>> 0).toString(16).padStart(6, "0");
      if (colour !== ZB.border && s.box) {
        s.box.style.backgroundColor = colour;
        ZB.border = colour;
      }
      if (Module.onFrame) Module.onFrame();
    },

    // A button's words, and its keyboard key in a part the touch layout hides.
    label: function (button, text, hint) {
      const part = document.createElement("span");
      part.className = "zb-hint";
      part.textContent = hint;
      button.replaceChildren(text, part);
    },

    showMuted: function () {
      const b = ZB.screen && ZB.screen.mute;
      if (b) {
        ZB.label(b, ZB.muted ? "Sound off" : "Sound on", " (F12)");
        b.setAttribute("aria-pressed", ZB.muted ? "true" : "false");
      }
    },
  },

  // The program sleeps for ms (Asyncify): the page has its event loop
  // meanwhile. With keys_wake, a key ends the sleep early; returns 1 then.
  zb_page_sleep__deps: ["$ZB"],
  zb_page_sleep: function (ms, keys_wake) {
    return Asyncify.handleSleep(function (wakeUp) {
      let done = false;
      function wake(byKey) {
        if (done) return;
        done = true;
        clearTimeout(timer);
        ZB.wake = null;
        wakeUp(byKey ? 1 : 0);
      }
      function due() {
        if (document.hidden) ZB.shown = function () { wake(false); };
        else wake(false);
      }
      // A yield of no time (the program's slice is over) is a message the
      // page sends itself: a timer of 0 ms waits 4 ms once timers nest,
      // which would halve a busy program's pace.
      let timer = null;
      if (ms > 0) timer = setTimeout(due, ms);
      else ZB.soon(due);
      if (keys_wake) ZB.wake = function () { setTimeout(function () { wake(true); }, 0); };
    });
  },

  zb_page_attach__deps: ["$ZB"],
  zb_page_attach: function (muted, monitor) {
    ZB.screen = Module.screen || null;
    ZB.muted = !!muted;
    ZB.showMuted();
    if (ZB.look !== "monitor" && monitor) ZB.look = "monitor";
    // For the page's tests: the look drawn, Ctrl+F9's switch, and the
    // monitor's pixels (RGBA, the top row first) of a frame of colour
    // numbers drawn in the same task.
    Module.look = {
      drawn: ZB.drawnLook,
      toggle: function () { ZB.setLook(ZB.look === "monitor" ? "sharp" : "monitor"); },
      draw: function (indices, width, height) {
        const rgba = new Uint8Array(width * height * 4);
        for (let i = 0; i < indices.length; ++i) {
          const c = ZB.cga[indices[i] & 15];
          rgba.set([c >> 16 & 255, c >> 8 & 255, c & 255, 255], i * 4);
        }
        ZB.show(rgba, width, height, 0);
        const g = ZB.gl;
        if (!g || ZB.look !== "monitor") return null;
        const gl = g.context, w = g.canvas.width, h = g.canvas.height;
        const out = new Uint8Array(w * h * 4);
        gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, out);
        let text = "";
        for (let y = h - 1; y >= 0; --y) {
          for (let i = y * w * 4; i < (y + 1) * w * 4; i += 8192) {
            text += String.fromCharCode.apply(null, out.subarray(i, Math.min(i + 8192, (y + 1) * w * 4)));
          }
        }
        return { width: w, height: h, rgba: btoa(text) };
      },
    };
    if (ZB.listening) return;
    ZB.listening = true;
    window.addEventListener("keydown", ZB.onWindowKeyDown, true);
    window.addEventListener("keyup", ZB.onKeyUp, true);
    window.addEventListener("blur", ZB.onBlur);
    window.addEventListener("pointerdown", ZB.onPointer, true);
    // A phone's browser allows sound only from the end of a tap.
    window.addEventListener("touchend", ZB.onPointer, true);
    window.addEventListener("click", ZB.onPointer, true);
    document.addEventListener("visibilitychange", ZB.onVisibility);
    // For the page's own keys (touch buttons, a phone's keyboard): each the
    // PC key it is, into the same queue as the browser's keys.
    Module.pageKeys = { press: ZB.press, altUp: ZB.altUp, type: ZB.type, entryAt: ZB.entryAt, layout: ZB.layout };
    window.addEventListener("resize", ZB.layout);
    document.addEventListener("fullscreenchange", ZB.layout);
    const s = ZB.screen;
    if (s && s.mute) s.mute.addEventListener("click", function () { Module._zb_toggle_mute(); });
    if (s && s.fullscreen) s.fullscreen.addEventListener("click", ZB.toggleFullscreen);
    ZB.layout();
    if (ZB.look === "monitor") ZB.setLook("monitor");
  },

  zb_page_shaders__deps: ["$ZB"],
  zb_page_shaders: function (vertex, fragment) {
    ZB.shaders = { vertex: UTF8ToString(vertex), fragment: UTF8ToString(fragment) };
  },

  zb_page_toggle_look__deps: ["$ZB"],
  zb_page_toggle_look: function () { ZB.setLook(ZB.look === "monitor" ? "sharp" : "monitor"); },

  zb_page_detach__deps: ["$ZB"],
  zb_page_detach: function () {
    if (!ZB.listening) return;
    ZB.listening = false;
    window.removeEventListener("keydown", ZB.onWindowKeyDown, true);
    window.removeEventListener("keyup", ZB.onKeyUp, true);
    window.removeEventListener("blur", ZB.onBlur);
  },

  zb_page_draw__deps: ["$ZB"],
  zb_page_draw: function (rgba, width, height, border) {
    ZB.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, border);
  },

  // A program starts: its name, and its touch keys' layout where the
  // module has one (its program table's).
  zb_page_program: function (name) {
    const program = UTF8ToString(name);
    document.title = "ZORBLATT - " + program;
    const touchKeys = Module._zb_touch_keys ? UTF8ToString(Module._zb_touch_keys(name)) : "";
    if (Module.onProgram) Module.onProgram(program, touchKeys);
  },

  zb_page_muted__deps: ["$ZB"],
  zb_page_muted: function (muted) {
    ZB.muted = !!muted;
    ZB.showMuted();
  },

  zb_page_toggle_fullscreen__deps: ["$ZB"],
  zb_page_toggle_fullscreen: function () { ZB.toggleFullscreen(); },

  // Every key text handed to the program, for the page's tests (Module.keysGiven).
  zb_page_key_given: function (text, length) {
    const log = Module.keysGiven;
    if (!log) return;
    const codes = [];
    for (let i = 0; i < length; ++i) codes.push(HEAPU8[text + i]);
    log.push(codes);
    if (Module.screenTextLog) Module.screenTextLog.push({ key: codes, when: performance.timeOrigin + performance.now() });
  },

  zb_audio_rate__deps: ["$ZB"],
  zb_audio_rate: function () { return ZB.audio && ZB.audio.rate ? ZB.audio.rate : 0; },

  zb_audio_frame__deps: ["$ZB"],
  zb_audio_frame: function () {
    const a = ZB.audio;
    return a && a.rate ? a.context.currentTime * a.rate : 0;
  },

  zb_audio_push__deps: ["$ZB"],
  zb_audio_push: function (first, samples, count) {
    const a = ZB.audio;
    if (!a || !a.rate) return;
    const data = new Float32Array(count);
    for (let i = 0; i < count; ++i) data[i] = HEAP16[(samples >> 1) + i] / 32768;
    const chunk = { start: first, samples: data };
    // Every chunk of the stream, for the page's tests (Module.audioGiven).
    if (Module.audioGiven) Module.audioGiven.push({ start: first, samples: Array.from(data), rate: a.rate });
    if (a.port) a.port.postMessage(chunk, [data.buffer]);
    else if (a.queue) a.queue.push(chunk);
  },
});
