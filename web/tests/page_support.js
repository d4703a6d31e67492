// What the page's test and benchmark share: keys files, BMP pictures, the
// canvas's pixels, and Chromium started as this machine needs it.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

// The keyboard keys that type the game's keys with the default bindings.
const KEYS = {
  RETURN: 'Enter', UP: 'ArrowUp', DOWN: 'ArrowDown', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', SPACE: 'Space',
  BACK: 'Backspace', R: 'KeyR', M: 'KeyM', LCONTROL: 'ControlLeft', RCONTROL: 'ControlRight',
};

// A keys file as page events: a key down before its first frame, up before
// the frame after its last; wheel turns in their frame.
function readKeys(file) {
  const events = [];
  for (const raw of fs.readFileSync(file, 'utf8').split('\n')) {
    const line = raw.replace(/#.*/, '').trim();
    if (!line) continue;
    const f = line.split(/\s+/);
    if (f[1] === 'WHEEL') {
      events.push({ frame: Number(f[0]), wheel: Number(f[2]) });
      continue;
    }
    const key = KEYS[f[2]];
    if (!key) throw new Error(`${file}: no keyboard key for ${f[2]}`);
    events.push({ frame: Number(f[0]), key, down: true, name: f[2] });
    events.push({ frame: Number(f[1]) + 1, key, down: false, name: f[2] });
  }
  return events.sort((a, b) => a.frame - b.frame || (a.down === b.down ? 0 : a.down ? 1 : -1));
}

// A BMP as 0xRRGGBB numbers, rows from the top.
function readBmp(file) {
  const b = fs.readFileSync(file);
  const offset = b.readUInt32LE(10), width = b.readInt32LE(18), height = b.readInt32LE(22), bpp = b.readUInt16LE(28);
  const rows = Math.abs(height), stride = Math.ceil((width * bpp) / 32) * 4, step = bpp / 8;
  const out = new Uint32Array(width * rows);
  for (let y = 0; y < rows; ++y) {
    const row = offset + (height > 0 ? rows - 1 - y : y) * stride;
    for (let x = 0; x < width; ++x) {
      const p = row + x * step;
      out[y * width + x] = (b[p + 2] << 16) | (b[p + 1] << 8) | b[p];
    }
  }
  return out;
}

// The canvas as 0xRRGGBB numbers.
async function canvasPixels(page) {
  const b64 = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
  });
  const rgba = Buffer.from(b64, 'base64');
  const out = new Uint32Array(rgba.length / 4);
  for (let i = 0; i < out.length; ++i) out[i] = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
  return out;
}

function differingPixels(a, b) {
  if (a.length !== b.length) return Math.max(a.length, b.length);
  let n = 0;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) ++n;
  return n;
}

// Debian's Chromium, headless, in a profile of its own, without the
// background connections this machine's closed network refuses.
async function launch(puppeteer, extra = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'torvel-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--mute-audio', ...extra],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens the page, keeps the first start's How to play away (an empty
// settings file, as on the desktop) and starts the game with a click.
async function startPage(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById('start').hidden, { timeout: 30000 });
  await page.evaluate(() => {
    const dir = '/idb/config/torvel';
    if (!Module.FS.analyzePath(dir).exists) Module.FS.mkdir(dir);
    if (!Module.FS.analyzePath(dir + '/settings.ini').exists) Module.FS.writeFile(dir + '/settings.ini', '');
  });
  await page.click('#start');
  await page.waitForFunction(() => TorvelPage.state().shown >= 1);
}

// A picture as a PPM file, to look at when a comparison fails.
function writePpm(file, pixels, width = 700, height = 550) {
  const head = Buffer.from(`P6\n${width} ${height}\n255\n`);
  const body = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    body[3 * i] = (pixels[i] >> 16) & 255;
    body[3 * i + 1] = (pixels[i] >> 8) & 255;
    body[3 * i + 2] = pixels[i] & 255;
  }
  fs.writeFileSync(file, Buffer.concat([head, body]));
}

module.exports = { writePpm, readKeys, readBmp, canvasPixels, differingPixels, launch, startPage };
