// SiteTest.mjs: the built site's file names, and how serve.mjs sends them: compressed copies, validators, caching (no browser).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { site } from './BrowserSupport.mjs';
import { serve } from '../../app/web/serve.mjs';
import { isVersioned } from '../../app/web/MakeSite.mjs';

let server, port;
before(async () => {
  server = await serve(site, 0);
  port = server.address().port;
});
after(() => server.close());

// One raw request (no decompression, no cache), with the whole body.
function get(pathname, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: pathname, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

const files = fs.readdirSync(site).filter((name) => !/\.(br|gz)$/.test(name));
const named = (pattern) => {
  const found = files.filter((name) => pattern.test(name));
  assert.equal(found.length, 1, `one file like ${pattern} in ${files}`);
  return found[0];
};

test('every file but index.html is named after its content, and index.html names them', () => {
  for (const name of files.filter((n) => n !== 'index.html')) {
    assert.ok(isVersioned(name), `${name} carries no digest`);
    const digest = crypto.createHash('sha256').update(fs.readFileSync(path.join(site, name))).digest('hex').slice(0, 12);
    assert.ok(name.includes(`.${digest}.`), `${name} is not named after its content (${digest})`);
  }
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  for (const pattern of [/^raftline\.\w+\.wasm$/, /^raftline\.\w+\.js$/, /^page\.\w+\.js$/, /^sw\.\w+\.js$/,
                         /^manifest\.\w+\.webmanifest$/, /^apple-touch-icon\.\w+\.png$/]) {
    assert.ok(html.includes(`"${named(pattern)}"`), `index.html does not name ${named(pattern)}`);
  }
  // The worker keeps what a start needs, by the same names.
  const worker = fs.readFileSync(path.join(site, named(/^sw\.\w+\.js$/)), 'utf8');
  for (const pattern of [/^raftline\.\w+\.wasm$/, /^raftline\.\w+\.js$/, /^page\.\w+\.js$/]) {
    assert.ok(worker.includes(`"${named(pattern)}"`), `the worker does not keep ${named(pattern)}`);
  }
});

test('a versioned file is sent as the build compressed it, kept for good, and validated by its ETag', async () => {
  const wasm = named(/^raftline\.\w+\.wasm$/);
  const original = fs.readFileSync(path.join(site, wasm));
  const cases = [
    { accept: 'gzip, deflate, br', encoding: 'br', decode: zlib.brotliDecompressSync },
    { accept: 'gzip', encoding: 'gzip', decode: zlib.gunzipSync },
    { accept: 'br;q=0, gzip', encoding: 'gzip', decode: zlib.gunzipSync },
    { accept: '', encoding: undefined, decode: (bytes) => bytes },
  ];
  const tags = new Set();
  for (const c of cases) {
    const response = await get('/' + wasm, { 'Accept-Encoding': c.accept });
    assert.equal(response.status, 200, c.accept);
    assert.equal(response.headers['content-encoding'], c.encoding, c.accept);
    assert.equal(response.headers['content-type'], 'application/wasm');
    assert.equal(response.headers['cache-control'], 'public, max-age=31536000, immutable');
    assert.equal(response.headers.vary, 'Accept-Encoding');
    assert.equal(Number(response.headers['content-length']), response.body.length);
    assert.ok(c.decode(response.body).equals(original), `${c.accept}: the body is not the file`);
    assert.ok(response.headers.etag, 'no ETag');
    tags.add(response.headers.etag);
    const again = await get('/' + wasm, { 'Accept-Encoding': c.accept, 'If-None-Match': response.headers.etag });
    assert.equal(again.status, 304, c.accept);
    assert.equal(again.body.length, 0);
  }
  assert.equal(tags.size, 3, 'each encoding has an ETag of its own');
  // Brotli is the smaller copy, and what a browser gets.
  assert.ok(fs.statSync(path.join(site, wasm + '.br')).size < fs.statSync(path.join(site, wasm + '.gz')).size);
});

test('index.html is checked on every visit: no-cache, with an ETag that answers 304', async () => {
  const first = await get('/', { 'Accept-Encoding': 'br' });
  assert.equal(first.status, 200);
  assert.equal(first.headers['cache-control'], 'no-cache');
  assert.equal(first.headers['content-encoding'], 'br');
  assert.match(zlib.brotliDecompressSync(first.body).toString(), /<title>Raftline<\/title>/);
  const again = await get('/?level=3', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
  assert.equal(again.status, 304);
  // A wrong tag gets the page again.
  assert.equal((await get('/', { 'If-None-Match': '"stale"' })).status, 200);
});

test('nothing outside the site is served, and a swapped site is served from the next request', async () => {
  for (const pathname of ['/../package.json', '/%2e%2e/%2e%2e/etc/passwd', '/no-such-file.js']) {
    assert.equal((await get(pathname)).status, 404, pathname);
  }
  const other = fs.mkdtempSync(path.join(os.tmpdir(), 'raftline-site-'));
  try {
    fs.writeFileSync(path.join(other, 'index.html'), 'another build');
    server.setSite(other);
    const response = await get('/');
    assert.equal(response.body.toString(), 'another build');
    assert.equal(response.headers.vary, undefined, 'no copies, so nothing varies');
  } finally {
    server.setSite(site);
    fs.rmSync(other, { recursive: true, force: true });
  }
});
