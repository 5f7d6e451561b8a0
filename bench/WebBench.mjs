// WebBench.mjs: the browser build's headline figures, printed as "name: value unit".
//   web_transfer_kb     everything the page loads (HTML, JS, wasm, worker), gzip -9, in KB
//   web_first_frame_ms  navigation to the first drawn frame in headless Chromium on
//                       loopback, median of 10 cold visits (a fresh profile each)
//   hint_ms_web_p99     a hint's cost in this build (the live level read and solved),
//                       over every settled state the planner and a random tapper meet
//                       in levels 1-200: the native figure's survey, built with the page's
//                       flags as a module of its own (bench/web), outside the page's download
// node bench/WebBench.mjs [SITE_DIR]   (the survey's module beside it, in SITE_DIR/../bench-web)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { serve } from '../app/web/serve.mjs';
import { launchChromium } from '../tests/web/Chromium.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = process.argv[2] || path.join(root, 'build/web/site');
const surveyDir = path.join(site, '..', 'bench-web');

const PAGE_FILES = ['index.html', 'page.js', 'raftline.js', 'raftline.wasm', 'sw.js'];
let bytes = 0;
for (const file of PAGE_FILES) bytes += zlib.gzipSync(fs.readFileSync(path.join(site, file)), { level: 9 }).length;

const server = await serve(site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchChromium();
const times = [];
for (let i = 0; i < 10; ++i) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.raftlineFirstFrameMs !== undefined, null, { timeout: 30000, polling: 10 });
  times.push(await page.evaluate(() => window.raftlineFirstFrameMs));
  await context.close();
}
const surveyServer = await serve(surveyDir, 0);
const context = await browser.newContext();
const page = await context.newPage();
await page.goto(`http://127.0.0.1:${surveyServer.address().port}/`);
await page.waitForFunction(() => window.hintSurvey !== undefined, null, { timeout: 30000, polling: 10 });
const survey = await page.evaluate(() => window.hintSurvey(1, 200));
await context.close();
await browser.close();
server.close();
surveyServer.close();
if (survey.error) throw new Error('the hint survey did not run: ' + survey.error);
times.sort((a, b) => a - b);
const median = (times[4] + times[5]) / 2;
console.log(`web_transfer_kb: ${(bytes / 1024).toFixed(1)} KB`);
console.log(`web_first_frame_ms: ${median.toFixed(0)} ms`);
console.log(`hint_ms_web_p99: ${survey.p99_ms.toFixed(3)} ms`);
