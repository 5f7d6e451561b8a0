// WebFrameCost.mjs: what a drawn frame at rest costs the browser's GPU process, against a page that only clears, printed as "name: value unit".
//   web_frame_gpu_cost  the GPU process's CPU time per frame the game draws while level 1 waits for a
//                       tap, over its CPU time per frame of a page that only clears a canvas filling the
//                       same screen (390 x 844 at DPR 3, the browser's default context: antialiased),
//                       both in headless Chromium (SwiftShader, so the GPU's work is CPU time), side by
//                       side in one run: three rounds of each, the ratio of their medians
// node bench/WebFrameCost.mjs [SITE_DIR]
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../app/web/serve.mjs';
import { launchChromium } from '../tests/web/Chromium.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = process.argv[2] || path.join(root, 'build/web/site');
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const ROUNDS = 3;
const MEASURED_MS = 4000;

const server = await serve(site, 0);
const url = `http://127.0.0.1:${server.address().port}/?level=1`;
const browser = await launchChromium();
const cdp = await browser.newBrowserCDPSession();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// CPU seconds the GPU process has used so far.
async function gpuSeconds() {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  const gpu = processInfo.filter((p) => p.type.toLowerCase() === 'gpu');
  if (gpu.length === 0) throw new Error('WebFrameCost: the browser reports no GPU process');
  return gpu.reduce((sum, p) => sum + p.cpuTime, 0);
}

// GPU milliseconds per frame while `frames()` counts the page's frames.
async function perFrame(page, frames) {
  const cpu0 = await gpuSeconds(), f0 = await frames();
  await sleep(MEASURED_MS);
  const cpu1 = await gpuSeconds(), f1 = await frames();
  if (f1 <= f0) throw new Error('WebFrameCost: the page drew no frame');
  return ((cpu1 - cpu0) * 1000) / (f1 - f0);
}

// The game on level 1, its taps open, then left alone until it rests.
async function gameRound() {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => { const s = window.raftline && window.raftline.state(); return s && s.scene === 'Level' && s.tapsOpen; },
                             null, { timeout: 60000, polling: 50 });
  await sleep(2000);  // half a second without motion rests the game; the intro's last puffs fade first
  const ms = await perFrame(page, () => page.evaluate(() => window.raftline.framesDrawn()));
  await context.close();
  return ms;
}

// A page that fills the same screen with a canvas and clears it every frame.
async function clearRound() {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.setContent(`<!doctype html><html><head><meta name="viewport" content="width=device-width, initial-scale=1">
    <style>html, body { margin: 0; height: 100%; overflow: hidden; } canvas { position: fixed; inset: 0; width: 100%; height: 100%; }</style>
    </head><body><canvas></canvas><script>
      const canvas = document.querySelector('canvas');
      canvas.width = Math.round(innerWidth * devicePixelRatio);
      canvas.height = Math.round(innerHeight * devicePixelRatio);
      const gl = canvas.getContext('webgl2');
      window.cleared = 0;
      (function frame() {
        gl.clearColor(0.24, 0.64, 0.8, 1.0);
        gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
        ++window.cleared;
        requestAnimationFrame(frame);
      })();
    </script></body></html>`);
  await sleep(1000);
  const ms = await perFrame(page, () => page.evaluate(() => window.cleared));
  await context.close();
  return ms;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const game = [], clear = [];
for (let round = 0; round < ROUNDS; ++round) {
  game.push(await gameRound());
  clear.push(await clearRound());
}
await browser.close();
server.close();
console.error(`WebFrameCost: GPU process per drawn frame: game ${game.map((x) => x.toFixed(2)).join(', ')} ms; ` +
              `clearing page ${clear.map((x) => x.toFixed(2)).join(', ')} ms`);
console.log(`web_frame_gpu_cost: ${(median(game) / median(clear)).toFixed(2)} x`);
