// The page's own service worker: it keeps this build's files, each checked
// against the hash the build gave it, so that the page loads and runs with
// no network, and never serves files of two builds to one page. The build
// writes BUILD and FILES below (tools/page/service_worker.py).

const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = `qzgfx-${BUILD}`;
const PAGE = 'index.html';

self.addEventListener('install', (event) => {
  // A file that does not match its hash (a server half way through putting
  // up a new build) fails the install, which the next visit tries again.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(
    Object.entries(FILES).map(([name, integrity]) => new Request(name, { cache: 'reload', integrity })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('qzgfx-') && name !== CACHE).map((name) => caches.delete(name)))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

// A new build, once kept, takes over at a visit when no other tab still
// shows the old one: this visit is reloaded into it, whole.
async function newBuildTakesOver() {
  const waiting = self.registration.waiting;
  if (!waiting || (await self.clients.matchAll({ type: 'window' })).length > 1) return null;
  waiting.postMessage('take over');
  return new Response('', { headers: { Refresh: '0' } });
}

async function answer(request) {
  const cache = await caches.open(CACHE);
  if (request.mode === 'navigate') {
    const reload = await newBuildTakesOver();
    if (reload) return reload;
    return (await cache.match(PAGE)) || fetch(request);
  }
  return (await cache.match(request, { ignoreSearch: true })) || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(answer(event.request));
});
