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

const [webDir, shotDir] = process.argv.slice(2);
const repo = path.resolve(__dirname, '../../..');
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const CHROMIUM = fs.existsSync('/usr/lib/chromium/chromium') ? '/usr/lib/chromium/chromium' : '/usr/bin/chromium';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

class Game {
  constructor(page) {
    this.page = page;
    this.events = [];
    page.on('console', (m) => {
      const text = m.text();
      if (text.startsWith('{')) { try { this.events.push(JSON.parse(text)); } catch (e) { /* not a trace line */ } }
    });
    page.on('pageerror', (e) => check(false, `no error in the page: ${e.message}`));
  }
  async open(url) {
    this.events = [];
    await this.page.goto(url, { waitUntil: 'load' });
    await this.page.waitForFunction('window.puzzleboxStarted === true', { timeout: 90000 });
  }
  scene() {
    const scenes = this.events.filter((e) => e.event === 'scene');
    return scenes.length ? scenes[scenes.length - 1].name : '';
  }
  async waitScene(name, seconds = 15) {
    for (let t = 0; t < seconds * 10; t++) {
      if (this.scene() === name) return true;
      await sleep(100);
    }
    return check(false, `scene ${name} came (the scene is "${this.scene()}")`);
  }
  // Where an object is on the page, in CSS pixels; null when it is not on.
  async place(objectPath) {
    return this.page.evaluate((p) => {
      const c = Module.canvas;
      const at = Module.ccall('pb_web_place_of', 'string', ['string', 'number', 'number'], [p, c.width, c.height]);
      if (!at) return null;
      const [x, y] = at.split(' ').map(Number);
      const r = c.getBoundingClientRect();
      return { x: r.left + x * r.width / c.width, y: r.top + y * r.height / c.height };
    }, objectPath);
  }
  async tap(paths) {
    for (const p of [].concat(paths)) {
      const at = await this.place(p);
      if (!at) continue;
      await this.page.touchscreen.tap(at.x, at.y);
      await sleep(120);
      return true;
    }
    return check(false, `one of ${JSON.stringify(paths)} is on screen to tap`);
  }
  // A walkthrough step, played by touch in real time.
  async step(s) {
    if (s.tap) return this.tap(s.tap);
    if (s.wait !== undefined) return sleep(s.wait * 1000 + 50);
    if (s.frames !== undefined) return sleep(s.frames * 17 + 50);
    if (s.wait_scene) return this.waitScene(s.wait_scene, s.timeout || 10);
    if (s.expect_scene) return check(this.scene() === s.expect_scene, `the scene is ${s.expect_scene}`);
    if (s.expect_active) {
      const on = (await this.place(s.expect_active.path)) !== null;
      return check(on === (s.expect_active.value !== false), `${s.expect_active.path} is ${s.expect_active.value !== false ? 'on' : 'off'}`);
    }
    return true;
  }
  async screenshot(name) {
    const file = path.join(shotDir, name);
    await this.page.screenshot({ path: file });
    return file;
  }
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
    const game = new Game(page);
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
        await game.screenshot('stage1-tutorial.png');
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
    const shot = await game.screenshot('stage1-clear.png');
    const figures = await pictureFigures(page, shot);
    check(figures.width === Math.round(PHONE.width * PHONE.deviceScaleFactor) && figures.colours > 500,
          `the Stage1 screenshot is not blank (${figures.width}x${figures.height}, ${figures.colours} colours)`);
    check(figures.sharpEdges > 0.002, `the Stage1 screenshot is crisp (${(100 * figures.sharpEdges).toFixed(2)} % sharp edges)`);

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
    await game.screenshot('offline-start.png');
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
