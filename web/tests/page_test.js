// The page in a real browser (Debian's Chromium, driven by puppeteer-core):
// it loads from the local server and shows the title; the golden session's
// keys, typed on the page's keyboard frame by frame, reach the mode select,
// the graph and a flight, and the canvas shows the very pictures the
// WebAssembly build's headless run saves as screenshots at those frames
// (the title also the desktop build's); a screenshot downloads as PNG; the
// records survive a reload; Export gives the 327,616-byte record file;
// Import refuses a file of another size and takes one of the right size as
// the game takes a record file changed behind its back; a hidden tab holds
// the game and its sound.
//   node web/tests/page_test.js PAGE_DIR NODE_BUILD NATIVE_BUILD_DIR DATA_DIR OUT_DIR
'use strict';
const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { start } = require('../page_server.js');
const { writePpm, readKeys, readBmp, canvasPixels, differingPixels, launch, startPage } = require('./page_support.js');

const [pageDir, nodeBuild, nativeDir, dataDir, outDir] = process.argv.slice(2).map((a) => path.resolve(a));
const root = path.resolve(__dirname, '../..');
const RECORD_BYTES = 327616;
const SEED = 7;
const NOW = '2026-05-06 07:08:09';
// The session up to a few frames past its third flight screenshot.
const LAST_FRAME = 760;
// A frame of the title, before any key, shown by a page load of its own.
const TITLE_FRAME = 60;
// The mode select of the page shows the window's replay key (TAB), which a
// headless run does not offer: its frames are compared from the graph on.
const FIRST_COMPARED = 100;
let failed = 0;

