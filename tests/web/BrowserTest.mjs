// BrowserTest.mjs: the web build in headless Chromium, played through real touch
// and mouse events, with the page's read-only hook (raftline.state()) as the eyes.
//   node --test tests/web/BrowserTest.mjs
// RAFTLINE_WEB_SITE names the built site (default build/web/site), CHROMIUM the
// browser (default: chromium on PATH, see Chromium.mjs); screenshots go to
// RAFTLINE_WEB_SHOTS (default build/web/screenshots).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './Chromium.mjs';
import { serve } from '../../app/web/serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.RAFTLINE_WEB_SITE || path.join(root, 'build/web/site');
const shots = process.env.RAFTLINE_WEB_SHOTS || path.join(root, 'build/web/screenshots');

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const LANDSCAPE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 2 };

let server;
let base;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'raftline.wasm')),
            `no web build in ${site}: cmake --preset web && cmake --build --preset web`);
  fs.mkdirSync(shots, { recursive: true });
  server = await serve(site, 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page of the game, with every console line and page error kept.
async function open(context, query = '') {
  const page = await context.newPage();
  page.messages = [];
  page.errors = [];
  page.on('console', (message) => page.messages.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.requests = [];
  page.on('request', (request) => page.requests.push(request.url()));
  await page.goto(base + query);
  return page;
}

const state = (page) => page.evaluate(() => window.raftline.state());

async function untilPlayable(page) {
  await page.waitForFunction(() => {
    const s = window.raftline && window.raftline.state();
    return s && s.scene === 'Level' && s.tapsOpen;
  }, null, { timeout: 30000, polling: 50 });
  return state(page);
}

// Taps the first raft a finger can reach, and waits until it has left the cluster.
async function tapARaft(page, how) {
  const before = await state(page);
  const raft = before.rafts.find((r) => r.selectable && r.page);
  assert.ok(raft, 'no raft to tap: ' + JSON.stringify(before.rafts));
  if (how === 'mouse') await page.mouse.click(raft.page[0], raft.page[1]);
  else await page.touchscreen.tap(raft.page[0], raft.page[1]);
  await page.waitForFunction((name) => {
    const r = window.raftline.state().rafts.find((x) => x.name === name);
    return !r || r.state !== 'cluster';
  }, raft.name, { timeout: 5000, polling: 20 });
  return raft.name;
}

// Plays to the end by taps alone: a raft whenever a dock is free.
async function playToTheEnd(page, how) {
  for (let taps = 0; taps < 60; ++taps) {
    const s = await state(page);
    if (s.result !== 'playing') return s.result;
    const freeDock = s.docks.some((d) => d.raft === null);
    if (freeDock && s.rafts.some((r) => r.selectable && r.page)) {
      await tapARaft(page, how);
    } else {
      await page.waitForFunction((seen) => JSON.stringify(window.raftline.state().docks) !== seen ||
                                            window.raftline.state().result !== 'playing',
                                 JSON.stringify(s.docks), { timeout: 20000, polling: 50 });
    }
  }
  await page.waitForFunction(() => window.raftline.state().result !== 'playing', null, { timeout: 20000 });
  return (await state(page)).result;
}

// No error on the page, and nothing asked of any host but ours.
function noErrors(page) {
  assert.deepEqual(page.errors, []);
  assert.deepEqual(page.messages.filter((m) => m.type === 'error'), []);
  assert.deepEqual(page.requests.filter((url) => !url.startsWith(base) && !url.startsWith('data:')), []);
}

test('a phone plays level 1 by touch to the win, and a reload finds level 2', async () => {
  const context = await browser.newContext(PHONE);
  const page = await open(context);
  const first = await untilPlayable(page);
  assert.equal(first.level, 1);
  assert.equal(first.rafts.length, 3);
  // The backing store follows the device pixel ratio.
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height };
  });
  assert.deepEqual(canvas, { width: 390 * 3, height: 844 * 3 });
  await page.screenshot({ path: path.join(shots, 'phone-level1.png'), scale: 'css' });

  const sent = await tapARaft(page, 'touch');
  const afterTap = await state(page);
  assert.equal(afterTap.docks[0].raft, sent);

  assert.equal(await playToTheEnd(page, 'touch'), 'won');
  await page.waitForTimeout(300);  // let the win screen fade in for the picture
  await page.screenshot({ path: path.join(shots, 'phone-won.png'), scale: 'css' });
  assert.match(await page.evaluate(() => localStorage.getItem('raftline.settings')), /^Level=2$/m);

  await page.reload();
  assert.equal((await untilPlayable(page)).level, 2);
  noErrors(page);
  await context.close();
});

test('a tap is heard: the first touch starts the audio and the game asks for its sounds', async () => {
  const context = await browser.newContext(PHONE);
  const page = await open(context);
  await untilPlayable(page);
  // Before any gesture the browser keeps the page silent, and the game has had nothing to say.
  assert.deepEqual(await page.evaluate(() => window.raftline.sound()), { asked: 0, audio: 'none' });
  await tapARaft(page, 'touch');
  // The tap, then the docking and the boardings that follow it.
  await page.waitForFunction(() => window.raftline.sound().asked >= 2, null, { timeout: 5000, polling: 20 });
  assert.notEqual((await page.evaluate(() => window.raftline.sound())).audio, 'none');
  assert.equal(await playToTheEnd(page, 'touch'), 'won');
  noErrors(page);
  await context.close();
});

