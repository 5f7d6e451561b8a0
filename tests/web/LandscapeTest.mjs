// LandscapeTest.mjs: a landscape window, the query string, a hidden page and a turned phone (headless Chromium; see BrowserSupport.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { session, useBrowser, shots, LANDSCAPE, open, state, untilPlayable, tapARaft, noErrors } from './BrowserSupport.mjs';

useBrowser();

test('a landscape window keeps the portrait game whole, and the query string picks the level', async () => {
  const context = await session.browser.newContext(LANDSCAPE);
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