async function check(name, body) {
  const t0 = Date.now();
  try {
    await body();
    console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}: ${e && e.stack ? e.stack : e}`);
  }
}

// The screenshots a headless run of the session saves, by frame.
function headlessShots(program, args, name, keys) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `torvel-${name}-`));
  fs.symlinkSync(path.resolve(dataDir), path.join(dir, 'data'));
  execFileSync(program[0], [...program.slice(1), '--headless', '--frames', String(LAST_FRAME), '--keys', keys,
    '--seed', String(SEED), '--now', NOW, ...args], { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
  const folder = path.join(dir, 'スクリーンショット');
  const shots = fs.readdirSync(folder).filter((f) => f.endsWith('.bmp'))
    .sort((a, b) => Number(a.match(/_(\d+)\./)[1]) - Number(b.match(/_(\d+)\./)[1]));
  return { dir, pictures: shots.map((f) => readBmp(path.join(folder, f))) };
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const keysFile = path.join(root, 'tests/golden/session.keys');
  // The page types the session without its CONTROL presses: a screenshot
  // flashes the frame it is taken in, and the saved picture is the frame
  // before the flash, which is what the page shows without one.
  const all = readKeys(keysFile).filter((e) => e.frame <= LAST_FRAME);
  const shotFrames = [...new Set(all.filter((e) => e.down && /CONTROL/.test(e.name)).map((e) => e.frame))].sort((a, b) => a - b);
  const session = all.filter((e) => !/CONTROL/.test(e.name || ''));
  const titleKeys = path.join(os.tmpdir(), `torvel-title-${process.pid}.keys`);
  fs.writeFileSync(titleKeys, `${TITLE_FRAME} ${TITLE_FRAME} LCONTROL\n`);
  const nodeRun = ['node', '--no-experimental-fetch', nodeBuild], nativeRun = [path.join(nativeDir, 'torvel')];
  const node = headlessShots(nodeRun, [], 'node', keysFile);
  const native = headlessShots(nativeRun, [], 'native', keysFile);
  const nativeTitle = headlessShots(nativeRun, [], 'title', titleKeys);
  fs.rmSync(titleKeys);
  assert.strictEqual(node.pictures.length, shotFrames.length, 'the headless run saved a screenshot per CONTROL press');

  const { server, url } = await start(pageDir);
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'torvel-downloads-'));
  const browser = await launch(puppeteer);
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => errors.push(String(e)));
    // What the game says on its standard error: a picture or sound the
    // page's pack lacks, or could not be decoded, is said there.
    const said = [];
    page.on('console', (m) => { if (/^torvel: /.test(m.text())) said.push(m.text()); });
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

    // The session typed on the page's keyboard: each key goes down before
    // its first frame runs and up before the frame after its last; the
    // canvas is read when the frame of each screenshot has been shown.
    const frames = [...new Set([...session.map((e) => e.frame), ...shotFrames.map((f) => f + 1)])].sort((a, b) => a - b);
    const grabbed = [];
    let done = 0;
    async function playTo(limit) {
      for (; done < frames.length && frames[done] <= limit; ++done) {
        const f = frames[done];
        await page.evaluate((n) => TorvelPage.advance(n), f);
        if (shotFrames.includes(f - 1)) grabbed.push({ frame: f - 1, pixels: await canvasPixels(page) });
        for (const e of session.filter((x) => x.frame === f)) {
          if (e.wheel !== undefined) await page.mouse.wheel({ deltaY: -100 * e.wheel });
          else if (e.down) await page.keyboard.down(e.key);
          else await page.keyboard.up(e.key);
        }
        if (f === 60) await page.screenshot({ path: path.join(outDir, 'mode-select.png') });
        if (f === 700) await page.screenshot({ path: path.join(outDir, 'flight.png') });
      }
    }

    await check('the page starts and shows the title as the desktop build draws it', async () => {
      await page.setViewport({ width: 900, height: 600 });
      await startPage(page, `${url}?holdAt=1&seed=${SEED}&lang=ja&now=${encodeURIComponent(NOW)}`);
      await page.evaluate((n) => TorvelPage.advance(n), TITLE_FRAME + 1);
      const title = await canvasPixels(page);
      await page.screenshot({ path: path.join(outDir, 'title.png') });
      const differ = differingPixels(title, nativeTitle.pictures[0]);
      if (differ) writePpm(path.join(outDir, `title-page.ppm`), title), writePpm(path.join(outDir, `title-desktop.ppm`), nativeTitle.pictures[0]);
      assert.strictEqual(differ, 0, 'the title differs from the desktop build\'s');
      assert.deepStrictEqual(said.filter((line) => !/settings/.test(line)), [], 'the game said something was wrong');
    });

    await check('the session\'s keys reach the mode select, the graph and a flight, frame for frame', async () => {
      await page.goto('about:blank');
      await startPage(page, `${url}?holdAt=1&seed=${SEED}&lang=ja&now=${encodeURIComponent(NOW)}`);
      await playTo(LAST_FRAME);
      assert.strictEqual(grabbed.length, shotFrames.length);
      const report = grabbed.map((g, i) => ({ frame: g.frame, node: differingPixels(g.pixels, node.pictures[i]),
        native: differingPixels(g.pixels, native.pictures[i]) }));
      console.log('     frame: pixels differing from the WebAssembly build / the desktop build (text glyphs)');
      for (const r of report) console.log(`     ${r.frame}: ${r.node} / ${r.native}`);
      grabbed.forEach((g, i) => {
        if (report[i].node === 0 || g.frame < FIRST_COMPARED) return;
        writePpm(path.join(outDir, `frame-${g.frame}-page.ppm`), g.pixels);
        writePpm(path.join(outDir, `frame-${g.frame}-headless.ppm`), node.pictures[i]);
      });
      for (const r of report)
        if (r.frame >= FIRST_COMPARED) assert.strictEqual(r.node, 0, `frame ${r.frame} differs from the headless WebAssembly run`);
    });

    let kept = null;
    await check('a screenshot downloads as PNG, and the records survive a reload', async () => {
      await page.keyboard.down('ControlLeft');
      await page.evaluate((n) => TorvelPage.advance(n), LAST_FRAME + 2);
      await page.keyboard.up('ControlLeft');
      await page.evaluate((n) => TorvelPage.advance(n), LAST_FRAME + 3);
      await waitFor(() => fs.readdirSync(downloads).some((f) => f.endsWith('.png')));
      await page.waitForFunction(() => TorvelPage.state().flushes > 0 && !TorvelPage.state().syncing, { timeout: 10000 });
      const pngs = fs.readdirSync(downloads).filter((f) => f.endsWith('.png'));
      assert.ok(pngs.length >= 1, 'no PNG downloaded');
      const png = fs.readFileSync(path.join(downloads, pngs[0]));
      assert.strictEqual(png.subarray(1, 4).toString(), 'PNG');
      kept = Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile(TorvelPage.recordPath))));
      assert.strictEqual(kept.length, RECORD_BYTES);
      await page.goto(`${url}?lang=ja`);
      await page.waitForFunction(() => !document.getElementById('start').hidden);
      const again = Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile(TorvelPage.recordPath))));
      assert.ok(again.equals(kept), 'the record file read after the reload differs');
      await page.click('#start');
      await page.waitForFunction(() => TorvelPage.state().shown > 30);
    });

    await check('Export records gives the 327,616-byte record file', async () => {
      await page.click('#export');
      const file = path.join(downloads, '最終飛行距離データ.torvel');
      await waitFor(() => fs.existsSync(file) && fs.statSync(file).size === RECORD_BYTES);
      assert.ok(fs.readFileSync(file).equals(kept));
    });

    await check('Import records refuses a file of another size and takes a record file as the game takes one', async () => {
      const hostile = path.join(downloads, 'hostile.torvel');
      fs.writeFileSync(hostile, Buffer.alloc(RECORD_BYTES - 1, 0xff));
      // From the pause menu: its last item.
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => TorvelPage.state().held);
      await page.keyboard.press('ArrowUp');
      await page.screenshot({ path: path.join(outDir, 'pause-menu.png') });
      const menuChooser = await chooserFrom(page, () => page.keyboard.press('Enter'), 'the pause menu\'s Import records');
      await menuChooser.accept([hostile]);
      await page.waitForFunction(() => /327,616/.test(document.getElementById('notice').textContent));
      const after = Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile(TorvelPage.recordPath))));
      assert.ok(after.equals(kept), 'a refused import changed the records');
      await page.keyboard.press('Escape');
      // Any bytes of the right size, from the page's link: read as the game
      // reads its own file.
      const other = path.join(downloads, 'other.torvel');
      const bytes = Buffer.alloc(RECORD_BYTES);
      for (let i = 0; i < bytes.length; ++i) bytes[i] = (i * 2654435761) >>> 24;
      fs.writeFileSync(other, bytes);
      const chooser = await chooserFrom(page, () => page.click('#import'), 'the page\'s Import link');
      await chooser.accept([other]);
      await waitFor(async () => Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile(TorvelPage.recordPath)))).equals(bytes));
      // The game takes the file up at its next screen and plays on.
      await page.keyboard.press('Enter');
      const before = (await page.evaluate(() => TorvelPage.state())).shown;
      await page.waitForFunction((n) => TorvelPage.state().shown > n + 120, {}, before);
      assert.deepStrictEqual(errors, []);
    });

    await check('a first start speaks the browser\'s language and keeps it in the settings', async () => {
      const context = await browser.createBrowserContext();
      const fresh = await context.newPage();
      await fresh.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'languages', { get: () => ['en-US', 'en'] }));
      await fresh.goto(url);
      await fresh.waitForFunction(() => !document.getElementById('start').hidden, { timeout: 30000 });
      assert.strictEqual(await fresh.$eval('#start', (e) => e.textContent), 'Click or press a key to start');
      await fresh.click('#start');
      // The first start's How to play, closed with RETURN, saves the settings.
      await fresh.waitForFunction(() => TorvelPage.state().held);
      await fresh.keyboard.press('Enter');
      const path = '/idb/config/torvel/settings.ini';
      await fresh.waitForFunction((p) => Module.FS.analyzePath(p).exists, {}, path);
      const settings = await fresh.evaluate((p) => Module.FS.readFile(p, { encoding: 'utf8' }), path);
      assert.match(settings, /^language\s*=\s*en\s*$/m);
      await context.close();
    });

    await check('a hidden page holds the game and its sound', async () => {
      // The browser's window minimised: the page is hidden, as a tab behind another is.
      const { windowId } = await cdp.send('Browser.getWindowForTarget');
      await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'minimized' } });
      await page.waitForFunction(() => document.hidden, { timeout: 5000 });
      await page.waitForFunction(() => TorvelPage.state().held);
      const held = await page.evaluate(() => TorvelPage.state());
      await new Promise((r) => setTimeout(r, 1000));
      const later = await page.evaluate(() => TorvelPage.state());
      assert.strictEqual(later.shown, held.shown, 'frames went on in a hidden page');
      assert.strictEqual(later.audio, 'suspended');
      await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
      await page.waitForFunction((n) => TorvelPage.state().shown > n + 10, {}, later.shown);
      assert.strictEqual((await page.evaluate(() => TorvelPage.state())).audio, 'running');
    });
  } finally {
    await browser.close();
    server.close();
    for (const d of [node.dir, native.dir, nativeTitle.dir, downloads]) fs.rmSync(d, { recursive: true, force: true });
  }
  if (errors.length) console.log('page errors:', errors);
  console.log(failed ? `${failed} failed` : 'all passed');
  process.exit(failed ? 1 : 0);
}

// The file chooser an action opens. A browser starved of the processor can
// let the key's or click's activation lapse before the page asks for the
// chooser, which it then refuses without a word: the action is tried again
// (Import asks for nothing else, so a second try changes nothing more).
async function chooserFrom(page, act, what) {
  for (let attempt = 0; attempt < 3; ++attempt) {
    try {
      const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), act()]);
      return chooser;
    } catch (e) {
      console.log(`     no file chooser from ${what} yet (try ${attempt + 1}): ${e.message}`);
    }
  }
  throw new Error(`no file chooser from ${what}`);
}

async function waitFor(test, ms = 10000) {
  const until = Date.now() + ms;
  while (!(await test())) {
    if (Date.now() > until) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 50));
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
