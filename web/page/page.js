// The page's half of the browser backend (kit/backends/web/web_backend.cpp),
// run before the game's module starts (emcc --pre-js): the records and
// settings kept in the browser (IDBFS, flushed after every save), the start
// on a click or key (browsers allow sound only after one), the canvas scaled
// to the window with bars, the 60 Hz step, Web Audio, keys, gamepads,
// touch, the records' export and import, and screenshots as downloads.
'use strict';

var TorvelPage = (function () {
  const STEP_MS = 1000 / 60;
  // A display refresh a little short of a step still counts as one.
  const STEP_SLACK_MS = 2;
  const HELD_WAIT_MS = 100;
  const RECORD_BYTES = 327616;
  const SAVED = '/idb';
  const HOME = SAVED + '/data/torvel';
  const RECORD_FILE = '最終飛行距離データ.torvel';
  const SCREENSHOT_FOLDER = '/スクリーンショット/';
  const params = new URLSearchParams(location.search);
  const japanese = params.has('lang') ? params.get('lang') === 'ja'
    : (navigator.languages || [navigator.language || 'en']).some((l) => /^ja\b/i.test(l));
  // The strip under the picture that holds the page's links.
  const LINKS_PX = 24;
  // Keys as the USB usage table numbers them, the numbers the bindings use.
  const SCANCODES = {
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46, BracketLeft: 47,
    BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53, Comma: 54, Period: 55, Slash: 56,
    CapsLock: 57, PrintScreen: 70, ScrollLock: 71, Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76,
    End: 77, PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumpadEnter: 88,
    ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, MetaLeft: 227, ControlRight: 228, ShiftRight: 229,
    AltRight: 230, MetaRight: 231,
  };
  for (let i = 0; i < 26; ++i) SCANCODES['Key' + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 9; ++i) SCANCODES['Digit' + i] = 29 + i;
  SCANCODES.Digit0 = 39;
  for (let i = 1; i <= 12; ++i) SCANCODES['F' + i] = 57 + i;
  // The standard gamepad's buttons in SDL's numbering (triggers are axes there).
  const PAD_BUTTONS = { 0: 0, 1: 1, 2: 2, 3: 3, 8: 4, 16: 5, 9: 6, 10: 7, 11: 8, 4: 9, 5: 10, 12: 11, 13: 12, 14: 13, 15: 14 };
  const PAD_TRIGGERS = { 6: 4, 7: 5 };

  let canvas = null, context = null, audio = null;
  let started = false, shown = 0, firstPicture = null, readyAt = null, startedAt = null;
  let stepResolve = null, heldResolve = null, heldTimer = 0;
  let acc = 0, lastTick = null, workFrom = null;
  // A test may stop the game on a frame to look at it, and step it on
  // frame by frame (?holdAt=N, then advance); the steps then come as fast
  // as the game makes them.
  const stepped = params.has('holdAt');
  let holdAt = stepped ? Number(params.get('holdAt')) : Infinity;
  let reached = null;
  const frameTimes = [];
  const stepStarts = [];
  const pads = [];
  let syncing = false, syncAgain = false, syncTimer = 0, lastSync = 0;
  let flushes = 0;

  function say(text) {
    const bar = document.getElementById('notice');
    if (bar) {
      bar.textContent = text;
      bar.hidden = false;
      clearTimeout(say.timer);
      say.timer = setTimeout(() => (bar.hidden = true), 5000);
    }
    if (started && Module._torvel_page_notice) Module.ccall('torvel_page_notice', null, ['string'], [text]);
  }

  // ---- The records and settings, kept in IndexedDB.
  function flush() {
    syncTimer = 0;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error('torvel: keeping the records in the browser failed:', err);
      else ++flushes, (lastSync = Date.now());
      if (syncAgain) {
        syncAgain = false;
        flush();
      }
    });
  }

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // A screenshot goes to the player as a download; the page keeps neither
  // picture (a BMP is over a megabyte) once the frame that saved it is over.
  function screenshotWritten(path) {
    setTimeout(() => {
      if (!FS.analyzePath(path).exists) return;
      if (path.endsWith('.png')) download(path.slice(path.lastIndexOf('/') + 1), FS.readFile(path), 'image/png');
      FS.unlink(path);
    }, 0);
  }

  function written(path) {
    if (!path) return;
    if (path[0] !== '/') path = FS.cwd() + '/' + path;
    if (!path.startsWith(SAVED + '/')) return;
    if (path.includes(SCREENSHOT_FOLDER) && /\.(png|bmp)$/.test(path)) screenshotWritten(path);
    if (!syncTimer) syncTimer = setTimeout(flush, 0);
  }

  function watchWrites() {
    const rename = FS.rename;
    FS.rename = function (from, to) {
      rename.call(FS, from, to);
      written(to);
    };
    const close = FS.close;
    FS.close = function (stream) {
      const path = stream.path;
      const writing = (stream.flags & 3) !== 0;
      close.call(FS, stream);
      if (writing) written(path);
    };
  }

  function mountSaved() {
    FS.mkdir(SAVED);
    FS.mount(IDBFS, {}, SAVED);
    // The installed layout: data beside the program, records and settings
    // in the user's folders, here the kept ones.
    FS.symlink('/torvel/bin/torvel', '/proc/self/exe');
    ENV.HOME = SAVED;
    ENV.XDG_DATA_HOME = SAVED + '/data';
    ENV.XDG_CONFIG_HOME = SAVED + '/config';
    addRunDependency('torvel-saved');
    FS.syncfs(true, (err) => {
      if (err) console.error('torvel: reading the kept records failed:', err);
      for (const dir of [SAVED + '/data', HOME, SAVED + '/config'])
        if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
      watchWrites();
      removeRunDependency('torvel-saved');
    });
  }

  function exportRecords() {
    const path = HOME + '/' + RECORD_FILE;
    if (!FS.analyzePath(path).exists) {
      say(japanese ? '書き出す記録がまだありません' : 'No records to export yet');
      return;
    }
    download(RECORD_FILE, FS.readFile(path), 'application/octet-stream');
  }

  // A record file is taken only at its exact size; the game takes it up at
  // the next screen, as it takes up a record file changed behind its back,
  // reading it as it reads its own.
  async function importFile(file) {
    if (file.size !== RECORD_BYTES) {
      const n = file.size.toLocaleString('en');
      say(japanese ? `記録ファイルではありません（${n} バイト。記録ファイルは 327,616 バイト）`
                   : `Not a record file (${n} bytes; a record file has 327,616)`);
      return false;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const path = HOME + '/' + RECORD_FILE;
    FS.writeFile(path + '.import', bytes);
    FS.rename(path + '.import', path);
    say(japanese ? '記録を読み込みました（次の画面から使われます）' : 'Records imported: the game takes them up at the next screen');
    return true;
  }

  function importRecords() {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.torvel,application/octet-stream';
    input.hidden = true;
    input.onchange = () => {
      input.remove();
      if (input.files[0]) importFile(input.files[0]);
    };
    document.body.appendChild(input);
    input.click();
  }

  // ---- The picture.
  let scale = 0, wholeNumber = false;
  function fit() {
    if (!canvas) return;
    const w = window.innerWidth, h = window.innerHeight - (document.fullscreenElement ? 0 : LINKS_PX);
    let s = Math.min(w / canvas.width, h / canvas.height);
    if (wholeNumber && s >= 1) s = Math.floor(s);
    if (scale > 0) s = Math.min(s, scale);
    canvas.style.width = Math.floor(canvas.width * s) + 'px';
    canvas.style.height = Math.floor(canvas.height * s) + 'px';
    canvas.style.imageRendering = Number.isInteger(s) ? 'pixelated' : 'auto';
    if (started) Module._torvel_page_resized();
  }

  function open(width, height) {
    canvas = document.getElementById('screen');
    if (!canvas) return false;
    canvas.width = width;
    canvas.height = height;
    context = canvas.getContext('2d', { alpha: false });
    fit();
    return true;
  }

  const showTimes = [];
  function show(ptr, width, height) {
    const t0 = performance.now();
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, ptr, width * height * 4);
    context.putImageData(new ImageData(bytes, width, height), 0, 0);
    if (showTimes.length < 100000) showTimes.push(performance.now() - t0);
    if (firstPicture === null) firstPicture = performance.now();
  }

  function windowSettings(s, fullscreen, whole) {
    scale = s;
    wholeNumber = whole;
    fit();
    const stage = document.getElementById('stage');
    if (fullscreen && !document.fullscreenElement && stage.requestFullscreen)
      stage.requestFullscreen().catch(() => Module._torvel_page_fullscreen_left());
    else if (!fullscreen && document.fullscreenElement) document.exitFullscreen().catch(() => {});
  }

  // ---- The 60 Hz step.
  // Keys given by frame (the benchmark's replay): applied before the frame
  // they belong to reads its input.
  const script = new Map();
  function grant() {
    const due = script.get(shown);
    if (due) {
      script.delete(shown);
      for (const key of due) Module._torvel_page_key(key[0], key[1] ? 1 : 0, 0);
    }
    const resolve = stepResolve;
    stepResolve = null;
    workFrom = performance.now();
    if (stepStarts.length < 100000) stepStarts.push(workFrom);
    resolve();
  }

  function tick(t) {
    if (!stepResolve) return;
    if (lastTick !== null) acc += Math.min(t - lastTick, 100);
    lastTick = t;
    if (acc < STEP_MS - STEP_SLACK_MS) {
      requestAnimationFrame(tick);
      return;
    }
    acc -= STEP_MS;
    if (acc > STEP_MS) acc = 0;
    if (acc < -STEP_SLACK_MS) acc = -STEP_SLACK_MS;
    grant();
  }

  function waitStep() {
    if (workFrom !== null) {
      frameTimes.push(performance.now() - workFrom);
      if (frameTimes.length > 100000) frameTimes.splice(0, 50000);
    }
    workFrom = null;
    ++shown;
    return new Promise((resolve) => {
      stepResolve = resolve;
      if (shown >= holdAt) {
        if (reached) reached(), (reached = null);
        return;
      }
      if (document.hidden) grant();
      else if (stepped) setTimeout(grant, 0);
      else requestAnimationFrame(tick);
    });
  }

  function wake() {
    if (stepResolve && document.hidden && shown < holdAt) grant();
    if (!heldResolve) return;
    const resolve = heldResolve;
    heldResolve = null;
    clearTimeout(heldTimer);
    resolve();
  }

  function waitHeld() {
    lastTick = null;
    acc = 0;
    workFrom = null;
    return new Promise((resolve) => {
      heldResolve = resolve;
      heldTimer = setTimeout(wake, HELD_WAIT_MS);
    });
  }

  // ---- Sound. A ScriptProcessor pulls the mixer on the page's own thread,
  // as SDL's audio callback pulls it on the desktop; an AudioWorklet would
  // need the mixer's output handed over in shared memory, which a page gets
  // only with cross-origin isolation headers that a plain host does not send.
  function startAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context({ sampleRate: 48000, latencyHint: 'interactive' });
    } catch (e) {
      audio = new Context();
    }
    const node = audio.createScriptProcessor(1024, 0, 2);
    node.onaudioprocess = (e) => {
      const out = e.outputBuffer;
      const left = out.getChannelData(0), right = out.getChannelData(1);
      const n = out.length;
      const ptr = started ? Module._torvel_page_mix(n) : 0;
      if (!ptr) {
        left.fill(0);
        right.fill(0);
        return;
      }
      const samples = HEAP16.subarray(ptr >> 1, (ptr >> 1) + 2 * n);
      for (let i = 0; i < n; ++i) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
    };
    node.connect(audio.destination);
    audio.resume();
  }

  function audioRate() {
    return audio ? audio.sampleRate : 48000;
  }

  // ---- Input.
  function pollPads() {
    if (!navigator.getGamepads) return;
    const list = navigator.getGamepads();
    for (let p = 0; p < 4; ++p) {
      const pad = list[p];
      const was = pads[p];
      if (!pad || !pad.connected || pad.mapping !== 'standard') {
        if (was) Module._torvel_page_pad_gone(p), (pads[p] = null);
        continue;
      }
      const now = { buttons: pad.buttons.map((b) => b.pressed), axes: pad.axes.slice(0, 4),
                    triggers: [pad.buttons[6] ? pad.buttons[6].value : 0, pad.buttons[7] ? pad.buttons[7].value : 0] };
      now.buttons.forEach((down, i) => {
        if (i in PAD_BUTTONS && (!was || was.buttons[i] !== down)) Module._torvel_page_pad_button(p, PAD_BUTTONS[i], down);
      });
      now.axes.forEach((v, i) => { if (!was || was.axes[i] !== v) Module._torvel_page_pad_axis(p, i, v); });
      now.triggers.forEach((v, i) => { if (!was || was.triggers[i] !== v) Module._torvel_page_pad_axis(p, 4 + i, v); });
      pads[p] = now;
    }
  }

  function keyEvent(e, down) {
    const code = SCANCODES[e.code];
    if (code === undefined) return;
    // The browser's own shortcuts (Ctrl+R, Ctrl+W, ...) stay the browser's.
    const shortcut = (e.ctrlKey || e.metaKey || e.altKey) && !/^(Control|Shift|Alt|Meta)/.test(e.code);
    if (!shortcut) e.preventDefault();
    Module._torvel_page_key(code, down ? 1 : 0, e.repeat ? 1 : 0);
    wake();
  }

  function listen() {
    window.addEventListener('keydown', (e) => keyEvent(e, true));
    window.addEventListener('keyup', (e) => keyEvent(e, false));
    window.addEventListener('blur', () => Module._torvel_page_blur());
    canvas.addEventListener('wheel', (e) => {
      e.preventDefault();
      // Notches as a desktop wheel counts them: a line is a third, a
      // hundred pixels one.
      const per = e.deltaMode === 2 ? 1 : e.deltaMode === 1 ? 3 : 100;
      Module._torvel_page_wheel(-e.deltaY / per);
      wake();
    }, { passive: false });
    document.addEventListener('visibilitychange', () => {
      Module._torvel_page_visible(document.hidden ? 0 : 1);
      if (audio) document.hidden ? audio.suspend() : audio.resume();
      wake();
    });
    document.addEventListener('fullscreenchange', () => {
      if (!document.fullscreenElement) Module._torvel_page_fullscreen_left();
      fit();
      wake();
    });
    window.addEventListener('resize', () => { fit(); wake(); });
    listenTouch();
  }

  // Hold the left or right half to steer; buttons for the other keys.
  function listenTouch() {
    const layer = document.getElementById('touch');
    if (!layer) return;
    const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    if (!coarse && !params.has('touch')) return;
    layer.hidden = false;
    const held = new Map();
    const release = (e) => {
      const code = held.get(e.pointerId);
      if (code === undefined) return;
      held.delete(e.pointerId);
      Module._torvel_page_touch(code, 0);
      wake();
    };
    layer.addEventListener('pointerdown', (e) => {
      const target = e.target.closest('[data-code]');
      if (!target) return;
      e.preventDefault();
      const code = Number(target.dataset.code);
      held.set(e.pointerId, code);
      target.setPointerCapture(e.pointerId);
      Module._torvel_page_touch(code, 1);
      wake();
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) layer.addEventListener(type, release);
  }

  // ---- The start: the module ready, then a click or a key.
  function waitForStart() {
    readyAt = performance.now();
    const cover = document.getElementById('start');
    cover.textContent = japanese ? 'クリックかキーで始めます' : 'Click or press a key to start';
    cover.hidden = false;
    const begin = (e) => {
      if (started) return;
      if (e.type === 'keydown') e.preventDefault();
      window.removeEventListener('keydown', begin, true);
      cover.removeEventListener('pointerdown', begin);
      cover.hidden = true;
      startGame();
    };
    window.addEventListener('keydown', begin, true);
    cover.addEventListener('pointerdown', begin);
    if (params.has('autostart')) begin({ type: 'auto' });
  }

  function startGame() {
    startedAt = performance.now();
    startAudio();
    const args = [];
    // The browser's language until the player chooses one in the menu.
    const settings = SAVED + '/config/torvel/settings.ini';
    if (params.has('lang')) args.push('--lang', params.get('lang'));
    else if (!FS.analyzePath(settings).exists) args.push('--lang', japanese ? 'ja' : 'en');
    canvas = document.getElementById('screen');
    started = true;
    listen();
    callMain(args);
  }

  // The date and time now; a test gives the start (?now=YYYY-MM-DD hh:mm:ss)
  // and the game's clock runs on from it, as a headless run's does.
  function localTime(micros) {
    if (!params.has('now')) {
      const d = new Date();
      return [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds()];
    }
    const p = params.get('now').split(/[^0-9]+/).map(Number);
    const d = new Date(Date.UTC(p[0], p[1] - 1, p[2], p[3], p[4], p[5]) + Math.floor(micros / 1e6) * 1000);
    return [d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate(), d.getUTCHours(), d.getUTCMinutes(), d.getUTCSeconds()];
  }

  function randomSeed() {
    if (params.has('seed')) return Number(params.get('seed'));
    const words = new Uint32Array(2);
    crypto.getRandomValues(words);
    return words[0] * 4294967296 + (words[1] & 0x1fffff);
  }

  // The page's links: the same export and import as the pause menu's.
  function links() {
    const ex = document.getElementById('export'), im = document.getElementById('import');
    if (ex) {
      ex.textContent = japanese ? '記録を書き出す' : 'Export records';
      ex.onclick = (e) => { e.preventDefault(); exportRecords(); };
    }
    if (im) {
      im.textContent = japanese ? '記録を読み込む' : 'Import records';
      im.onclick = (e) => { e.preventDefault(); importRecords(); };
    }
  }

  return {
    open: open, show: show, waitStep: waitStep, waitHeld: waitHeld, pollPads: pollPads, audioRate: audioRate,
    windowSettings: windowSettings, exportRecords: exportRecords, importRecords: importRecords, importFile: importFile,
    randomSeed: randomSeed, localTime: localTime, mountSaved: mountSaved, waitForStart: waitForStart, links: links,
    // For the tests and the benchmark.
    state: () => ({ started: started, shown: shown, firstPicture: firstPicture, readyAt: readyAt, startedAt: startedAt, flushes: flushes, lastSync: lastSync,
                    syncing: syncing, held: heldResolve !== null, audio: audio ? audio.state : 'none',
                    hidden: document.hidden }),
    frameTimes: () => frameTimes.slice(),
    showTimes: () => showTimes.slice(),
    stepStarts: () => stepStarts.slice(),
    play: (events) => {
      for (const e of events) {
        if (!script.has(e[0])) script.set(e[0], []);
        script.get(e[0]).push([e[1], e[2]]);
      }
    },
    recordPath: HOME + '/' + RECORD_FILE,
    // Runs the game on until it has shown frame n and stops there.
    advance: (n) => new Promise((resolve) => {
      holdAt = n;
      if (shown >= n && stepResolve) return resolve();
      reached = resolve;
      if (stepResolve) grant();
    }),
  };
})();

Module.noInitialRun = true;
Module.preRun = (Module.preRun || []).concat([() => TorvelPage.mountSaved()]);
Module.onRuntimeInitialized = () => {
  TorvelPage.links();
  TorvelPage.waitForStart();
};
Module.print = (text) => console.log(text);
Module.printErr = (text) => console.warn(text);
