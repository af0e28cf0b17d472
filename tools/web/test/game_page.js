// The game's page under puppeteer: its trace (the page is opened with ?trace) and taps at the
// screen positions of objects, named as walkthroughs name them; walkthrough steps played by touch.
'use strict';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

class Game {
  // `check(ok, what)` reports an expectation and returns `ok`.
  constructor(page, check) {
    this.page = page;
    this.check = check;
    this.events = [];
    page.on('console', (m) => {
      const text = m.text();
      if (text.startsWith('{')) { try { this.events.push(JSON.parse(text)); } catch (e) { /* not a trace line */ } }
    });
    page.on('pageerror', (e) => this.check(false, `no error in the page: ${e.message}`));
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
    return this.check(false, `scene ${name} came (the scene is "${this.scene()}")`);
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
    return this.check(false, `one of ${JSON.stringify(paths)} is on screen to tap`);
  }
  // A walkthrough step, played by touch in real time.
  async step(s) {
    if (s.tap) return this.tap(s.tap);
    if (s.wait !== undefined) return sleep(s.wait * 1000 + 50);
    if (s.frames !== undefined) return sleep(s.frames * 17 + 50);
    // A walkthrough's timeout is game time; a loaded machine runs the page slower than real time,
    // so the page gets several times as long before a missing scene counts as a hang.
    if (s.wait_scene) return this.waitScene(s.wait_scene, Math.max(4 * (s.timeout || 10), 20));
    if (s.expect_scene) return this.check(this.scene() === s.expect_scene, `the scene is ${s.expect_scene}`);
    if (s.expect_active) {
      const on = (await this.place(s.expect_active.path)) !== null;
      return this.check(on === (s.expect_active.value !== false), `${s.expect_active.path} is ${s.expect_active.value !== false ? 'on' : 'off'}`);
    }
    return true;
  }
  async screenshot(file) {
    await this.page.screenshot({ path: file });
    return file;
  }
}

module.exports = { Game, sleep };
