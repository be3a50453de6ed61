// The page around the app: it fetches the app and its resources, keeps the
// lasting store (settings, the painting's draft) in the browser, and gives
// the app the browser's services: share sheet, downloads, the motion sensor,
// sound and full screen from the first touch, updates of the offline copy.
'use strict';
(function () {
  const BUILD = /*BUILD*/ null; // filled in by tools/web/assemble.sh
  const STORE = '/persist';     // the folder kept in the browser's store
  const RES = '/res';
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const splash = document.getElementById('splash');
  const bar = document.querySelector('#bar div');
  const fullButton = document.getElementById('full');
  const standalone = matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches ||
                     navigator.standalone === true;

  const browserLanguage = ((navigator.languages && navigator.languages[0]) || navigator.language || 'en')
      .slice(0, 2).toLowerCase();
  const CODES = { en: 1, es: 2, pt: 3 };
  const langCode = ['en', 'es', 'pt'].includes(browserLanguage) ? browserLanguage : 'en';
  document.documentElement.lang = langCode;
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.' + langCode + '.webmanifest';
  document.head.appendChild(manifest);

  function oops(text) {
    const o = document.getElementById('oops');
    o.textContent = text;
    o.style.display = 'block';
    document.getElementById('bar').style.display = 'none';
  }

  // ---- Resources --------------------------------------------------------------
  let loaded = 0;
  // What the first frame waits for: the pictures and one language's voices.
  const total = BUILD.packs.core.bytes + BUILD.packs['voices-1'].bytes;
  function progress(n) {
    loaded += n;
    bar.style.width = Math.min(100, (100 * loaded) / total) + '%';
  }

  async function fetchBytes(file) {
    const r = await fetch(file);
    if (!r.ok) throw new Error(file + ': ' + r.status);
    const reader = r.body.getReader();
    const parts = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      progress(value.length);
    }
    let blob = new Blob(parts);
    if (file.endsWith('.gz')) blob = await new Response(blob.stream().pipeThrough(new DecompressionStream('gzip'))).blob();
    return blob.arrayBuffer();
  }

  function unpack(FS, buf, file) {
    const view = new DataView(buf);
    if (buf.byteLength < 8 || view.getUint32(0, true) !== 0x4b505750) throw new Error(file + ': not a pack');
    const n = view.getUint32(4, true);
    const index = JSON.parse(new TextDecoder().decode(new Uint8Array(buf, 8, n)));
    const base = 8 + n;
    for (const [path, offset, size] of index) {
      const full = RES + '/' + path;
      const dir = full.slice(0, full.lastIndexOf('/'));
      FS.mkdirTree(dir);
      FS.writeFile(full, new Uint8Array(buf, base + offset, size));
    }
  }

  // ---- The lasting store ------------------------------------------------------
  // IndexedDB through the file system: a sync copies every changed file in
  // one transaction, so the store holds the old files or the new, never half.
  let syncing = false, syncAgain = false;
  function persist() {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('pollywick: cannot keep the settings in this browser:', err);
      if (syncAgain) { syncAgain = false; persist(); }
    });
  }

  // The language the settings chose, for the voices to fetch first.
  function storedLanguage(FS) {
    try {
      const text = FS.readFile(STORE + '/config/pollywick/settings.ini', { encoding: 'utf8' });
      const m = /^\s*LANGUAGE\s*=\s*([123])\s*$/m.exec(text);
      if (m) return m[1];
    } catch (e) { /* first visit */ }
    return String(CODES[langCode]);
  }

  // ---- The browser's services -------------------------------------------------
  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }

  const page = (window.pollywickPage = {
    persist,
    shareText(title, text) {
      if (navigator.share) {
        navigator.share({ title, text, url: text }).catch(() => {});
        return true;
      }
      if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
      return false;
    },
    // A saved painting leaves the app's memory for the user's downloads. Not
    // for the share sheet, though a tablet has one: that would send it out of
    // the app from a child's button, past no grown-up.
    pictureSaved(path) {
      const FS = Module.FS;
      const name = path.slice(path.lastIndexOf('/') + 1);
      const blob = new Blob([FS.readFile(path)], { type: 'image/png' });
      try { FS.unlink(path); } catch (e) { /* already gone */ }
      download(blob, name);
      window.pollywick.saved.push(name);
    },
    firstFrame() {
      window.pollywick.firstFrameAt = performance.now();
      splash.classList.add('gone');
      setTimeout(() => splash.remove(), 400);
      firstFrameDone();
    },
  });

  // ---- Sound out --------------------------------------------------------------
  // SDL hands its samples to a ScriptProcessorNode, which browsers have
  // deprecated (and say so in the console). Where the browser has audio
  // worklets, SDL gets a stand-in with the same face: a worklet plays
  // buffers that SDL's callback fills on this thread as the worklet asks.
  const WORKLET = `
    class PollywickOut extends AudioWorkletProcessor {
      constructor(o) {
        super();
        this.queue = []; this.at = 0; this.queued = 0; this.asked = 0;
        this.size = o.processorOptions.size;
        this.port.onmessage = (e) => { this.queue.push(e.data); this.queued += this.size; this.asked--; };
      }
      process(inputs, outputs) {
        const out = outputs[0], n = out[0].length;
        for (let i = 0; i < n;) {
          const b = this.queue[0];
          if (!b) break;
          const k = Math.min(n - i, this.size - this.at);
          for (let c = 0; c < out.length; ++c) out[c].set(b[Math.min(c, b.length - 1)].subarray(this.at, this.at + k), i);
          i += k; this.at += k; this.queued -= k;
          if (this.at === this.size) { this.queue.shift(); this.at = 0; }
        }
        // Two buffers ahead, as the node it stands in for keeps.
        while (this.queued + this.asked * this.size < 2 * this.size) { this.asked++; this.port.postMessage(0); }
        return true;
      }
    }
    registerProcessor('pollywick-out', PollywickOut);`;
  const workletReady = new WeakMap();
  const nativeScriptProcessor = typeof AudioContext !== 'undefined' && AudioContext.prototype.createScriptProcessor;
  if (nativeScriptProcessor && typeof AudioWorkletNode !== 'undefined') {
    AudioContext.prototype.createScriptProcessor = function (size, inputs, channels) {
      const ctx = this;
      if (inputs || !ctx.audioWorklet) return nativeScriptProcessor.call(ctx, size, inputs, channels);
      if (!workletReady.has(ctx)) {
        const url = URL.createObjectURL(new Blob([WORKLET], { type: 'text/javascript' }));
        workletReady.set(ctx, ctx.audioWorklet.addModule(url).finally(() => URL.revokeObjectURL(url)));
      }
      let node = null, target = null, gone = false;
      const fill = () => {
        const data = [];
        for (let c = 0; c < channels; ++c) data.push(new Float32Array(size));
        const outputBuffer = { numberOfChannels: channels, length: size, getChannelData: (c) => data[c] };
        if (stand.onaudioprocess) stand.onaudioprocess({ outputBuffer });
        const made = window.pollywick;
        made.soundFrames += size;
        for (const d of data) for (let i = 0; i < size; i += 16) made.loudest = Math.max(made.loudest, Math.abs(d[i]));
        return data;
      };
      const stand = {
        onaudioprocess: null,
        connect(to) {
          target = to;
          if (node) node.connect(to);
        },
        disconnect() {
          target = null;
          if (node) node.disconnect();
        },
      };
      workletReady.get(ctx).then(() => {
        if (gone || ctx.state === 'closed') return;
        node = new AudioWorkletNode(ctx, 'pollywick-out', {
          numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [channels], processorOptions: { size },
        });
        node.port.onmessage = () => {
          const data = fill();
          node.port.postMessage(data, data.map((d) => d.buffer));
        };
        if (target) node.connect(target);
      }, (e) => {
        // No worklet after all: the node itself, warning and all.
        console.info('pollywick: sound through the older audio node:', e);
        if (gone) return;
        node = nativeScriptProcessor.call(ctx, size, 0, channels);
        node.onaudioprocess = (ev) => { if (stand.onaudioprocess) stand.onaudioprocess(ev); };
        if (target) node.connect(target);
      });
      ctx.addEventListener('statechange', () => { if (ctx.state === 'closed') gone = true; });
      return stand;
    };
  }

  // ---- Touch, sound, tilt, full screen ----------------------------------------
  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function fullscreen() {
    const el = document.documentElement;
    if (document.fullscreenElement || !el.requestFullscreen) return;
    el.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
  }

  // Axes as on a tablet held upright, turned with the screen; Safari reports
  // the opposite signs.
  const flip = /iP(ad|hone|od)/.test(navigator.userAgent) ||
               (navigator.platform === 'MacIntel' && navigator.maxTouchPoints > 1) ? -1 : 1;
  function onMotion(e) {
    const a = e.accelerationIncludingGravity;
    if (!a || a.x == null || a.y == null || !Module._pw_web_motion || !started) return;
    const angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
    let x = a.x * flip, y = a.y * flip;
    const z = (a.z || 0) * flip;
    if (angle === 90) [x, y] = [-y, x];
    else if (angle === 180) [x, y] = [-x, -y];
    else if (angle === 270 || angle === -90) [x, y] = [y, -x];
    Module._pw_web_motion(x, y, z);
  }

  // Browsers start sound and the motion sensor only from an event that
  // counts as the user's: a key, a mouse press, or a finger lifted (a finger
  // going down does not count). Full screen is the corner button's: going
  // full screen under a child's first tap would move what the tap was for.
  let gestureSeen = false;
  function onGesture(e) {
    if (e.type === 'pointerdown' && e.pointerType !== 'mouse') return;
    // After the tab was away the sound may be suspended again.
    const ctx = audioContext();
    if (ctx && ctx.state !== 'running') ctx.resume().catch(() => {});
    if (gestureSeen) return;
    gestureSeen = true;
    if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function') {
      DeviceMotionEvent.requestPermission()
          .then((s) => { if (s === 'granted') addEventListener('devicemotion', onMotion); })
          .catch(() => {});
    }
  }
  for (const type of ['pointerdown', 'pointerup', 'keydown']) addEventListener(type, onGesture, true);
  if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission !== 'function')
    addEventListener('devicemotion', onMotion);

  function showFullButton() {
    fullButton.style.display = !standalone && !document.fullscreenElement && document.documentElement.requestFullscreen
        ? 'block' : 'none';
  }
  fullButton.addEventListener('click', (e) => { e.stopPropagation(); fullscreen(); });
  document.addEventListener('fullscreenchange', showFullButton);

  // Away in the background the tab may be closed or discarded: what must
  // last is written now.
  let started = false;
  function pause(hidden) { if (started) Module._pw_web_pause(hidden ? 1 : 0); }
  document.addEventListener('visibilitychange', () => pause(document.visibilityState === 'hidden'));
  addEventListener('pagehide', () => pause(true));

  // ---- The offline copy ---------------------------------------------------------
  // A new version is taken in only at a start, before the app runs: never a
  // mix of old and new files in one run.
  async function takeUpdate() {
    if (!('serviceWorker' in navigator)) return false;
    const reg = await navigator.serviceWorker.getRegistration();
    if (!reg || !reg.waiting || !navigator.serviceWorker.controller) return false;
    const changed = new Promise((ok) => navigator.serviceWorker.addEventListener('controllerchange', ok, { once: true }));
    reg.waiting.postMessage('take-over');
    await Promise.race([changed, new Promise((ok) => setTimeout(ok, 3000))]);
    location.reload();
    return true;
  }
  function offlineCopy() {
    if (!('serviceWorker' in navigator) || params.get('sw') === '0') return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('pollywick: no offline copy:', e));
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  }

  // ---- Start ---------------------------------------------------------------------
  let later = [];
  // Voice packs ("voices-2") as the app's bits of languages (1 << 2).
  const languagesOf = (packs) => packs.reduce((bits, n) => bits | (1 << Number(n.slice('voices-'.length))), 0);
  function firstFrameDone() {
    started = true;
    showFullButton();
    // The other languages' voices, after the menu shows. A game started
    // meanwhile looks for its words again as each arrives, and one that
    // failed to come has its words reported missing.
    let waiting = later;
    Promise.all(later.map(async (name) => {
      try {
        unpack(Module.FS, await fetchBytes(BUILD.packs[name].file), name);
      } finally {
        waiting = waiting.filter((n) => n !== name);
        Module._pw_web_voices_pending(languagesOf(waiting));
      }
    }))
        .then(() => { window.pollywick.allLoaded = true; })
        .catch((e) => console.warn('pollywick: voices not loaded:', e));
    offlineCopy();
  }

  // WebGL drawn by the processor (no GPU, or one the browser will not use) is
  // slower than SDL's own software renderer, as GL is on such a desktop.
  function softwareWebGL() {
    try {
      const gl = document.createElement('canvas').getContext('webgl');
      if (!gl) return true;
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      const name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
      const soft = /swiftshader|llvmpipe|softpipe|software|basic render/i.test(String(name));
      const lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return soft;
    } catch (e) {
      return false;
    }
  }

  function args(width, height) {
    const a = ['--width', String(width), '--height', String(height)];
    const scene = params.get('scene');
    if (scene && /^[A-Za-z0-9_]{1,64}$/.test(scene)) a.push('--scene', scene);
    const seed = params.get('seed');
    if (seed && /^[0-9]{1,10}$/.test(seed)) a.push('--seed', seed);
    if (params.get('renderer') === 'software' || (params.get('renderer') !== 'webgl' && softwareWebGL())) a.push('--software', '1');
    if (params.get('verbose') === '1') a.push('--verbose', '1');
    a.push('--system-language', browserLanguage);
    return a;
  }

  const core = fetchBytes(BUILD.packs.core.file);
  const storeRead = new Promise((ok) => { window.__pwStoreRead = ok; });
  const Module = (window.Module = {
    canvas,
    locateFile: (path) => (path.endsWith('.wasm') ? BUILD.wasm : path),
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    preRun: [() => {
      const { FS, ENV, IDBFS } = Module;
      ENV.HOME = '/home/web_user';
      ENV.XDG_CONFIG_HOME = STORE + '/config';
      ENV.XDG_DATA_HOME = STORE + '/data';
      ENV.XDG_CACHE_HOME = '/tmp/cache';
      ENV.XDG_PICTURES_DIR = '/tmp/pictures';
      ENV.POLLYWICK_RESOURCES = RES;
      FS.mkdirTree(STORE);
      FS.mkdirTree(RES);
      try {
        FS.mount(IDBFS, {}, STORE);
      } catch (e) {
        console.warn('pollywick: no lasting store:', e);
      }
      Module.addRunDependency('store');
      FS.syncfs(true, (err) => {
        if (err) console.warn('pollywick: cannot read the settings kept in this browser:', err);
        Module.removeRunDependency('store');
        window.__pwStoreRead();
      });
    }],
    onRuntimeInitialized() {
      const FS = Module.FS;
      // A scene named in the address starts without the menu, which is what
      // reads the stored language: it may speak any of them.
      const first = params.get('scene') ? Object.keys(BUILD.packs).filter((n) => n.startsWith('voices-'))
                                        : ['voices-' + storedLanguage(FS)];
      later = Object.keys(BUILD.packs).filter((n) => n !== 'core' && !first.includes(n));
      Promise.all([core, storeRead, ...first.map((n) => fetchBytes(BUILD.packs[n].file))])
          .then(([c, , ...v]) => {
            unpack(FS, c, 'core');
            v.forEach((bytes, i) => unpack(FS, bytes, first[i]));
            Module._pw_web_voices_pending(languagesOf(later));
            const r = canvas.getBoundingClientRect();
            Module.callMain(args(Math.round(r.width), Math.round(r.height)));
          })
          .catch((e) => {
            console.error(e);
            oops('Pollywick could not load. Check the connection and reload the page.');
          });
    },
    onAbort: (what) => oops('Pollywick stopped: ' + what),
  });

  // What tests and tools reach: the same state document as a headless dump.
  window.pollywick = {
    version: BUILD.version,
    firstFrameAt: 0,
    allLoaded: false,
    saved: [],
    // How many frames of sound the app has made, and the loudest sample.
    soundFrames: 0,
    loudest: 0,
    dump: () => JSON.parse(Module.UTF8ToString(Module._pw_web_dump())),
    frameTimes: () => JSON.parse(Module.UTF8ToString(Module._pw_web_frame_times())),
  };

  takeUpdate().then((reloading) => {
    if (reloading) return;
    const s = document.createElement('script');
    s.src = BUILD.js;
    s.onerror = () => oops('Pollywick could not load. Check the connection and reload the page.');
    document.body.appendChild(s);
  }).catch(() => {});
})();
