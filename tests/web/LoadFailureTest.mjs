// LoadFailureTest.mjs: a failed or cut download and a browser without WebGL2 each leave a plain sentence and Try again (headless Chromium; see BrowserSupport.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { session, useBrowser, site, PHONE, untilDrawn } from './BrowserSupport.mjs';
import { siteHandler } from '../../app/web/serve.mjs';

useBrowser();

// The site, from a server that can be told to break off the module's
// download halfway: the headers promise the whole file, half of it comes,
// and the connection closes.
let server, base, cutModule = false;
before(async () => {
  const handler = siteHandler(site);
  server = http.createServer((request, response) => {
    if (cutModule && request.url.endsWith('.wasm')) {
      response.writeHead(200, { 'Content-Type': 'application/wasm', 'Content-Length': 900000, 'Cache-Control': 'no-store' });
      response.write(Buffer.alloc(300000, 1), () => request.socket.destroy());
      return;
    }
    handler(request, response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server.close());

const LOAD = 'Raftline could not load. Check the connection and try again.';

async function openPage(context) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  await page.goto(base);
  return page;
}

// The sentence on the page once loading has failed, where it stands, and whether Try again is there.
async function problemShown(page) {
  await page.waitForFunction(() => document.getElementById('loading').classList.contains('failed'), null, { timeout: 10000 });
  return page.evaluate(() => {
    const text = document.querySelector('#loading .text');
    const box = text.getBoundingClientRect();
    const button = document.querySelector('#loading button');
    return {
      text: text.textContent,
      centre: [box.left + box.width / 2, box.top + box.height / 2],
      width: box.width,
      align: getComputedStyle(text).textAlign,
      button: button.offsetParent !== null ? button.textContent : null,
      ring: document.querySelector('#loading .ring').offsetParent !== null,
    };
  });
}

function assertCentred(shown) {
  assert.equal(shown.align, 'center');
  assert.ok(Math.abs(shown.centre[0] - PHONE.viewport.width / 2) < 2, `the text is centred at x=${shown.centre[0]}`);
  assert.ok(shown.width < PHONE.viewport.width - 40, 'the text runs to the edges');
  assert.ok(Math.abs(shown.centre[1] - PHONE.viewport.height / 2) < 60, `the text stands at y=${shown.centre[1]}`);
}

test('a module that cannot be fetched says so in a sentence, and Try again loads the game', async () => {
  const context = await session.browser.newContext(PHONE);
  await context.route('**/*.wasm', (route) => route.abort('internetdisconnected'));
  const page = await openPage(context);
  const shown = await problemShown(page);
  assert.equal(shown.text, LOAD);
  assert.equal(shown.button, 'Try again');
  assert.equal(shown.ring, false, 'the loading ring still turns');
  assertCentred(shown);
  assert.deepEqual(page.errors, []);

  await context.unroute('**/*.wasm');
  await page.getByRole('button', { name: 'Try again' }).tap();
  assert.equal((await untilDrawn(page)).scene, 'Level');
  await context.close();
});

test('a download cut off halfway says so too', async () => {
  cutModule = true;
  try {
    const context = await session.browser.newContext(PHONE);
    const page = await openPage(context);
    const shown = await problemShown(page);
    assert.equal(shown.text, LOAD);
    assert.equal(shown.button, 'Try again');
    assert.deepEqual(page.errors, []);
    await context.close();
  } finally {
    cutModule = false;
  }
});

test('a browser without WebGL2 is told so in the middle of the screen', async () => {
  const context = await session.browser.newContext(PHONE);
  await context.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  });
  const page = await openPage(context);
  const shown = await problemShown(page);
  assert.equal(shown.text, 'Raftline needs WebGL 2, which this browser has turned off or does not offer.');
  assert.equal(shown.button, 'Try again');
  assertCentred(shown);
  assert.deepEqual(page.errors, []);
  await context.close();
});
