// HintAndMapTest.mjs: the hint pressed by touch points at a raft a finger then sends, and the level map opens, scrolls by wheel and by drag, and plays a level (headless Chromium; see BrowserSupport.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { session, useBrowser, shots, PHONE, open, state, untilPlayable, noErrors } from './BrowserSupport.mjs';

useBrowser();

const until = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout: 10000, polling: 20 });

test('the hint, pressed by touch, points at a raft that a tap at the hand sends', async () => {
  const context = await session.browser.newContext(PHONE);
  const page = await open(context, '?level=3&seed=1');
  const s = await untilPlayable(page);
  assert.equal(s.hint.raft, null);
  await page.touchscreen.tap(...s.buttons.HintButton);
  await until(page, () => window.raftline.state().hint.raft !== null);
  const pointed = await state(page);
  const raft = pointed.rafts.find((r) => r.name === pointed.hint.raft);
  assert.ok(raft && raft.selectable, 'the hint points at a raft nothing covers: ' + JSON.stringify(pointed.hint));
  assert.ok(Math.hypot(pointed.hint.hand[0] - raft.page[0], pointed.hint.hand[1] - raft.page[1]) < 2,
            'the hand stands where a finger taps the raft');
  await page.screenshot({ path: path.join(shots, 'phone-hint.png'), scale: 'css' });
  await page.touchscreen.tap(...pointed.hint.hand);
  await until(page, (name) => window.raftline.state().rafts.find((r) => r.name === name).state !== 'cluster', raft.name);
  assert.equal((await state(page)).hint.raft, null, 'the hand goes once a raft is sent');
  noErrors(page);
  await context.close();
});

test('the level map opens from the level, scrolls by wheel and by drag, and a tap plays that level', async () => {
  const context = await session.browser.newContext(PHONE);
  const page = await open(context, '?level=60&seed=1');
  const s = await untilPlayable(page);
  await page.touchscreen.tap(...s.buttons.LevelsButton);
  await until(page, () => window.raftline.state().scene === 'Levels');
  let map = (await state(page)).map;
  assert.equal(map.highest, 60);
  assert.equal(map.current, 60);
  const shown = (m) => m.levels.filter((l) => l.page[1] > 150 && l.page[1] < 800).map((l) => l.level);
  assert.ok(shown(map).includes(60), 'the current level is in view: ' + shown(map));
  assert.ok(map.levels.every((l) => l.won === (l.level < 60) && l.current === (l.level === 60)));
  await page.screenshot({ path: path.join(shots, 'phone-levels.png'), scale: 'css' });

  // The wheel scrolls back towards level 1.
  const lowest = Math.min(...shown(map));
  await page.mouse.move(195, 500);
  await page.mouse.wheel(0, -1200);
  await until(page, (was) => Math.min(...window.raftline.state().map.levels.map((l) => l.level)) < was, lowest);

  // A finger's drag up carries the rows up, towards the later levels.
  map = (await state(page)).map;
  const before = Math.min(...map.levels.map((l) => l.level));
  const cdp = await context.newCDPSession(page);
  const touch = (type, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x: 195, y }] });
  await touch('touchStart', 650);
  for (let y = 630; y >= 350; y -= 20) await touch('touchMove', y);
  await touch('touchEnd', 350);
  await until(page, (was) => Math.min(...window.raftline.state().map.levels.map((l) => l.level)) > was, before);
  assert.equal((await state(page)).scene, 'Levels', 'a drag taps no level');

  // A tap plays the level under it; the stored level stays.
  map = (await state(page)).map;
  const target = map.levels.find((l) => l.level < 60 && l.page[1] > 200 && l.page[1] < 750);
  await page.touchscreen.tap(...target.page);
  await until(page, (level) => { const t = window.raftline.state(); return t.scene === 'Level' && t.level === level; }, target.level);
  assert.match(await page.evaluate(() => localStorage.getItem('raftline.settings') || ''), /^Level=60$/m);
  noErrors(page);
  await context.close();
});
