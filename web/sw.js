// The page's service worker: after one visit the page plays without the network. Every file of
// the page is kept in a cache named by the build's version (scripts/web_files.py puts the
// build's list in below), and a new build's worker, which a browser fetches anew on each visit,
// takes over once it has cached the new files and removes the caches of the old versions.
'use strict';

const kBuild = {};
const kCachePrefix = 'velquint-';
const kCacheName = `${kCachePrefix}${kBuild.version}`;
const kPageFiles = ['./', 'files.json', ...Object.keys(kBuild.files)];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCacheName)
    .then((cache) => cache.addAll(kPageFiles.map((name) => new Request(name, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(kCachePrefix) && name !== kCacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's own files from the cache, whatever the address's query; anything else as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCacheName)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(request)));
});
