// The page's speed in headless Chromium: the DIF Lv.10 replay's keys
// played into the page at their frames, paced at 60 steps a second as a
// player sees it; each frame's work (input, game, drawing, the canvas) and
// the frames per second over the run; the desktop build's frame for the
// ratio (its headless benchmark, every frame drawn); the page's transfer as
// the local server sent it compressed; and the time to the first picture.
//   node web/page_bench.js PAGE_DIR NATIVE_BUILD_DIR [FRAMES]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { start } = require('./page_server.js');
const { readKeys, launch } = require('./tests/page_support.js');

const [pageDir, nativeDir] = process.argv.slice(2, 4).map((a) => path.resolve(a));
const framesArg = process.argv[4];
const root = path.resolve(__dirname, '..');
const FRAMES = Number(framesArg || 11400);
const GOAL_FPS = 60, GOAL_HEAVIEST_MS = 4, GOAL_TRANSFER_MB = 3, GOAL_FIRST_PICTURE_S = 1;
const SCANCODES = { Enter: 40, ArrowUp: 82, ArrowDown: 81, ArrowLeft: 80, ArrowRight: 79, Space: 44, Backspace: 42,
  KeyR: 21, KeyM: 16, ControlLeft: 224, ControlRight: 228 };

function row(name, value, unit, goal, atMost) {
  const ratio = atMost ? value / goal : goal / value;
  console.log(`  ${name.padEnd(38)} ${value.toFixed(2).padStart(9)} ${unit.padEnd(6)} goal ${atMost ? '<=' : '>='} ${goal} ${unit}  ratio ${ratio.toFixed(2)}`);
}

function nativeFrameMs() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'torvel-bench-'));
  fs.symlinkSync(path.join(root, 'data'), path.join(scratch, 'data'));
  try {
    const out = execFileSync(path.join(nativeDir, 'bench/torvel_bench_headless'), ['1500'], { cwd: scratch, encoding: 'utf8' });
    const m = out.match(/every frame drawn\s+([\d.,]+)/);
    return m ? 1000 / Number(m[1].replace(/,/g, '')) : NaN;
  } catch (e) {
    return NaN;
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

// The pack's font files compressed on their own, read from the pack's
// table in torvel.js.
function fontBytes() {
  const js = fs.readFileSync(path.join(pageDir, 'torvel.js'), 'utf8');
  const pack = fs.readFileSync(path.join(pageDir, 'torvel.data'));
  let total = 0;
  for (const m of js.matchAll(/"filename":"(\/usr\/share\/fonts[^"]*)","start":(\d+),"end":(\d+)/g))
    total += require('zlib').gzipSync(pack.subarray(Number(m[2]), Number(m[3])), { level: 9 }).length;
  return total;
}

async function main() {
  const { server, stats, url } = await start(pageDir);
  const browser = await launch(puppeteer, ['--autoplay-policy=no-user-gesture-required']);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    // First picture: the page opened with a fresh profile, started at once.
    await page.goto(`${url}?autostart&seed=7&lang=ja`);
    await page.waitForFunction(() => TorvelPage.state().firstPicture !== null, { timeout: 30000 });
    const startState = await page.evaluate(() => TorvelPage.state());
    const first = startState.firstPicture;
    const transfer = stats.bytes;
    const files = { ...stats.files };

    // The replay: the first start's How to play closed (RETURN), then the
    // keys at their frames from the next frame on.
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !TorvelPage.state().held);
    const from = await page.evaluate(() => TorvelPage.state().shown) + 2;
    const events = readKeys(path.join(root, 'tests/mix/dif10.keys'))
      .filter((e) => e.key && e.frame <= FRAMES)
      .map((e) => [from + e.frame, SCANCODES[e.key], e.down]);
    await page.evaluate((ev) => TorvelPage.play(ev), events);
    const until = Date.now() + FRAMES * 40;
    while ((await page.evaluate(() => TorvelPage.state().shown)) < from + FRAMES) {
      if (Date.now() > until) throw new Error('the replay did not reach its last frame');
      await new Promise((r) => setTimeout(r, 1000));
    }
    // The replay's frames per second from the times its steps began.
    const starts = await page.evaluate(() => TorvelPage.stepStarts());
    const t1 = starts[starts.length - 1], t0 = starts[starts.length - 1 - FRAMES];
    const times = (await page.evaluate(() => TorvelPage.frameTimes())).slice(-FRAMES);
    const sorted = [...times].sort((a, b) => a - b);
    const heaviest = times.map((t, i) => [t, i + 1]).sort((a, b) => b[0] - a[0]).slice(0, 5);
    const mean = times.reduce((a, b) => a + b, 0) / times.length;
    const shows = (await page.evaluate(() => TorvelPage.showTimes())).slice(-FRAMES).sort((a, b) => a - b);
    const native = nativeFrameMs();

    console.log(`the page in headless Chromium (${execFileSync('/usr/bin/chromium', ['--version'], { encoding: 'utf8' }).trim()})`);
    console.log(`  DIF Lv.10 replay, ${FRAMES} frames paced at 60 a second`);
    row('frames per second', (FRAMES * 1000) / (t1 - t0), 'fps', GOAL_FPS, false);
    row('heaviest frame', sorted[sorted.length - 1], 'ms', GOAL_HEAVIEST_MS, true);
    console.log(`  ${'frame work median / 99th percentile'.padEnd(38)} ${sorted[Math.floor(sorted.length / 2)].toFixed(2).padStart(9)} / ${sorted[Math.floor(sorted.length * 0.99)].toFixed(2)} ms`);
    console.log(`  ${'of it the canvas (putImageData) med/p99'.padEnd(38)} ${shows[Math.floor(shows.length / 2)].toFixed(2).padStart(9)} / ${shows[Math.floor(shows.length * 0.99)].toFixed(2)} ms`);
    console.log(`  ${'heaviest five (ms at replay frame)'.padEnd(38)} ${heaviest.map((h) => `${h[0].toFixed(1)}@${h[1]}`).join(' ')}`);
    console.log(`  ${'frame work mean, desktop build'.padEnd(38)} ${mean.toFixed(2).padStart(9)} ms / ${native.toFixed(2)} ms (its headless benchmark, every frame drawn): ratio ${(mean / native).toFixed(2)}`);
    row('transfer (gzip, as served)', transfer / 1e6, 'MB', GOAL_TRANSFER_MB, true);
    for (const [name, bytes] of Object.entries(files)) console.log(`    ${name.padEnd(20)} ${(bytes / 1e6).toFixed(3)} MB`);
    const fonts = fontBytes();
    console.log(`    of which font files  ${(fonts / 1e6).toFixed(3)} MB (the pack's FreeType faces); without them ${((transfer - fonts) / 1e6).toFixed(3)} MB`);
    row('first picture from a local server', first / 1000, 's', GOAL_FIRST_PICTURE_S, true);
    console.log(`    page loaded and unpacked ${(startState.readyAt / 1000).toFixed(2)} s, the game's start-up to its first frame ${((first - startState.startedAt) / 1000).toFixed(2)} s`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
