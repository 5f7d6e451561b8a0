// page.js: what the page does around the game: loading the module, the
// loading indicator and what it says when the game cannot go on, the
// read-only state hook, and the service worker. The game itself is
// raftline.js + .wasm; index.html names their files.
'use strict';

(function () {
  var loading = document.getElementById('loading');
  var canvas = document.getElementById('canvas');
  var failed = false;

  // One short sentence for the player, with a way to try again; what went
  // wrong, in a developer's words, goes to the console.
  var SENTENCES = {
    load: 'Raftline could not load. Check the connection and try again.',
    webgl2: 'Raftline needs WebGL 2, which this browser has turned off or does not offer.',
    picture: 'Raftline lost its picture when the graphics reset, and could not get it back.',
    fault: 'Raftline stopped because something went wrong.',
  };
  function showProblem(kind, detail) {
    if (detail) console.warn('raftline: ' + detail);
    failed = true;
    loading.classList.remove('done');
    loading.classList.add('failed');
    loading.querySelector('.text').textContent = SENTENCES[kind];
  }
  function clearProblem() {
    failed = false;
    loading.classList.remove('failed');
    loading.classList.add('done');
  }
  loading.querySelector('button').addEventListener('click', function () { location.reload(); });

  // The WebGL2 context is made now, while the module downloads, since setting
  // it up takes tens of milliseconds that need not wait; main.cpp asks for it
  // with these same attributes and is given this one. Without WebGL2 this is
  // null, and the game says so once it runs. Multisampling only below two
  // pixels to a page unit (render/ScreenFit.h, wantsMultisampling).
  canvas.getContext('webgl2', {
    alpha: false, depth: true, stencil: true, antialias: !(window.devicePixelRatio >= 2), powerPreference: 'low-power',
    premultipliedAlpha: true, preserveDrawingBuffer: false,
  });

  var wasmUrl = document.querySelector('link[rel="preload"][as="fetch"]').href;

  // A script that does not arrive fires its error at the element, which does not bubble.
  window.addEventListener('error', function (event) {
    var target = event.target;
    if (target && target.tagName === 'SCRIPT' && /\/raftline\.[^/]*$/.test(target.src)) {
      showProblem('load', 'could not fetch ' + target.src);
    }
  }, true);

  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    // The module, fetched and compiled as it arrives (the preload in
    // index.html has started it); a host that sends the wrong type gets a
    // second, whole download. A failed or cut download says so and offers
    // another try, where Emscripten's own loader would wait for ever.
    instantiateWasm: function (imports, receive) {
      var fetchModule = function () {
        return fetch(wasmUrl, { credentials: 'same-origin' }).then(function (response) {
          if (!response.ok) throw new Error('the server answered ' + response.status + ' for ' + wasmUrl);
          return response;
        });
      };
      var whole = function () {
        return fetchModule()
          .then(function (response) { return response.arrayBuffer(); })
          .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
      };
      var streamed = WebAssembly.instantiateStreaming
        ? WebAssembly.instantiateStreaming(fetchModule(), imports).catch(function (error) {
          console.warn('raftline: compiling the module as it arrived failed (' + error + '); fetching it whole');
          return whole();
        })
        : whole();
      streamed.then(function (result) { receive(result.instance, result.module); }, function (error) {
        showProblem('load', String(error));
      });
      return {};
    },
    // The game, when it cannot start: 'webgl2' or 'fault', and why.
    onFailure: function (kind, detail) { showProblem(kind, detail); },
    onAbort: function (what) { showProblem('fault', String(what)); },
    // Called by the game on the first frame that draws the level.
    onFirstFrame: function () {
      window.raftlineFirstFrameMs = performance.now();
      loading.classList.add('done');
    },
  };

  // The game holds still while the graphics are lost (it says so to the
  // browser, which gives them back). Only when they stay away does the page
  // say so; should they come back later, play goes on.
  var LOST_PATIENCE_MS = 2000;
  var lostTimer = 0;
  canvas.addEventListener('webglcontextlost', function () {
    clearTimeout(lostTimer);
    lostTimer = setTimeout(function () { showProblem('picture', 'the WebGL context was lost and not restored'); },
                           LOST_PATIENCE_MS);
  });
  canvas.addEventListener('webglcontextrestored', function () {
    clearTimeout(lostTimer);
    if (failed && loading.querySelector('.text').textContent === SENTENCES.picture) clearProblem();
  });

  // A read-only view of the level for tests and tools: raftline.state() returns
  // the rafts (with the page point a finger would tap), the docks and the queue.
  window.raftline = {
    state: function () {
      if (!Module.calledRun || !Module._raftline_state) return { scene: '', result: 'loading' };
      return JSON.parse(Module.UTF8ToString(Module._raftline_state()));
    },
    // How many frames the game has drawn (at rest it draws a few a second).
    framesDrawn: function () { return Module.calledRun && Module._raftline_frames_drawn ? Module._raftline_frames_drawn() : 0; },
    // How many sounds the game has asked for, whether the page's audio runs, and
    // whether what it plays passes through the limiter.
    sound: function () {
      var s = Module.sound || { asked: 0 };
      return { asked: s.asked, audio: s.context ? s.context.state : 'none', limited: !!s.limiter };
    },
  };

  // The service worker keeps the game for starts without the network. Each
  // build has a worker of its own name; once started, the page asks the one
  // that answered it which worker the newest index.html names, and registers
  // that one, which takes over from the next start.
  var secure = location.protocol === 'https:' || location.hostname === '127.0.0.1' || location.hostname === 'localhost';
  if ('serviceWorker' in navigator && secure) {
    var register = function (worker) {
      return navigator.serviceWorker.register(worker, { updateViaCache: 'all' }).catch(function (error) {
        console.warn('raftline: offline copy unavailable: ' + error);
      });
    };
    var askForNewerBuild = function () {
      var worker = navigator.serviceWorker.controller;
      if (!worker || typeof MessageChannel !== 'function') return;
      var channel = new MessageChannel();
      channel.port1.onmessage = function (event) {
        var named = event.data && event.data.raftlineWorker;
        if (typeof named === 'string' && !worker.scriptURL.endsWith('/' + named)) register(named);
      };
      worker.postMessage({ raftlineAsk: 'worker' }, [channel.port2]);
    };
    window.addEventListener('load', function () {
      register(document.querySelector('meta[name="raftline-worker"]').content).then(askForNewerBuild);
    });
  }
})();
