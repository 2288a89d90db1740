// The page side of the browser's platform services (engine/shell/BrowserPlatform.cpp), linked in
// front of the program with --pre-js. Module.slots is what the C++ side calls.
(function () {
  'use strict';
  const DOCUMENTS = '/documents';

  // SDL's renderer asks whether a framebuffer is complete each time it draws into its canvas
  // texture. In a browser that answer waits until the GPU process has done everything queued before
  // it (most of a frame on a software GPU), so every frame stalled on it. The only framebuffers in
  // this page are SDL's own over its RGBA textures, which are always complete: the answer is given
  // without the wait.
  [self.WebGLRenderingContext, self.WebGL2RenderingContext].forEach(function (C) {
    if (C) C.prototype.checkFramebufferStatus = function () { return this.FRAMEBUFFER_COMPLETE; };
  });

  // The documents folder lives in IndexedDB: mounted and read back before the program starts, so
  // the first read of a save sees it.
  const store = { busy: false, again: false, failed: false };
  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(function () {
    FS.mkdir(DOCUMENTS);
    FS.mount(IDBFS, {}, DOCUMENTS);
    addRunDependency('slots-documents');
    FS.syncfs(true, function (err) {
      if (err) {
        store.failed = true;
        console.warn('slots: the saved documents could not be read from IndexedDB: ' + err);
      }
      removeRunDependency('slots-documents');
    });
  });

  function flush() {
    if (store.busy) {
      store.again = true;  // one more flush once this one is done: it takes every change since
      return;
    }
    store.busy = true;
    FS.syncfs(false, function (err) {
      store.busy = false;
      store.failed = !!err;
      if (err) console.warn('slots: the documents could not be kept in IndexedDB: ' + err);
      if (store.again) {
        store.again = false;
        flush();
      }
    });
  }

  // The support page's frame, over the canvas.
  let frame = null;
  const links = [];
  function watchLinks() {
    // Only a page of our own origin can be watched; another origin's links just load in the frame.
    let doc = null;
    try { doc = frame.contentDocument; } catch (e) { doc = null; }
    if (!doc) return;
    doc.addEventListener('click', function (e) {
      const a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
      if (!a) return;
      e.preventDefault();
      links.push(a.getAttribute('href').startsWith('velkin:') ? a.getAttribute('href') : a.href);
    }, true);
  }

  const notes = new Map();  // notification id -> timer

  Module.slots = {
    deviceId: function () {
      let id = null;
      try { id = localStorage.getItem('slots-device-id'); } catch (e) { id = null; }
      if (!/^[0-9a-f]{16}$/.test(id || '')) {
        const bytes = new Uint8Array(8);
        crypto.getRandomValues(bytes);
        id = Array.from(bytes, function (b) { return b.toString(16).padStart(2, '0'); }).join('');
        try { localStorage.setItem('slots-device-id', id); } catch (e) { /* kept for this visit only */ }
      }
      return id;
    },

    storeWritable: function () {
      if (store.failed) flush();  // try again: the next change may be kept
      return !store.failed;
    },
    storeFlush: flush,

    frameShow: function (url) {
      if (!frame) {
        frame = document.createElement('iframe');
        frame.id = 'slots-page';
        frame.style.cssText = 'position:fixed;border:0;background:#fff;z-index:10';
        frame.addEventListener('load', watchLinks);
        document.body.appendChild(frame);
      }
      if (frame.getAttribute('src') !== url) frame.setAttribute('src', url);
    },
    framePlace: function (x, y, w, h) {
      if (!frame || !Module.canvas) return;
      const r = Module.canvas.getBoundingClientRect();
      frame.style.left = (r.left + x) + 'px';
      frame.style.top = (r.top + y) + 'px';
      frame.style.width = w + 'px';
      frame.style.height = h + 'px';
    },
    frameClose: function () {
      if (frame) frame.remove();
      frame = null;
      links.length = 0;
    },
    framePeekLink: function () { return links.length ? links[0] : null; },
    frameTakeLink: function () { return links.shift(); },

    notifyLater: function (id, delayMs, text) {
      if (!('Notification' in window)) return;
      if (Notification.permission === 'default') Notification.requestPermission().catch(function () {});
      const timer = setTimeout(function () {
        notes.delete(id);
        // Only for a hidden page, and only when the game still wants it; a page in front shows its
        // own popup.
        if (document.hidden && Notification.permission === 'granted' && Module._slots_notification_pending(id))
          new Notification(document.title || 'Slots', { body: text });
      }, Math.max(0, delayMs));
      notes.set(id, timer);
    },

    followPage: function () {
      window.addEventListener('pagehide', function () { Module._slots_page_exit(); });
      // A page the browser kept after leaving it (back-forward cache) comes back with the app
      // exited: it starts again.
      window.addEventListener('pageshow', function (e) { if (e.persisted) location.reload(); });
      // The back gesture: one entry of our own in the history, taken back each time it is used.
      history.pushState({ slots: true }, '');
      window.addEventListener('popstate', function () {
        history.pushState({ slots: true }, '');
        Module._slots_page_back();
      });
    },
  };
})();
