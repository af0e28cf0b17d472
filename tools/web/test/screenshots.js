// Screenshots of the web build in chromium at a phone's viewport, in Japanese, Chinese and
// English (the browser's language list decides), and the time to the first frame of a first
// visit at 10 Mbit/s with 40 ms latency.
//   node screenshots.js WEB_DIR OUT_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../serve.js');
const { Game } = require('./game_page.js');

const [webDir, outDir] = process.argv.slice(2);
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const CHROMIUM = fs.existsSync('/usr/lib/chromium/chromium') ? '/usr/lib/chromium/chromium' : '/usr/bin/chromium';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function newPage(browser, language) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ viewport: PHONE, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile Safari/537.36' });
  await page.evaluateOnNewDocument((lang) => {
    Object.defineProperty(navigator, 'languages', { get: () => [lang] });
    Object.defineProperty(navigator, 'language', { get: () => lang });
  }, language);
  return { context, page };
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve(webDir, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pb-chromium-'));
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir: profile });
  try {
    // A first visit at 10 Mbit/s.
    {
      const { context, page } = await newPage(browser, 'ja');
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
      await cdp.send('Network.emulateNetworkConditions',
        { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 5e6 / 8 });
      let bytes = 0;
      cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
      const start = Date.now();
      await page.goto(base, { waitUntil: 'load' });
      await page.waitForFunction('window.puzzleboxStarted === true', { timeout: 120000 });
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      console.log(`first visit at 10 Mbit/s, 40 ms: first frame after ${Date.now() - start} ms, ${(bytes / 1e6).toFixed(2)} MB transferred`);
      await context.close();
    }
    // Each language from a first start, played by touch as the full playthrough plays it.
    const steps = JSON.parse(fs.readFileSync(path.join(__dirname, '../../../content/walkthroughs/full_playthrough.json'))).steps;
    const shotAfter = new Map([
      [steps.findIndex((s) => s.wait_scene === 'Title'), 'title'],
      [steps.findIndex((s) => s.wait_scene === 'StageSelect'), 'stage-select'],
      [steps.findIndex((s) => s.tap === 'StageUI/Tutorial'), 'stage1-message'],
    ]);
    const last = Math.max(...shotAfter.keys());
    for (const lang of ['ja', 'zh-TW', 'en']) {
      const { context, page } = await newPage(browser, lang);
      const game = new Game(page, (ok, what) => { if (!ok) console.log(`${lang}: not as expected: ${what}`); return ok; });
      await game.open(`${base}?trace`);
      await game.waitScene('Boot');
      await sleep(1300);
      for (let i = 0; i <= last; i++) {
        await game.step(steps[i]);
        if (shotAfter.has(i)) {
          await sleep(1500);
          await game.screenshot(path.join(outDir, `${lang}-${shotAfter.get(i)}.png`));
        }
      }
      await context.close();
      // A story line: the story scene started directly, in the same language.
      const story = await newPage(browser, lang);
      await story.page.goto(`${base}?scene=Story`, { waitUntil: 'load' });
      await story.page.waitForFunction('window.puzzleboxStarted === true', { timeout: 60000 });
      await sleep(3000);
      await story.page.screenshot({ path: path.join(outDir, `${lang}-story.png`) });
      await story.context.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`screenshots in ${outDir}`);
}

main().catch((e) => { console.error(e); process.exit(1); });
