// The web build in a real browser: Debian's chromium at a phone's viewport, with touch, against
// the built folder served on 127.0.0.1 without cross-origin isolation headers.
//   node browser_test.js WEB_DIR SCREENSHOT_DIR
// Plays from the first start (the notice dismissed by a tap) through the title, the opening and
// the stage select to Stage1's clear, by touch taps at the screen positions of the controls (the
// steps of the full playthrough); checks the canvas is drawn at the device's pixels, a save made
// in the page is there after a reload, and the game starts again with the server stopped.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../serve.js');
const { Game, sleep } = require('./game_page.js');

const [webDir, shotDir] = process.argv.slice(2);
const repo = path.resolve(__dirname, '../../..');
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const CHROMIUM = fs.existsSync('/usr/lib/chromium/chromium') ? '/usr/lib/chromium/chromium' : '/usr/bin/chromium';

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

// Distinct colours and the share of pixels that differ from their right neighbour: a blank or
// blurred frame has few of both.
async function pictureFigures(page, file) {
  const data = fs.readFileSync(file).toString('base64');
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    let sharp = 0;
    for (let i = 0; i < px.length - 4; i += 4) {
      colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      const d = Math.abs(px[i] - px[i + 4]) + Math.abs(px[i + 1] - px[i + 5]) + Math.abs(px[i + 2] - px[i + 6]);
      if (d > 96) sharp++;
    }
    return { width: img.width, height: img.height, colours: colours.size, sharpEdges: sharp / (px.length / 4) };
  }, data);
}

async function main() {
  fs.mkdirSync(shotDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pb-chromium-'));
  let server = await serve(webDir, 0);
  const port = server.address().port;
  const url = `http://127.0.0.1:${port}/?trace`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium refuses root otherwise
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir: profile });
  try {
    const page = await browser.newPage();
    await page.emulate({ viewport: PHONE, userAgent:
      'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36' });
    const game = new Game(page, check);
    const started = Date.now();
    await game.open(url);
    console.log(`     started in ${Date.now() - started} ms`);

    const page_facts = await page.evaluate(() => ({
      isolated: self.crossOriginIsolated === true,
      backing: [Module.canvas.width, Module.canvas.height],
      css: [Module.canvas.clientWidth, Module.canvas.clientHeight],
      scrolls: document.documentElement.scrollHeight > innerHeight,
    }));
    check(!page_facts.isolated, 'the page runs without cross-origin isolation');
    // Within a pixel: SDL rounds the CSS size times the pixel ratio down.
    check(Math.abs(page_facts.backing[0] - page_facts.css[0] * PHONE.deviceScaleFactor) < 1.01 &&
          Math.abs(page_facts.backing[1] - page_facts.css[1] * PHONE.deviceScaleFactor) < 1.01,
          `the canvas is drawn at device pixels (${page_facts.backing} for ${page_facts.css} CSS pixels)`);
    check(!page_facts.scrolls, 'the page does not scroll');

    // From the first start to Stage1's clear, as the full playthrough plays it.
    const steps = JSON.parse(fs.readFileSync(path.join(repo, 'content/walkthroughs/full_playthrough.json'))).steps;
    const until = steps.findIndex((s) => s.tap === 'StageUI/ClearPanel/Next');
    await game.waitScene('Boot');
    await sleep(1300);  // the start-up splash takes no taps
    const before = failures;
    for (let i = 0; i < until; i++) {
      if (steps[i].wait_scene === 'Stage1') {
        await game.step(steps[i]);
        await sleep(500);
        await game.screenshot(path.join(shotDir, 'stage1-tutorial.png'));
        continue;
      }
      if (steps[i].expect_active && steps[i].expect_active.path === 'StageUI/ClearPanel' && steps[i].expect_active.value !== false) {
        await sleep(800);
      }
      await game.step(steps[i]);
      if (failures > before) { console.log(`     at step ${i + 1}: ${JSON.stringify(steps[i])}`); break; }
    }
    await sleep(500);
    const cleared = game.events.some((e) => e.event === 'save' && e.key === 'clear_stage');
    check(cleared, 'Stage1 is cleared by taps in the page (a save of clear_stage)');
    const shot = await game.screenshot(path.join(shotDir, 'stage1-clear.png'));
    const figures = await pictureFigures(page, shot);
    check(figures.width === Math.round(PHONE.width * PHONE.deviceScaleFactor) && figures.colours > 500,
          `the Stage1 screenshot is not blank (${figures.width}x${figures.height}, ${figures.colours} colours)`);
    check(figures.sharpEdges > 0.002, `the Stage1 screenshot is crisp (${(100 * figures.sharpEdges).toFixed(2)} % sharp edges)`);

    // The phone's back gesture (a history step back) acts as the screen's back control: it closes
    // the ad that follows a clear, then the clear panel's way back leads to the stage select.
    for (let i = 0; i < 4 && game.scene() !== 'StageSelect'; i++) {
      await page.evaluate(() => history.back());
      await sleep(1500);
    }
    check(game.scene() === 'StageSelect' && page.url().startsWith(url.split('?')[0]),
          `the back gesture goes back to the stage select and stays in the page (the scene is "${game.scene()}")`);

    // A link opens in a new tab from the tap itself (no popup blocker in between).
    const opened = new Promise((resolve) => {
      browser.on('targetcreated', async (t) => {
        if (t.type() !== 'page') return;
        resolve(t.url());
        const other = await t.page();
        if (other) await other.close();
      });
      setTimeout(() => resolve(null), 5000);
    });
    await game.tap('Canvas/TopBar/Info');
    const tab = await opened;
    check(tab !== null, `the information link opens in a new tab (${tab})`);
    await page.bringToFront();

    // A reload finds the save in IndexedDB.
    await sleep(1500);  // the write-back after the last commit
    await game.open(url);
    const kept = await page.evaluate(() => {
      try {
        const bytes = FS.readFile('/save/puzzlebox/save.db');
        return new TextDecoder('latin1').decode(bytes).includes('clear_stage');
      } catch (e) { return false; }
    });
    check(kept, 'the save made in the page is there after a reload');

    // Offline: the service worker starts the game with the server gone.
    await page.waitForFunction('navigator.serviceWorker && navigator.serviceWorker.controller !== null', { timeout: 30000 })
      .catch(() => {});
    await new Promise((r) => server.close(r));
    server = null;
    let offline = false;
    try {
      await game.open(url);
      await sleep(1000);
      offline = await page.evaluate(() => window.puzzleboxStarted === true);
    } catch (e) { console.log(`     ${e.message}`); }
    check(offline, 'the game starts again with the server stopped');
    await game.screenshot(path.join(shotDir, 'offline-start.png'));
  } finally {
    await browser.close();
    if (server) server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (failures) {
    console.log(`${failures} browser check(s) failed`);
    process.exit(1);
  }
  console.log('every browser check passed');
}

main().catch((e) => { console.error(e); process.exit(1); });
