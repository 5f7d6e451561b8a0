// OfflineTest.mjs: once loaded, the game starts offline (headless Chromium; see BrowserSupport.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { session, useBrowser, PHONE, open, untilPlayable, noErrors } from './BrowserSupport.mjs';

useBrowser();

test('once loaded, the game starts offline', async () => {
  const context = await session.browser.newContext(PHONE);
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
