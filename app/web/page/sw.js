// sw.js: keeps the game on the device, so it starts from its own copy, offline or on a slow link.
// Every file but index.html is named after its content, so a kept copy is
// good for ever: those are answered from the cache without asking the
// network. index.html is answered from the cache too, and asked for again
// behind it; when a new build has come, the new index.html names another
// worker (each build's has a name of its own), which the page registers: it
// keeps the new build's files, and the next start is the new build's.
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

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith('raftline-') && name !== CACHE)
                                        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The worker the index.html text registers.
function workerNamedBy(html) {
  const found = /<meta name="raftline-worker" content="([^"]+)"/.exec(html);
  return found ? found[1] : null;
}

// Asks for index.html again (the server answers "not modified" when nothing
// changed). The same build's page is kept as the next start's; a new build's
// is handed to the page, whose worker fetches it with the rest of its files.
async function revalidateIndex(clientId) {
  const response = await fetch(INDEX, { cache: 'no-cache' });
  if (!response.ok) return response;
  const worker = workerNamedBy(await response.clone().text());
  if (worker === WORKER) {
    const cache = await caches.open(CACHE);
    await cache.put(INDEX, response.clone());
  } else if (worker) {
    const client = clientId ? await self.clients.get(clientId) : null;
    const clients = client ? [client] : await self.clients.matchAll({ type: 'window' });
    for (const c of clients) c.postMessage({ raftlineWorker: worker });
  }
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The query string (?level=7) only carries options: the page is one file.
  const isIndex = request.mode === 'navigate' || url.pathname.endsWith('/') || url.pathname.endsWith('/index.html');
  if (isIndex) {
    event.respondWith((async () => {
      const cached = await caches.match(INDEX, { cacheName: CACHE });
      const fresh = revalidateIndex(event.resultingClientId || event.clientId);
      if (cached) {
        event.waitUntil(fresh.catch(() => {}));
        return cached;
      }
      return fresh.catch(() => Response.error());
    })());
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const cached = await cache.match(request, { ignoreSearch: true });
    if (cached) return cached;
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') event.waitUntil(cache.put(request, response.clone()));
    return response;
  })());
});
