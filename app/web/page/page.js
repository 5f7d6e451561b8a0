// page.js: what the page does around the game: the loading indicator, the
// read-only state hook, offline caching. The game itself is raftline.js + .wasm.
'use strict';

var Module = {
  canvas: document.getElementById('canvas'),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  // Called by the game when its first frame is on screen.
  onFirstFrame: function () {
    window.raftlineFirstFrameMs = performance.now();
    document.getElementById('loading').classList.add('done');
  },
  onAbort: function (what) {
    var loading = document.getElementById('loading');
    loading.classList.add('failed');
    loading.querySelector('.text').textContent = 'Raftline could not start: ' + what;
  },
};

// A read-only view of the level for tests and tools: raftline.state() returns
// the rafts (with the page point a finger would tap), the docks and the queue.
window.raftline = {
  state: function () {
    if (!Module.calledRun || !Module._raftline_state) return { scene: '', result: 'loading' };
    return JSON.parse(Module.UTF8ToString(Module._raftline_state()));
  },
  // How many sounds the game has asked for, whether the page's audio runs, and
  // whether what it plays passes through the limiter.
  sound: function () {
    var s = Module.sound || { asked: 0 };
    return { asked: s.asked, audio: s.context ? s.context.state : 'none', limited: !!s.limiter };
  },
};

// Once loaded, the game plays offline: a service worker keeps the page's files.
if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === '127.0.0.1' ||
                                     location.hostname === 'localhost')) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('raftline: offline copy unavailable: ' + error);
    });
  });
}
