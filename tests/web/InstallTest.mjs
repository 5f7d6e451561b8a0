// InstallTest.mjs: Chromium finds the page installable, and its icons load at their sizes (headless Chromium; see BrowserSupport.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchChromiumProfile } from './Chromium.mjs';
import { useServer, PHONE, open, untilDrawn, noErrors } from './BrowserSupport.mjs';

useServer();

test('the page installs as an app: a manifest Chromium accepts, and icons that load at their sizes', async (t) => {
  // A private window cannot install anything, so this browser keeps a profile of its own.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'raftline-profile-'));
  t.after(() => fs.rmSync(profile, { recursive: true, force: true }));
  const context = await launchChromiumProfile(profile, PHONE);
  const page = await open(context);
  await untilDrawn(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await context.newCDPSession(page);

  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const data = JSON.parse(manifest.data);
  assert.equal(data.name, 'Raftline');
  assert.equal(data.short_name, 'Raftline');
  assert.equal(data.display, 'standalone');
  assert.equal(data.orientation, 'portrait');
  assert.match(data.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(data.background_color, /^#[0-9a-f]{6}$/);
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);

  const manifestUrl = new URL(manifest.url);
  const icons = data.icons.map((icon) => ({ ...icon, src: new URL(icon.src, manifestUrl).href }));
  assert.deepEqual(icons.map((icon) => `${icon.sizes} ${icon.purpose}`).sort(),
                   ['192x192 any', '512x512 any', '512x512 maskable']);
  const appleIcon = await page.evaluate(() => document.querySelector('link[rel="apple-touch-icon"]').href);
  icons.push({ src: appleIcon, sizes: '180x180' });
  for (const icon of icons) {
    const size = await page.evaluate((src) => new Promise((resolve, reject) => {
      const image = new Image();
      image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
      image.onerror = () => reject(new Error('cannot load ' + src));
      image.src = src;
    }), icon.src);
    assert.equal(size, icon.sizes, icon.src);
  }
  noErrors(page);
  await context.close();
});
