// HintAndMapTest.mjs: the hint pressed by touch points at a raft a finger then sends, and the level map opens, scrolls by wheel and by drag, and plays a level (headless Chromium; see BrowserSupport.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { session, useBrowser, PHONE, open, state, untilPlayable, noErrors } from './BrowserSupport.mjs';

useBrowser();

const until = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout: 10000, polling: 20 });
const lowestShown = () => Math.min(...window.raftline.state().map.levels.map((l) => l.level));

// One page, as a player would go: level 60 stored, a hint asked for and
// followed, then the map, scrolled both ways, and a level played from it. At
// one pixel per point: SwiftShader draws each frame on the processor, and
// what this tests does not depend on the density.
test('a hint pressed by touch is followed, and the level map scrolls by wheel and by drag and plays a level', async () => {
  const context = await session.browser.newContext({ ...PHONE, deviceScaleFactor: 1 });
  const page = await open(context, '?level=60&seed=1');
  const s = await untilPlayable(page);
  assert.equal(s.hint.raft, null);
  await page.touchscreen.tap(...s.buttons.HintButton);
  await until(page, () => window.raftline.state().hint.raft !== null);
  const pointed = await state(page);
  const raft = pointed.rafts.find((r) => r.name === pointed.hint.raft && r.state === 'cluster');
  assert.ok(raft && raft.selectable, 'the hint points at a raft nothing covers: ' + JSON.stringify(pointed.hint));
  assert.ok(Math.hypot(pointed.hint.hand[0] - raft.page[0], pointed.hint.hand[1] - raft.page[1]) < 2,
            'the hand stands where a finger taps the raft');
  const inCluster = pointed.rafts.filter((r) => r.state === 'cluster').length;
  await page.touchscreen.tap(...pointed.hint.hand);
  await until(page, (n) => window.raftline.state().rafts.filter((r) => r.state === 'cluster').length < n, inCluster);
  assert.equal((await state(page)).hint.raft, null, 'the hand goes once a raft is sent');

  await page.touchscreen.tap(...s.buttons.LevelsButton);
  await until(page, () => window.raftline.state().scene === 'Levels');
  let map = (await state(page)).map;
  assert.equal(map.highest, 60);
  assert.equal(map.current, 60);
  assert.ok(map.levels.some((l) => l.level === 60 && l.page[1] > 150 && l.page[1] < 800), 'the current level is in view');
  assert.ok(map.levels.every((l) => l.won === (l.level < 60) && l.current === (l.level === 60)));

  // The wheel scrolls back towards level 1.
  const before = await page.evaluate(lowestShown);
  await page.mouse.move(195, 500);
  await page.mouse.wheel(0, -1200);
  await until(page, (was) => Math.min(...window.raftline.state().map.levels.map((l) => l.level)) < was, before);

  // A finger's drag up carries the rows up, towards the later levels.
  const top = await page.evaluate(lowestShown);
  const cdp = await context.newCDPSession(page);
  const touch = (type, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x: 195, y }] });
  await touch('touchStart', 650);
  for (let y = 600; y >= 350; y -= 50) await touch('touchMove', y);
  await touch('touchEnd', 350);
  await until(page, (was) => Math.min(...window.raftline.state().map.levels.map((l) => l.level)) > was, top);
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
