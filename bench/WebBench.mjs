// WebBench.mjs: the browser build's headline figures, printed as "name: value unit".
//   web_transfer_kb           the files a start needs (index.html, page, module, worker), gzip -9, in KB:
//                             what an ideal host sends, one copy each
//   web_wire_kb_first_visit   every byte our own server (serve.mjs) sends on a first visit, headers and
//                             the service worker's install included, in KB
//   web_wire_kb_repeat_visit  the same on the next visit to the page, in KB
//   web_first_frame_ms        navigation to the first frame that draws the level in headless Chromium on
//                             loopback, median of 10 cold visits (a fresh profile each)
//   web_first_frame_ms_slow   the same over a phone's link: the network held to 1.6 Mbit/s down with
//                             150 ms latency and the CPU slowed 4x, median of 5 cold visits
//   hint_ms_web_p99           a hint's cost in this build (the live level read and solved), over every
//                             settled state the planner and a random tapper meet in levels 1-200: the
//                             native figure's survey, built with the page's flags as a module of its own
//                             (bench/web), outside the page's download
// node bench/WebBench.mjs [SITE_DIR]   (the survey's module beside it, in SITE_DIR/../bench-web)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../app/web/serve.mjs';
import { launchChromium } from '../tests/web/Chromium.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = process.argv[2] || path.join(root, 'build/web/site');
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 };
const SLOW_LINK = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };
const SLOW_CPU = 4;
const surveyDir = path.join(site, '..', 'bench-web');

const startFiles = fs.readdirSync(site).filter((name) => /^(index\.html|(page|raftline|sw)\.[0-9a-f]+\.(js|wasm))\.gz$/.test(name));
const transferBytes = startFiles.reduce((sum, name) => sum + fs.statSync(path.join(site, name)).size, 0);

const server = await serve(site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchChromium();

const untilFirstFrame = (page) =>
  page.waitForFunction(() => window.raftlineFirstFrameMs !== undefined, null, { timeout: 60000, polling: 10 })
    .then(() => page.evaluate(() => window.raftlineFirstFrameMs));

// Waits until the server has sent nothing for `quietMs`, and returns what it sent since `from`.
async function sentUntilQuiet(from, quietMs = 1000) {
  let last = server.bytesSent();
  for (let still = 0; still < quietMs; still += 100) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const now = server.bytesSent();
    if (now !== last) {
      last = now;
      still = -100;
    }
  }
  return last - from;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// A first visit, kept whole (the worker installed), then a second one in the same profile.
let firstVisit, repeatVisit;
{
  const context = await browser.newContext(PHONE);
  let before = server.bytesSent();
  let page = await context.newPage();
  await page.goto(url);
  await untilFirstFrame(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  firstVisit = await sentUntilQuiet(before);
  await page.close();
  before = server.bytesSent();
  page = await context.newPage();
  await page.goto(url);
  await untilFirstFrame(page);
  repeatVisit = await sentUntilQuiet(before);
  await context.close();
}

async function coldFirstFrames(visits, slow) {
  const times = [];
  for (let i = 0; i < visits; ++i) {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    if (slow) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', SLOW_LINK);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: SLOW_CPU });
    }
    await page.goto(url);
    times.push(await untilFirstFrame(page));
    await context.close();
  }
  return median(times);
}
const firstFrame = await coldFirstFrames(10, false);
const firstFrameSlow = await coldFirstFrames(5, true);

const surveyServer = await serve(surveyDir, 0);
const surveyContext = await browser.newContext();
const surveyPage = await surveyContext.newPage();
await surveyPage.goto(`http://127.0.0.1:${surveyServer.address().port}/`);
await surveyPage.waitForFunction(() => window.hintSurvey !== undefined, null, { timeout: 30000, polling: 10 });
const survey = await surveyPage.evaluate(() => window.hintSurvey(1, 200));
await surveyContext.close();
surveyServer.close();
if (survey.error) throw new Error('the hint survey did not run: ' + survey.error);

await browser.close();
server.close();
console.log(`web_transfer_kb: ${(transferBytes / 1024).toFixed(1)} KB`);
console.log(`web_wire_kb_first_visit: ${(firstVisit / 1024).toFixed(1)} KB`);
console.log(`web_wire_kb_repeat_visit: ${(repeatVisit / 1024).toFixed(1)} KB`);
console.log(`web_first_frame_ms: ${firstFrame.toFixed(0)} ms`);
console.log(`web_first_frame_ms_slow: ${firstFrameSlow.toFixed(0)} ms`);
console.log(`hint_ms_web_p99: ${survey.p99_ms.toFixed(3)} ms`);
