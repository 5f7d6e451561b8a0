// page.js: what the page does around the game: the loading indicator, the
// read-only state hook, sound, offline caching. The game itself is raftline.js + .wasm.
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

// Sound: the game hands each sound's samples over once and asks for them by
// number. Browsers keep a page silent until its player does something, so
// Web Audio starts at the first touch, click or key.
var sound = Module.sound = {
  clips: [], asked: 0, loop: -1, looping: null, context: null,
  add: function (id, samples, rate) { sound.clips[id] = { samples: samples, rate: rate }; },
  source: function (id, to) {
    var clip = sound.clips[id], c = sound.context, source = c.createBufferSource();
    if (!clip.buffer) {
      clip.buffer = c.createBuffer(1, clip.samples.length, clip.rate);
      clip.buffer.getChannelData(0).set(clip.samples);
    }
    source.buffer = clip.buffer;
    source.connect(to || c.destination);
    return source;
  },
  play: function (id, pitch) {
    ++sound.asked;
    if (!sound.context) return;
    var source = sound.source(id);
    source.playbackRate.value = pitch;
    source.start();
  },
  setLoop: function (id) { sound.loop = id; sound.followLoop(); },
  // The loop fades in and out rather than thump.
  followLoop: function () {
    var c = sound.context, old = sound.looping;
    if (!c || (old && old.id === sound.loop)) return;
    if (old) old.fader.gain.setTargetAtTime(0, c.currentTime, 0.1), old.stop(c.currentTime + 1);
    sound.looping = null;
    if (sound.loop < 0) return;
    var fader = c.createGain(), source = sound.source(sound.loop, fader);
    fader.connect(c.destination);
    fader.gain.value = 0;
    fader.gain.setTargetAtTime(1, c.currentTime, 0.2);
    source.loop = true;
    source.id = sound.loop;
    source.fader = fader;
    source.start();
    sound.looping = source;
  },
  wake: function () {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!sound.context && Context) sound.context = new Context();
    if (sound.context && !document.hidden) sound.context.resume(), sound.followLoop();
  },
};
['pointerdown', 'pointerup', 'touchend', 'keydown'].forEach(function (type) { addEventListener(type, sound.wake, true); });
// Silent while hidden, as the game is paused.
document.addEventListener('visibilitychange', function () {
  if (sound.context) document.hidden ? sound.context.suspend() : sound.context.resume();
});

// A read-only view of the level for tests and tools: raftline.state() returns
// the rafts (with the page point a finger would tap), the docks and the queue.
window.raftline = {
  state: function () {
    if (!Module.calledRun || !Module._raftline_state) return { scene: '', result: 'loading' };
    return JSON.parse(Module.UTF8ToString(Module._raftline_state()));
  },
  // How many sounds the game has asked for, and whether the page's audio runs.
  sound: function () {
    return { asked: sound.asked, audio: sound.context ? sound.context.state : 'none' };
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
