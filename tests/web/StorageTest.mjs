// StorageTest.mjs: with local storage refused, the game plays from memory (headless Chromium; see BrowserSupport.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { session, useBrowser, PHONE, open, untilPlayable, playToTheEnd, noErrors } from './BrowserSupport.mjs';

useBrowser();

test('with storage refused the game plays from memory and says so once', async () => {
  const context = await session.browser.newContext(PHONE);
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