test('with storage refused the game plays from memory and says so once', async () => {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
    });
  });
  const page = await open(context);
  assert.equal((await untilPlayable(page)).level, 1);
  assert.equal(page.messages.filter((m) => /refuses local storage/.test(m.text)).length, 1);
  assert.equal(await playToTheEnd(page, 'touch'), 'won');
  // Nothing outlives the page: the next visit starts at level 1 again, and plays.
  await page.reload();
  assert.equal((await untilPlayable(page)).level, 1);
  noErrors(page);
  await context.close();
});

test('a landscape window keeps the portrait game whole, and the query string picks the level', async () => {
  const context = await browser.newContext(LANDSCAPE);
  const page = await open(context, '?level=3&seed=2');
  const s = await untilPlayable(page);
  assert.equal(s.level, 3);
  // Every raft lies in the centred 9:16 column.
  const column = 390 * 9 / 16;
  const left = (844 - column) / 2;
  for (const raft of s.rafts.filter((r) => r.page)) {
    assert.ok(raft.page[0] > left && raft.page[0] < left + column, `${raft.name} at x=${raft.page[0]}`);
    assert.ok(raft.page[1] > 0 && raft.page[1] < 390, `${raft.name} at y=${raft.page[1]}`);
  }
  const name = await tapARaft(page, 'mouse');
  assert.notEqual((await state(page)).rafts.find((r) => r.name === name)?.state, 'cluster');
  await page.screenshot({ path: path.join(shots, 'landscape-level3.png'), scale: 'css' });

  // A hidden page stands still, and goes on when shown again.
  const hide = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await hide(true);
  const pausedAt = (await state(page)).time;
  await page.waitForTimeout(400);
  assert.equal((await state(page)).time, pausedAt);
  await hide(false);
  await page.waitForFunction((t) => window.raftline.state().time > t, pausedAt, { timeout: 5000 });
  assert.ok((await state(page)).time - pausedAt < 0.3, 'the time away was counted');

  // Turning the phone: the canvas follows the new shape.
  await page.setViewportSize({ width: 390, height: 844 });
  await page.waitForFunction(() => document.getElementById('canvas').width === 390 * 2, null, { timeout: 5000 });
  noErrors(page);
  await context.close();
});

test('once loaded, the game starts offline', async () => {
  const context = await browser.newContext(PHONE);
  const page = await open(context);
  await untilPlayable(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  // The worker takes over this page once ready; every file has passed through it by the reload.
  await page.reload();
  await untilPlayable(page);
  await context.setOffline(true);
  await page.reload();
  assert.equal((await untilPlayable(page)).scene, 'Level');
  noErrors(page);
  await context.close();
});

test('the gear opens the settings panel over a level held still, and its toggles are stored', async () => {
  const context = await browser.newContext(PHONE);
  const page = await open(context, '?level=2');
  let s = await untilPlayable(page);
  const button = (report, name) => {
    assert.ok(report.buttons[name], `no ${name} to press: ` + JSON.stringify(report.buttons));
    return report.buttons[name];
  };
  assert.deepEqual(s.settings, { paused: false, Sound: true, Haptics: true, Symbols: false });

  await page.touchscreen.tap(...button(s, 'SettingsButton'));
  await page.waitForFunction(() => window.raftline.state().settings.paused, null, { timeout: 5000, polling: 20 });
  s = await state(page);
  await page.touchscreen.tap(...button(s, 'SymbolsToggle'));
  await page.waitForFunction(() => window.raftline.state().settings.Symbols, null, { timeout: 5000, polling: 20 });
  await page.touchscreen.tap(...button(s, 'HapticsToggle'));
  await page.waitForFunction(() => !window.raftline.state().settings.Haptics, null, { timeout: 5000, polling: 20 });
  const stored = await page.evaluate(() => localStorage.getItem('raftline.settings'));
  assert.match(stored, /^Symbols=1$/m);
  assert.match(stored, /^Haptics=0$/m);
  assert.match(stored, /^Level=2$/m);
  await page.screenshot({ path: path.join(shots, 'phone-settings.png'), scale: 'css' });

  // Under the open panel no finger reaches a raft.
  const raft = s.rafts.find((r) => r.selectable && r.page);
  assert.ok(raft, 'no raft under the panel: ' + JSON.stringify(s.rafts));
  await page.touchscreen.tap(raft.page[0], raft.page[1]);
  await page.waitForTimeout(200);
  assert.equal((await state(page)).rafts.find((r) => r.name === raft.name).state, 'cluster');

  await page.touchscreen.tap(...button(s, 'CloseButton'));
  await page.waitForFunction(() => !window.raftline.state().settings.paused, null, { timeout: 5000, polling: 20 });
  await tapARaft(page, 'touch');
  await page.screenshot({ path: path.join(shots, 'phone-symbols.png'), scale: 'css' });
  noErrors(page);
  await context.close();
});
