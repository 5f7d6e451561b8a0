// MakeSite.mjs: lays out the site a static host serves: every file but index.html named after its content.
//   node app/web/MakeSite.mjs --module DIR --page DIR --out DIR
// --module holds Emscripten's raftline.js and raftline.wasm, --page our own
// page (app/web/page); --out is the site, which this script owns: files it did
// not write this time are removed. A file of the site is named
// <name>.<digest>.<ext>, after the first 12 hex digits of the SHA-256 of its
// bytes, so a host may keep it for good ("immutable"); only index.html keeps
// its name, and it names the others. Every text file gets a brotli (.br) and a
// gzip (.gz) copy beside it, for a server to send as they stand.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const DIGEST_LENGTH = 12;
const VERSIONED = new RegExp(`\\.[0-9a-f]{${DIGEST_LENGTH}}\\.[a-z0-9]+$`);

// True for a name this script gave after a file's content (raftline.0123456789ab.wasm).
export function isVersioned(name) {
  return VERSIONED.test(name);
}

function versionedName(name, bytes) {
  const digest = crypto.createHash('sha256').update(bytes).digest('hex').slice(0, DIGEST_LENGTH);
  const dot = name.lastIndexOf('.');
  return `${name.slice(0, dot)}.${digest}${name.slice(dot)}`;
}

// Files a server should send compressed; PNG images are compressed already.
const COMPRESSED = new Set(['.html', '.js', '.wasm', '.webmanifest', '.json', '.svg']);

export function makeSite({ moduleDir, pageDir, outDir }) {
  const read = (dir, name) => fs.readFileSync(path.join(dir, name));
  const site = new Map();  // name in the site -> bytes
  const names = new Map();  // plain name -> name in the site
  const add = (plain, bytes) => {
    const name = plain === 'index.html' ? plain : versionedName(plain, bytes);
    names.set(plain, name);
    site.set(name, bytes);
    return name;
  };
  // Every reference by plain name becomes the file's name in the site.
  const rename = (text, what) => text.replace(/\b(src|href|content)="([^"]+)"/g, (whole, attribute, value) => {
    if (!names.has(value)) {
      if (/^[\w.-]+\.(js|wasm|png|webmanifest)$/.test(value)) throw new Error(`${what} names ${value}, which the site does not hold`);
      return whole;
    }
    return `${attribute}="${names.get(value)}"`;
  });

  add('raftline.wasm', read(moduleDir, 'raftline.wasm'));
  add('raftline.js', read(moduleDir, 'raftline.js'));
  add('page.js', read(pageDir, 'page.js'));
  const iconDir = path.join(pageDir, 'icons');
  for (const icon of fs.readdirSync(iconDir).filter((name) => name.endsWith('.png')).sort()) add(icon, read(iconDir, icon));

  const manifest = JSON.parse(read(pageDir, 'manifest.webmanifest'));
  for (const icon of manifest.icons) {
    if (!names.has(icon.src)) throw new Error(`manifest.webmanifest names ${icon.src}, which the site does not hold`);
    icon.src = names.get(icon.src);
  }
  add('manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 1) + '\n'));

  // The worker keeps what a start needs without the network; icons and the
  // like are kept as the page first asks for them.
  const kept = ['./', ...['page.js', 'raftline.js', 'raftline.wasm', 'manifest.webmanifest'].map((plain) => names.get(plain))];
  const worker = read(pageDir, 'sw.js').toString();
  if (!worker.includes('@FILES@')) throw new Error('sw.js has no @FILES@ for the list of files to keep');
  add('sw.js', Buffer.from(worker.replace('@FILES@', JSON.stringify(kept))));

  add('index.html', Buffer.from(rename(read(pageDir, 'index.html').toString(), 'index.html')));

  fs.mkdirSync(outDir, { recursive: true });
  const written = new Set();
  const write = (name, bytes) => {
    const file = path.join(outDir, name);
    written.add(name);
    // Unchanged files keep their times, so a server's validators and a browser's copies stay good.
    if (fs.existsSync(file) && fs.readFileSync(file).equals(bytes)) return;
    fs.writeFileSync(file + '.tmp', bytes);
    fs.renameSync(file + '.tmp', file);
  };
  // index.html last: until it is replaced, the files it names are all there.
  const order = [...site.keys()].sort((a, b) => (a === 'index.html') - (b === 'index.html'));
  for (const name of order) {
    const bytes = site.get(name);
    if (COMPRESSED.has(path.extname(name))) {
      write(name + '.br', zlib.brotliCompressSync(bytes, {
        params: {
          [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
          [zlib.constants.BROTLI_PARAM_LGWIN]: zlib.constants.BROTLI_MAX_WINDOW_BITS,
          [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
        },
      }));
      write(name + '.gz', zlib.gzipSync(bytes, { level: 9 }));
    }
    write(name, bytes);
  }
  for (const name of fs.readdirSync(outDir)) {
    if (!written.has(name)) fs.rmSync(path.join(outDir, name), { recursive: true, force: true });
  }
  return names;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const option = (name) => {
    const at = args.indexOf(name);
    return at >= 0 ? args[at + 1] : undefined;
  };
  const moduleDir = option('--module'), pageDir = option('--page'), outDir = option('--out');
  if (!moduleDir || !pageDir || !outDir) {
    console.error('usage: node MakeSite.mjs --module DIR --page DIR --out DIR');
    process.exit(2);
  }
  try {
    makeSite({ moduleDir, pageDir, outDir });
  } catch (error) {
    console.error(`MakeSite: ${error.message}`);
    process.exit(1);
  }
}
