// Chromium.mjs: how the browser test and the web benchmark start headless Chromium.
// CHROMIUM names the browser; otherwise the first chromium on PATH.
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

export function findBrowser() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no Chromium on PATH: run scripts/install-deps, or set CHROMIUM');
}

// WebGL2 through SwiftShader, and none of the background traffic a closed network refuses.
const ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', '--no-first-run'];

export function launchChromium() {
  return chromium.launch({ executablePath: findBrowser(), args: ARGS });
}

// A browser with a profile on disk in `userDataDir`, as a player's is: what a
// private (incognito) context cannot do, such as installing the page, it can.
export function launchChromiumProfile(userDataDir, contextOptions) {
  return chromium.launchPersistentContext(userDataDir, { executablePath: findBrowser(), args: ARGS, ...contextOptions });
}
