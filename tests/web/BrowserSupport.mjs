// BrowserSupport.mjs: what the browser tests share. Each *Test.mjs file beside
// this one plays the web build in its own headless Chromium, through real touch
// and mouse events, with the page's read-only hook (raftline.state()) as the
// eyes; ctest runs the files side by side, since the game plays in real time.
//   node --test tests/web/PhonePlayTest.mjs
// RAFTLINE_WEB_SITE names the built site (default build/web/site), CHROMIUM the
// browser (default: chromium on PATH, see Chromium.mjs); screenshots go to
// RAFTLINE_WEB_SHOTS (default build/web/screenshots).
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './Chromium.mjs';
import { serve } from '../../app/web/serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.RAFTLINE_WEB_SITE || path.join(root, 'build/web/site');
export const shots = process.env.RAFTLINE_WEB_SHOTS || path.join(root, 'build/web/screenshots');

export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const LANDSCAPE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 2 };

let server;
let base;
// The file's browser and server, open between its first test and its last.
export const session = { browser: null, server: null };

// The file's server of the built site, up between its first test and its last.
export function useServer() {
  before(async () => {
    assert.ok(fs.existsSync(path.join(site, 'index.html')),
              `no web build in ${site}: cmake --preset web && cmake --build --preset web`);
    fs.mkdirSync(shots, { recursive: true });
    server = await serve(site, 0);
    session.server = server;
    base = `http://127.0.0.1:${server.address().port}/`;
  });
  after(() => server?.close());
}

// The server, and a browser of the file's own.
export function useBrowser() {
  useServer();
  before(async () => {
    session.browser = await launchChromium();
  });
  after(async () => {
    await session.browser?.close();
  });
}

// A page of the game, with every console line and page error kept.
export async function open(context, query = '') {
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

export const state = (page) => page.evaluate(() => window.raftline.state());

// Until the page has drawn the level (sooner than playable: the rafts still grow in).
export async function untilDrawn(page) {
  await page.waitForFunction(() => window.raftlineFirstFrameMs !== undefined, null, { timeout: 30000, polling: 20 });
  return state(page);
}

export async function untilPlayable(page) {
  await page.waitForFunction(() => {
    const s = window.raftline && window.raftline.state();
    return s && s.scene === 'Level' && s.tapsOpen;
  }, null, { timeout: 30000, polling: 50 });
  return state(page);
}

// Taps the first raft a finger can reach, and waits until it has left the cluster.
export async function tapARaft(page, how) {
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
export async function playToTheEnd(page, how) {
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
export function noErrors(page) {
  assert.deepEqual(page.errors, []);
  assert.deepEqual(page.messages.filter((m) => m.type === 'error'), []);
  assert.deepEqual(page.requests.filter((url) => !url.startsWith(base) && !url.startsWith('data:')), []);
}
