// Keeps the site for a visit without the network: at install it stores every file that playing
// loads (offline-files.txt, which the build writes), and afterwards answers from the network
// when it can, keeping what it gets, and from the store when it cannot. The network first, so
// that a page and a module of two different builds never meet while the site is reachable.
'use strict';

const kStore = 'intro-site';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const list = await fetch('offline-files.txt', {cache: 'reload'});
    if (!list.ok) throw new Error(`offline-files.txt: ${list.status}`);
    const files = (await list.text()).split('\n').filter(Boolean);
    const store = await caches.open(kStore);
    await store.addAll(files.map((file) => new Request(file, {cache: 'reload'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const store = await caches.open(kStore);
    try {
      const response = await fetch(request);
      if (response.ok) await store.put(request, response.clone());
      return response;
    } catch (offline) {
      // The page's address carries its parameters, which the stored page does not depend on.
      const stored = await store.match(request, {ignoreSearch: request.mode === 'navigate'});
      if (stored) return stored;
      throw offline;
    }
  })());
});
