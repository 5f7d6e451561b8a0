// OfflineTest.mjs: once loaded, the game starts from its own copy, offline or online, and a new build takes over at the next start (headless Chromium; see BrowserSupport.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { session, useBrowser, site, PHONE, open, untilDrawn, noErrors } from './BrowserSupport.mjs';
import { makeSite } from '../../app/web/MakeSite.mjs';

useBrowser();

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// What the server is asked for from now on.
function serverRequests() {
  const asked = [];
  const note = (request) => asked.push(new URL(request.url, 'http://host').pathname);
  session.server.on('request', note);
  return { asked, stop: () => session.server.off('request', note) };
}

// Waits until the worker named `worker` has taken over.
async function untilActive(page, worker) {
  for (const started = Date.now(); Date.now() - started < 10000;) {
    const active = await page.evaluate(() => navigator.serviceWorker.getRegistration()
      .then((r) => (r && r.active && r.active.state === 'activated' ? r.active.scriptURL : null)));
    if (active && active.endsWith('/' + worker)) return;
    await page.waitForTimeout(50);
  }
  assert.fail(`${worker} did not take over`);
}

const pageScript = (page) => page.evaluate(() => document.querySelector('script[src*="page."]').getAttribute('src'));

test('once loaded, the game starts from its own copy: online it asks only whether index.html changed, offline nothing', async () => {
  const context = await session.browser.newContext(PHONE);
  const first = serverRequests();
  const page = await open(context);
  await untilDrawn(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  first.stop();
  // The worker keeps the files the page has just fetched without fetching them again.
  const counts = {};
  for (const pathname of first.asked) counts[pathname] = (counts[pathname] || 0) + 1;
  for (const [pathname, count] of Object.entries(counts)) {
    assert.ok(count <= (pathname === '/' ? 2 : 1), `${pathname} was sent ${count} times: ${first.asked}`);
  }

  const online = serverRequests();
  await page.reload();
  await untilDrawn(page);
  // The check of index.html runs behind the start; anything else would come with it.
  for (const started = Date.now(); online.asked.length === 0 && Date.now() - started < 5000;) await page.waitForTimeout(50);
  await page.waitForTimeout(300);
  online.stop();
  assert.deepEqual(online.asked, ['/']);

  await context.setOffline(true);
  await page.reload();
  assert.equal((await untilDrawn(page)).scene, 'Level');
  noErrors(page);
  await context.close();
});

test('a new build is noticed at one start and takes over at the next, which needs no network', async (t) => {
  // The next build: our page with one change, laid out as the build does.
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'raftline-next-build-'));
  t.after(() => {
    session.server.setSite(site);
    fs.rmSync(scratch, { recursive: true, force: true });
  });
  const pageDir = path.join(scratch, 'page');
  fs.cpSync(path.join(root, 'app/web/page'), pageDir, { recursive: true });
  fs.appendFileSync(path.join(pageDir, 'page.js'), '// the next build\n');
  const next = makeSite({ moduleDir: path.join(site, '../module'), pageDir, outDir: path.join(scratch, 'site') });

  const context = await session.browser.newContext(PHONE);
  const page = await open(context);
  await untilDrawn(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const first = await pageScript(page);
  assert.notEqual(first, next.get('page.js'));

  session.server.setSite(path.join(scratch, 'site'));
  await page.reload();
  await untilDrawn(page);
  assert.equal(await pageScript(page), first, 'this start is still the build it had');
  await untilActive(page, next.get('sw.js'));

  await context.setOffline(true);
  await page.reload();
  assert.equal((await untilDrawn(page)).scene, 'Level');
  assert.equal(await pageScript(page), next.get('page.js'), 'the next start is the new build');
  // The old build's copy is gone.
  assert.deepEqual(await page.evaluate(() => caches.keys()), ['raftline-' + next.get('sw.js')]);
  noErrors(page);
  await context.close();
});
