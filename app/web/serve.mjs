// serve.mjs: serves the built site on this machine only (127.0.0.1) as a
// good static host would. No dependencies.
//   node app/web/serve.mjs SITE_DIR [--port N]     (port 0: any free port)
// Prints one line with the address once it listens.
//
// A file named after its content (raftline.<digest>.wasm; see MakeSite.mjs)
// never changes, so it is sent with "Cache-Control: immutable" and a year's
// max-age; index.html, the one file that keeps its name, with "no-cache", so
// a browser asks each time and is told "304 Not Modified" by its ETag. The
// build's .br and .gz copies are sent as they stand to a browser that takes
// them (brotli first), with "Vary: Accept-Encoding".
import http from 'node:http';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { isVersioned } from './MakeSite.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// The encodings the build makes, in the order a server prefers them.
const ENCODINGS = [{ name: 'br', suffix: '.br' }, { name: 'gzip', suffix: '.gz' }];

// Whether an Accept-Encoding header takes `name`: named, or by "*", with a
// weight above 0 ("br;q=0" refuses it).
function accepts(header, name) {
  let star = false;
  for (const part of (header || '').split(',')) {
    const [coding, ...params] = part.trim().split(';').map((s) => s.trim().toLowerCase());
    const q = params.find((p) => p.startsWith('q='));
    const taken = !q || Number(q.slice(2)) > 0;
    if (coding === name) return taken;
    if (coding === '*') star = taken;
  }
  return star;
}

function notFound(response) {
  response.writeHead(404, { 'Content-Type': 'text/plain', 'X-Content-Type-Options': 'nosniff' }).end('not found\n');
}

// The request handler for a site folder; handler.setSite(dir) serves another
// from the next request on (the tests swap in a new build).
export function siteHandler(siteDir) {
  let root = fs.realpathSync(siteDir);
  // ETags by file, made once per version of a file (its size and time).
  const tags = new Map();
  const etagOf = (file, stats) => {
    const key = `${file}|${stats.size}|${stats.mtimeMs}`;
    let tag = tags.get(key);
    if (!tag) {
      tag = '"' + crypto.createHash('sha256').update(fs.readFileSync(file)).digest('base64url').slice(0, 22) + '"';
      tags.set(key, tag);
    }
    return tag;
  };
  const statFile = (file) => {
    try {
      const stats = fs.statSync(file);
      return stats.isFile() ? stats : null;
    } catch {
      return null;
    }
  };

  const handler = (request, response) => {
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    if (pathname.endsWith('/')) pathname += 'index.html';
    // Resolve inside the site folder only: "..", symlinks and absolute tricks stop here.
    const file = path.resolve(root, '.' + path.posix.normalize(pathname));
    let real;
    try {
      real = fs.realpathSync(file);
    } catch {
      notFound(response);
      return;
    }
    const stats = (real === root || real.startsWith(root + path.sep)) ? statFile(real) : null;
    if (!stats) {
      notFound(response);
      return;
    }
    const extension = path.extname(real);
    // The compressed copy is the build's, beside the file; one the build did not make is never guessed at.
    let sent = real, sentStats = stats, encoding = null;
    for (const candidate of ENCODINGS) {
      if (!accepts(request.headers['accept-encoding'], candidate.name)) continue;
      const copy = statFile(real + candidate.suffix);
      if (copy) {
        sent = real + candidate.suffix;
        sentStats = copy;
        encoding = candidate.name;
        break;
      }
    }
    const hasCopies = ENCODINGS.some((candidate) => statFile(real + candidate.suffix));
    const headers = {
      'Content-Type': TYPES[extension] || 'application/octet-stream',
      'Cache-Control': isVersioned(path.basename(real)) ? 'public, max-age=31536000, immutable' : 'no-cache',
      ETag: etagOf(sent, sentStats),
      'Last-Modified': stats.mtime.toUTCString(),
      'X-Content-Type-Options': 'nosniff',
    };
    if (hasCopies) headers.Vary = 'Accept-Encoding';
    if (encoding) headers['Content-Encoding'] = encoding;
    const tagsAsked = (request.headers['if-none-match'] || '').split(',').map((s) => s.trim().replace(/^W\//, ''));
    if (tagsAsked.includes(headers.ETag) || tagsAsked.includes('*')) {
      delete headers['Content-Type'];
      response.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = sentStats.size;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    fs.createReadStream(sent).on('error', () => response.destroy()).pipe(response);
  };
  handler.setSite = (dir) => {
    root = fs.realpathSync(dir);
  };
  return handler;
}

// Serves `siteDir` on host:port; server.setSite(dir) swaps the folder, and
// server.bytesSent() counts every byte written to a connection, headers included.
export function serve(siteDir, port, host = '127.0.0.1') {
  const handler = siteHandler(siteDir);
  const server = http.createServer(handler);
  server.setSite = handler.setSite;
  const sockets = new Set();
  let closedBytes = 0;
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => {
      closedBytes += socket.bytesWritten;
      sockets.delete(socket);
    });
  });
  server.bytesSent = () => {
    let total = closedBytes;
    for (const socket of sockets) total += socket.bytesWritten;
    return total;
  };
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const site = args.find((a, i) => !a.startsWith('--') && args[i - 1] !== '--port');
  const portIndex = args.indexOf('--port');
  const port = portIndex >= 0 ? Number(args[portIndex + 1]) : 8000;
  if (!site || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node serve.mjs SITE_DIR [--port N]');
    process.exit(2);
  }
  try {
    const server = await serve(site, port);
    console.log(`Raftline: http://127.0.0.1:${server.address().port}/`);
  } catch (error) {
    console.error(`raftline: cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  }
}
