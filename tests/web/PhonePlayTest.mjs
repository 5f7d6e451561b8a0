// PhonePlayTest.mjs: a phone plays level 1 by touch to the win, and a reload finds level 2 (headless Chromium; see BrowserSupport.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { session, useBrowser, shots, PHONE, open, state, untilPlayable, tapARaft, playToTheEnd, noErrors } from './BrowserSupport.mjs';

useBrowser();

test('a phone plays level 1 by touch to the win, and a reload finds level 2', async () => {
  const context = await session.browser.newContext(PHONE);
  const page = await open(context);
  const first = await untilPlayable(page);
  assert.equal(first.level, 1);
  assert.equal(first.rafts.length, 3);
  // The backing store follows the device pixel ratio up to 2: a DPR 3 phone's
  // canvas holds twice its page size, and its context draws without multisampling.
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const gl = c.getContext('webgl2');
    return { width: c.width, height: c.height, antialias: gl.getContextAttributes().antialias };
  });
  assert.deepEqual(canvas, { width: 390 * 2, height: 844 * 2, antialias: false });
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
