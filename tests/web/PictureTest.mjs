// PictureTest.mjs: the first frame the page hears of, and the graphics lost and given back (headless Chromium; see BrowserSupport.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { session, useBrowser, PHONE, open, state, untilDrawn, untilPlayable, tapARaft, noErrors } from './BrowserSupport.mjs';

useBrowser();

// Counts the page's draw calls, and notes how many there were when the page
// heard of its first frame.
function countDraws() {
  window.raftlineDraws = 0;
  for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced']) {
    const draw = WebGL2RenderingContext.prototype[name];
    WebGL2RenderingContext.prototype[name] = function (...args) {
      ++window.raftlineDraws;
      return draw.apply(this, args);
    };
  }
  let firstFrame;
  Object.defineProperty(window, 'raftlineFirstFrameMs', {
    configurable: true,
    get: () => firstFrame,
    set: (value) => {
      firstFrame = value;
      window.raftlineDrawsAtFirstFrame = window.raftlineDraws;
    },
  });
}

const loseContext = (page) => page.evaluate(() => {
  window.raftlineLoseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
  window.raftlineLoseContext.loseContext();
});
const draws = (page) => page.evaluate(() => window.raftlineDraws);
const problem = (page) => page.evaluate(() => {
  const loading = document.getElementById('loading');
  return loading.classList.contains('failed') ? loading.querySelector('.text').textContent : null;
});

test('the page hears of its first frame on the one that draws the level, not on a clear before it', async () => {
  const context = await session.browser.newContext(PHONE);
  await context.addInitScript(countDraws);
  const page = await open(context);
  await untilDrawn(page);
  // The water, the rafts and the interface: many draws, where a clear is none.
  assert.ok(await page.evaluate(() => window.raftlineDrawsAtFirstFrame) > 3,
            `${await page.evaluate(() => window.raftlineDrawsAtFirstFrame)} draws before the first frame was reported`);
  noErrors(page);
  await context.close();
});

test('while the graphics are lost the level stands still and takes no taps; given back, it draws and plays on', async () => {
  const context = await session.browser.newContext(PHONE);
  await context.addInitScript(countDraws);
  const page = await open(context);
  const before = await untilPlayable(page);
  await loseContext(page);
  await page.waitForFunction(() => document.getElementById('canvas').getContext('webgl2').isContextLost());
  const lostAt = (await state(page)).time;
  // A tap where a raft was, unseen, sends nothing.
  const raft = before.rafts.find((r) => r.selectable && r.page);
  await page.touchscreen.tap(raft.page[0], raft.page[1]);
  await page.waitForTimeout(300);
  const held = await state(page);
  assert.equal(held.time, lostAt, 'the level went on unseen');
  assert.equal(held.rafts.find((r) => r.name === raft.name).state, 'cluster', 'a tap reached a raft nobody could see');
  assert.equal(await problem(page), null, 'a short loss is not worth a message');

  const drawsBefore = await draws(page);
  await page.evaluate(() => window.raftlineLoseContext.restoreContext());
  await page.waitForFunction((t) => window.raftline.state().time > t, lostAt, { timeout: 5000 });
  assert.ok((await state(page)).time - lostAt < 0.3, 'the time away was counted');
  await page.waitForFunction((n) => window.raftlineDraws > n + 10, drawsBefore, { timeout: 5000 });
  await tapARaft(page, 'touch');
  assert.equal(await problem(page), null);
  // A GL object of the lost context, used after the loss, is a WebGL error on the console.
  assert.deepEqual(page.messages.filter((m) => /WebGL: |GL_INVALID|INVALID_/.test(m.text)), []);
  noErrors(page);
  await context.close();
});

test('graphics that never come back leave one plain sentence and a way to try again', async () => {
  const context = await session.browser.newContext(PHONE);
  const page = await open(context);
  await untilDrawn(page);
  await loseContext(page);
  await page.waitForFunction(() => document.getElementById('loading').classList.contains('failed'), null, { timeout: 5000 });
  assert.equal(await problem(page), 'Raftline lost its picture when the graphics reset, and could not get it back.');
  const button = page.getByRole('button', { name: 'Try again' });
  assert.ok(await button.isVisible());
  await button.tap();
  // A fresh page, with its graphics.
  assert.equal((await untilDrawn(page)).scene, 'Level');
  assert.equal(await problem(page), null);
  await context.close();
});
