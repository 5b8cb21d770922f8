// The page's service worker: it keeps the page's files, so that a visitor
// who opened the page once can open it again with no network. Each build
// writes its own list (every file with a version of its content), so a new
// build is a new worker with a cache of its own; the old one is dropped
// whole, and old and new files never mix. The page itself comes from the
// network while there is one, and from the cache when there is none.
(function () {
  "use strict";
  const VERSION = "@VERSION@";
  const FILES = /*files*/[];
  const CACHE = "zorblatt-" + VERSION;
  const PAGE = "index.html";

  self.addEventListener("install", function (event) {
    event.waitUntil(caches.open(CACHE).then(function (cache) {
      return Promise.all(FILES.map(function (url) {
        // A file named with its version is the same file wherever it is
        // cached: the browser's own copy serves. The others are asked anew.
        const versioned = url.indexOf("?v=") >= 0;
        return cache.add(new Request(url, { cache: versioned ? "force-cache" : "no-cache" }));
      }));
    }).then(function () { return self.skipWaiting(); }));
  });

  self.addEventListener("activate", function (event) {
    event.waitUntil(caches.keys().then(function (names) {
      return Promise.all(names.filter(function (n) { return n.indexOf("zorblatt-") === 0 && n !== CACHE; })
        .map(function (n) { return caches.delete(n); }));
    }).then(function () { return self.clients.claim(); }));
  });

  self.addEventListener("fetch", function (event) {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
    if (request.mode === "navigate") {
      event.respondWith(fetch(request).catch(function () {
        return caches.open(CACHE).then(function (cache) { return cache.match(PAGE); });
      }).then(function (response) {
        return response || new Response("The collection is not kept in this browser yet; open it once with a network.",
                                        { status: 503, headers: { "Content-Type": "text/plain; charset=utf-8" } });
      }));
      return;
    }
    event.respondWith(caches.open(CACHE).then(function (cache) {
      return cache.match(request).then(function (hit) { return hit || fetch(request); });
    }));
  });
})();
