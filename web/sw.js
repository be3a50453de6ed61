// The offline copy: every file of one version, kept under that version's
// name. A new version is fetched whole in the background and takes over
// only when the page asks at its next start, so no run mixes two versions.
'use strict';
const VERSION = '__VERSION__';
const FILES = __FILES__;
const CACHE = 'pollywick-' + VERSION;

self.addEventListener('install', (event) => {
  // Files named by their content are taken from the browser's cache when the
  // page has just fetched them; the others are asked for again.
  const request = (f) => new Request(f, { cache: /\.[0-9a-f]{12}\./.test(f) ? 'default' : 'no-cache' });
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES.map(request))));
  // The first version has nothing to replace: it serves at once.
  if (!self.registration.active) self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('pollywick-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page itself is found whatever its address asks (?scene=...).
    const hit = await cache.match(req, { ignoreSearch: req.mode === 'navigate' });
    if (hit) return hit;
    try {
      return await fetch(req);
    } catch (e) {
      if (req.mode === 'navigate') {
        const page = await cache.match('./');
        if (page) return page;
      }
      throw e;
    }
  })());
});
