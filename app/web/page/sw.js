// sw.js: keeps the page's files so the game starts offline once it has loaded.
// The cache name carries the build's stamp, so a new build replaces the old copy.
'use strict';

const CACHE = 'raftline-@BUILD_STAMP@';
const FILES = ['./', 'index.html', 'page.js', 'raftline.js', 'raftline.wasm'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// Network first, so a reachable server always gives the newest build; the
// cached copy answers when the network does not. The query string (?level=7)
// only carries options, so it takes no part in the cache key.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  url.search = '';
  const key = url.href;
  event.respondWith(
    fetch(event.request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          event.waitUntil(caches.open(CACHE).then((cache) => cache.put(key, copy)));
        }
        return response;
      })
      .catch(() => caches.match(key).then((cached) => cached || Response.error())));
});
