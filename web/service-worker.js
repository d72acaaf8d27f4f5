// The site kept for use without the network. The build writes the version,
// a hash of every file of the site, and the files kept at install: the page
// and, where the site has its DOS panel, the panel's script; the emulator in
// dos/ is kept as it is first fetched, since most visits never run it. Each
// version keeps a cache of its own, and a new version takes over at once and
// drops the others, so a new build replaces the old.
'use strict';

const kVersion = '@VERSION@';
const kKept = [@KEPT@];
const kKeptIfThere = [@KEPT_IF_THERE@];
const kPrefix = 'planet-';
const kCache = `${kPrefix}${kVersion}`;
const kScope = new URL(self.registration.scope).pathname;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    const fresh = (file) => new Request(file, { cache: 'reload' });
    await cache.addAll(kKept.map(fresh));
    for (const file of kKeptIfThere) {
      const response = await fetch(fresh(file)).catch(() => null);
      if (response?.status === 200)
        await cache.put(file, response);
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((name) => name.startsWith(kPrefix) && name !== kCache)
      .map((name) => caches.delete(name)));
    await self.clients.claim();
  })());
});

// The kept copy first; anything else from the network, and under dos/ kept
// once it has come whole.
async function answer(request) {
  const cache = await caches.open(kCache);
  const kept = await cache.match(request, { ignoreSearch: true });
  if (kept)
    return kept;
  const response = await fetch(request);
  if (response.status === 200 && new URL(request.url).pathname.startsWith(`${kScope}dos/`))
    await cache.put(request, response.clone());
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin)
    return;
  event.respondWith(answer(request));
});
