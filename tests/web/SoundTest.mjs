// SoundTest.mjs: the first touch starts the audio, and the game asks for its sounds (headless Chromium; see BrowserSupport.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { session, useBrowser, PHONE, open, untilPlayable, tapARaft, playToTheEnd, noErrors } from './BrowserSupport.mjs';

useBrowser();

test('a tap is heard: the first touch starts the audio and the game asks for its sounds', async () => {
  const context = await session.browser.newContext(PHONE);
  const page = await open(context);
  await untilPlayable(page);
  // Before any gesture the browser keeps the page silent, and the game has had nothing to say.
  assert.deepEqual(await page.evaluate(() => window.raftline.sound()), { asked: 0, audio: 'none', limited: false });
  await tapARaft(page, 'touch');
  // The tap, then the docking and the boardings that follow it.
  await page.waitForFunction(() => window.raftline.sound().asked >= 2, null, { timeout: 5000, polling: 20 });
  const heard = await page.evaluate(() => window.raftline.sound());
  assert.notEqual(heard.audio, 'none');
  // Cues that sound together (rafts sailing off with the win cue) pass through one limiter, never clipping.
  assert.equal(heard.limited, true);
  assert.equal(await playToTheEnd(page, 'touch'), 'won');
  noErrors(page);
  await context.close();
});
