// serve.mjs: serves the built page on this machine only (127.0.0.1), with the
// types browsers insist on (.wasm as application/wasm). No dependencies.
//   node app/web/serve.mjs SITE_DIR [--port N]     (port 0: any free port)
// Prints one line with the address once it listens.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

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

export function serve(siteDir, port, host = '127.0.0.1') {
  const root = fs.realpathSync(siteDir);
  const server = http.createServer((request, response) => {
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
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    if (real !== root && !real.startsWith(root + path.sep)) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    fs.stat(real, (error, stats) => {
      if (error || !stats.isFile()) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(real)] || 'application/octet-stream',
        'Content-Length': stats.size,
        'Cache-Control': 'no-cache',
        'X-Content-Type-Options': 'nosniff',
      });
      if (request.method === 'HEAD') {
        response.end();
        return;
      }
      fs.createReadStream(real).pipe(response);
    });
  });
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
