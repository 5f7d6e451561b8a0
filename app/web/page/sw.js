// sw.js: keeps the game on the device, so it starts from its own copy, offline or on a slow link.
// Every file but index.html is named after its content, so a kept copy is
// good for ever: those are answered from the cache without asking the
// network. index.html is answered from the cache too, and asked for again
// behind it; when a new build has come, the new index.html names another
// worker (each build's has a name of its own), which the page registers: it
// keeps the new build's files, and takes over at once, so the next start is
// the new build's, with or without the network.
'use strict';

// The build fills in the files a start needs ('./' is index.html).
const FILES = @FILES@;
const WORKER = new URL(self.location.href).pathname.split('/').pop();
const CACHE = 'raftline-' + WORKER;
const INDEX = new URL('./', self.location.href).href;

self.addEventListener('install', (event) => {
  // The page has just fetched these files itself, so most come from the
  // browser's own cache (a versioned file may be kept there for good), and
  // index.html with one round trip to check it.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

// Earlier builds' copies go when this one takes over (an earlier worker still
// at work for an open page stores nothing after that: see keep()).
function dropOtherBuilds() {
  return caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('raftline-') && name !== CACHE).map((name) => caches.delete(name))));
}

self.addEventListener('activate', (event) => {
  event.waitUntil(dropOtherBuilds().then(() => self.clients.claim()));
});

// Stores a copy in this build's cache, unless a newer build has dropped it
// (opening a cache that is gone would make it again).
async function keep(key, response) {
  if (await caches.has(CACHE)) await (await caches.open(CACHE)).put(key, response);
}

// The worker the index.html text registers.
function workerNamedBy(html) {
  const found = /<meta name="raftline-worker" content="([^"]+)"/.exec(html);
  return found ? found[1] : null;
}

// Asks for index.html again (the server answers "not modified" when nothing
// changed). The same build's page is kept as the next start's; a new build's
// names its own worker, which the page registers when it asks (below): that
// worker keeps the new build's files, index.html among them. Resolves to the
// name of the worker the newest index.html names.
async function revalidateIndex() {
  const response = await fetch(INDEX, { cache: 'no-cache' });
  if (!response.ok) return { response, worker: WORKER };
  const worker = workerNamedBy(await response.clone().text()) || WORKER;
  if (worker === WORKER) await keep(INDEX, response.clone());
  return { response, worker };
}

// The last check of index.html this worker made, while it runs.
let latestCheck = null;

// A started page asks which worker it should have; the answer waits for the
// check behind its start.
self.addEventListener('message', (event) => {
  if (!event.data || event.data.raftlineAsk !== 'worker' || !event.ports[0]) return;
  const port = event.ports[0];
  event.waitUntil((latestCheck || Promise.resolve({ worker: WORKER }))
    .then(({ worker }) => port.postMessage({ raftlineWorker: worker }), () => port.postMessage({ raftlineWorker: WORKER })));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The query string (?level=7) only carries options: the page is one file.
  const isIndex = request.mode === 'navigate' || url.pathname.endsWith('/') || url.pathname.endsWith('/index.html');
  if (isIndex) {
    event.respondWith((async () => {
      const cached = await caches.match(INDEX, { cacheName: CACHE });
      const check = revalidateIndex();
      latestCheck = check;
      if (cached) {
        event.waitUntil(check.catch(() => {}));
        return cached;
      }
      return check.then(({ response }) => response, () => Response.error());
    })());
    return;
  }
  event.respondWith((async () => {
    const cached = await caches.match(request, { cacheName: CACHE, ignoreSearch: true });
    if (cached) return cached;
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') event.waitUntil(keep(request, response.clone()));
    return response;
  })());
});
