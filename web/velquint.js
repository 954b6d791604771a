// velquint's page: the canvas, the keys, the sound and the start screen around the demo's
// WebAssembly module, and `window.velquint`, what the page's tests use.
//
// The address may hold `seed=N` (the random generator's seed instead of the time of day) and
// `virtual`: the deterministic mode, on a virtual clock without sound, in which the demo stops at
// the start of every wait until `velquint.step()` lets it go on to the next. A value the page
// cannot take is named in a console warning and left at its default.
'use strict';

function startVelquint(createVelquint) {
  const kClickKey = ' ';  // what a click or a tap gives the demo
  const kMostSeed = 0xFFFFFFFFFFFFFFFFn;  // the generator's seed is 64 bits
  const kMostRecordSeconds = 60;
  const kTitle = document.title;
  const kPausedTitle = `${kTitle} - paused (any key goes on)`;
  const kControlsFadeMs = 2500;  // the controls fade when the pointer has been still this long

  const params = new URLSearchParams(window.location.search);
  const warn = (message) => console.warn(`velquint: ${message}`);
  function seedOf(text) {
    if (text === null) return '';
    if (/^[0-9]{1,20}$/.test(text) && BigInt(text) <= kMostSeed) return text;
    warn(`the seed ${JSON.stringify(text.length > 40 ? `${text.slice(0, 40)}...` : text)} is not a ` +
      `whole number from 0 to ${kMostSeed}; the time of day seeds instead`);
    return '';
  }
  function recordSecondsOf(text) {
    if (text === null) return 0;
    const seconds = Number(text);
    if (text !== '' && Number.isInteger(seconds) && seconds >= 0 && seconds <= kMostRecordSeconds) {
      return seconds;
    }
    warn(`record=${JSON.stringify(text)} is not a whole number of seconds from 0 to ` +
      `${kMostRecordSeconds}; nothing is recorded`);
    return 0;
  }
  const options = {
    stepped: params.has('virtual'),
    seed: seedOf(params.get('seed')),
    recordSeconds: recordSecondsOf(params.get('record')),  // the sound's first seconds, for tests
  };

  const screen = document.getElementById('screen');
  const screenContext = screen.getContext('2d');
  const source = document.createElement('canvas');  // the picture at its own size
  const sourceContext = source.getContext('2d');
  let module = null;
  let picture = null;  // the ImageData the module's pictures are copied into, once it shows one
  let layoutOut = 0;

  // What the tests read.
  const velquint = {
    state: 'loading',  // loading, start, running, ended
    held: null,  // while held: 'pause' (the Pause key) or 'hidden' (the tab is not shown)
    runs: 0,  // the demo's runs started in this page
    options,
    exitCode: null,
    startedAt: null,  // performance.now() when the start gesture came
    firstPictureAt: {},  // performance.now() of the first picture of each size
    firstLitAt: null,  // and of the first picture in mode 13h that is not all black
    source,
    timePoint: null,
  };
  window.velquint = velquint;

  // The picture: the source canvas holds it pixel for pixel; the screen canvas an integer
  // upscale of it with hard edges, which the browser then scales smoothly to the 4:3 rectangle.
  // The picture fills what the viewer sees, the visual viewport (a phone's screen, the part of
  // a zoomed page in view), not the layout viewport, which a phone may make wider.
  const controls = document.getElementById('controls');
  function layout() {
    // Only once the module runs: its exports are there before it is ready, and a viewport
    // event can come first.
    if (!module || !picture) return;
    if (!layoutOut) layoutOut = module._malloc(6 * 4);
    const ratio = window.devicePixelRatio || 1;
    const view = window.visualViewport;
    const viewWidth = view ? view.width : window.innerWidth;
    const viewHeight = view ? view.height : window.innerHeight;
    const width = Math.round(viewWidth * ratio);
    const height = Math.round(viewHeight * ratio);
    module._PageLayout(width, height, source.width, source.height, layoutOut);
    const v = module.HEAP32.subarray(layoutOut >> 2, (layoutOut >> 2) + 6);
    const prescaledWidth = source.width * v[4];
    const prescaledHeight = source.height * v[5];
    if (screen.width !== prescaledWidth || screen.height !== prescaledHeight) {
      screen.width = prescaledWidth;
      screen.height = prescaledHeight;
    }
    const left = (view ? view.offsetLeft : 0) + v[0] / ratio;
    const top = (view ? view.offsetTop : 0) + v[1] / ratio;
    screen.style.left = `${left}px`;
    screen.style.top = `${top}px`;
    screen.style.width = `${v[2] / ratio}px`;
    screen.style.height = `${v[3] / ratio}px`;
    placeControls(left, top, v[2] / ratio, v[3] / ratio, viewWidth, viewHeight);
    drawScreen();
  }

  // The controls sit beside the picture where the letterbox has room for them, else over its
  // bottom left corner, away from the scroller on the right edge; they fade when the pointer is
  // still either way.
  function placeControls(left, top, width, height, viewWidth, viewHeight) {
    const box = controls.getBoundingClientRect();
    const margin = 4;
    controls.style.right = '';
    controls.style.left = '';
    if (viewHeight - (top + height) >= box.height + 2 * margin) {
      controls.style.left = `${left + width - box.width - margin}px`;
      controls.style.top = `${top + height + margin}px`;
    } else if (viewWidth - (left + width) >= box.width + 2 * margin) {
      controls.style.left = `${left + width + margin}px`;
      controls.style.top = `${top + height - box.height - margin}px`;
    } else {
      controls.style.left = `${left + margin}px`;
      controls.style.top = `${top + height - box.height - margin}px`;
    }
  }
  let fadeTimer = null;
  function showControls() {
    controls.classList.remove('faded');
    clearTimeout(fadeTimer);
    fadeTimer = setTimeout(() => controls.classList.add('faded'), kControlsFadeMs);
  }

  function drawScreen() {
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(source, 0, 0, screen.width, screen.height);
  }

  // Sound: an AudioWorklet at the music's own rate, fed by the demo's waits.
  let audio = null;
  let sentFrames = 0;
  let playedFrames = 0;
  let underruns = 0;
  let startReady = false;

  // Made before the gesture, so that the gesture only has to let it play: the browser keeps
  // the context suspended until then.
  async function prepareAudio() {
    try {
      const rateHz = module._PageMusicRate();  // the music's own, as the module has it
      const context = new AudioContext({ sampleRate: rateHz, latencyHint: 'interactive' });
      // Silent until the gesture, whatever a browser's autoplay rules would let it do.
      if (velquint.startedAt === null) context.suspend();
      await context.audioWorklet.addModule('audio-worklet.js');
      const node = new AudioWorkletNode(context, 'velquint-output', {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [2],
        processorOptions: { recordFrames: Math.round(options.recordSeconds * rateHz) },
      });
      node.port.onmessage = (event) => {
        const message = event.data;
        if (message.recording) {
          if (audio.recordingWanted) audio.recordingWanted(message.recording);
          return;
        }
        playedFrames = message.played;
        underruns = message.underruns;
      };
      const gain = new GainNode(context);
      node.connect(gain).connect(context.destination);
      return { context, node, gain, recordingWanted: null };
    } catch (error) {
      console.warn(`velquint: no sound in this browser (${error.message})`);
      return null;
    }
  }
  let prepared = null;
  // The module says the rate: the sound is made once its runtime is up.
  let moduleIsReady = null;
  const moduleReady = new Promise((resolve) => { moduleIsReady = resolve; });
  const preparedAudio = options.stepped ? Promise.resolve(null) : moduleReady.then(prepareAudio);
  preparedAudio.then((value) => {
    prepared = value;
    applyVolume();
  });

  // Mute and volume, remembered for the next visit (where the browser keeps storage for the
  // page; a page in a frame may have none).
  const muteButton = document.getElementById('mute');
  const volumeInput = document.getElementById('volume');
  const stored = (name, fallback) => {
    try {
      const value = window.localStorage.getItem(`velquint.${name}`);
      return value === null ? fallback : value;
    } catch {
      return fallback;
    }
  };
  const store = (name, value) => {
    try { window.localStorage.setItem(`velquint.${name}`, String(value)); } catch {}
  };
  const storedVolume = Number(stored('volume', '100'));
  const sound = {
    muted: stored('muted', 'false') === 'true',
    volume: Number.isFinite(storedVolume) ? Math.min(100, Math.max(0, storedVolume)) : 100,
  };
  function applyVolume() {
    volumeInput.value = String(sound.volume);
    muteButton.textContent = sound.muted ? 'sound off' : 'sound on';
    muteButton.setAttribute('aria-pressed', String(sound.muted));
    if (prepared) prepared.gain.gain.value = sound.muted ? 0 : sound.volume / 100;
  }
  velquint.volume = () => ({
    muted: sound.muted,
    volume: sound.volume,
    gain: prepared ? prepared.gain.gain.value : null,
  });
  applyVolume();

  // Keys: queued here, taken by the demo when it looks.
  const keys = [];
  let startKey = null;  // the key that started the demo is not the demo's, nor are its repeats
  const pageKeys = {
    fullscreen: (e) => e.key === 'F11' || (e.key === 'Enter' && e.altKey),
    pause: (e) => e.key === 'Pause',
    // Keys whose default would scroll the page, or the page around a frame.
    scrolls: (e) => [' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
      'Home', 'End', 'Spacebar'].includes(e.key),
  };
  const modifierKeys = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock',
    'ScrollLock', 'OS'];

  const fullscreenButton = document.getElementById('fullscreen');
  // Hidden where fullscreen is not allowed (a frame without allow="fullscreen").
  if (!document.fullscreenEnabled) fullscreenButton.hidden = true;
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.fullscreenEnabled) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  function start() {
    velquint.startedAt = performance.now();
    velquint.state = 'running';
    velquint.runs += 1;
    heldMs = 0;
    // Within the gesture's own handler where the sound is ready already, as browsers like best.
    if (prepared) prepared.context.resume();
    preparedAudio.then((value) => {
      audio = value;
      if (audio) audio.context.resume();
      velquint.soundReadyAt = performance.now();
      startReady = true;
    });
  }

  // After the credits: the start screen again, and the next gesture starts a new run.
  function replay() {
    velquint.state = 'start';
    startReady = false;
    keys.length = 0;
  }

  // The page held, as the Pause key held a PC, or while its tab is hidden: the demo's clock
  // stands still (page.heldMs), and so do its picture and its music.
  let heldMs = 0;
  let heldSince = 0;
  function hold(reason) {
    if (velquint.held || velquint.state !== 'running' || options.stepped) return;
    velquint.held = reason;
    heldSince = performance.now();
    if (audio) audio.context.suspend();
    if (reason === 'pause') document.title = kPausedTitle;
  }
  function release() {
    if (!velquint.held) return;
    heldMs += performance.now() - heldSince;
    velquint.held = null;
    if (audio) audio.context.resume();
    document.title = kTitle;
  }

  window.addEventListener('keydown', (e) => {
    // Nothing here scrolls the page, nor the page around a frame.
    if (pageKeys.scrolls(e)) e.preventDefault();
    if (pageKeys.fullscreen(e)) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (modifierKeys.includes(e.key)) return;
    if (e.repeat && e.code === startKey) return;
    if (velquint.held === 'pause') {
      e.preventDefault();
      if (!e.repeat) {
        release();
        startKey = e.code;  // the key that goes on is no key for the demo, nor its repeats
      }
      return;
    }
    if (pageKeys.pause(e)) {
      e.preventDefault();
      hold('pause');
      return;
    }
    if (velquint.state === 'start') {
      e.preventDefault();
      startKey = e.code;
      start();
      return;
    }
    if (velquint.state === 'ended') {
      e.preventDefault();
      if (!e.repeat) {
        startKey = e.code;
        replay();
      }
      return;
    }
    if (velquint.state !== 'running') return;
    e.preventDefault();
    keys.push({ name: e.key, ctrl: e.ctrlKey });
  });
  window.addEventListener('keyup', (e) => {
    if (e.code === startKey) startKey = null;
  });
  // Anywhere on the page but its controls: a tap where a person taps. The focus is left to
  // move, so that a click into a frame gives it the keyboard.
  document.addEventListener('pointerdown', (e) => {
    showControls();
    if (controls.contains(e.target)) return;
    window.focus();
    if (velquint.held === 'pause') {
      release();
    } else if (velquint.state === 'start') {
      start();
    } else if (velquint.state === 'running') {
      keys.push({ name: kClickKey, ctrl: false });
    } else if (velquint.state === 'ended') {
      replay();
    }
  });
  document.addEventListener('pointermove', showControls);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      hold('hidden');
    } else if (velquint.held === 'hidden') {
      release();
    }
  });
  // The controls never keep the focus, so that no key for the demo is ever theirs.
  fullscreenButton.addEventListener('click', () => {
    fullscreenButton.blur();
    toggleFullscreen();
  });
  muteButton.addEventListener('click', () => {
    muteButton.blur();
    sound.muted = !sound.muted;
    store('muted', sound.muted);
    applyVolume();
  });
  volumeInput.addEventListener('input', () => {
    sound.volume = Number(volumeInput.value);
    if (sound.volume > 0) sound.muted = false;
    store('volume', sound.volume);
    store('muted', sound.muted);
    applyVolume();
  });
  volumeInput.addEventListener('change', () => volumeInput.blur());
  window.addEventListener('resize', layout);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', layout);
    window.visualViewport.addEventListener('scroll', layout);
  }
  showControls();

  // The deterministic mode: the demo stops at each time point until stepped on.
  let resume = null;
  let stepped = null;
  function settle(point) {
    velquint.timePoint = point;
    if (stepped) {
      const resolve = stepped;
      stepped = null;
      resolve(point);
    }
  }
  velquint.step = () => new Promise((resolve) => {
    if (velquint.state === 'ended') {
      resolve(velquint.timePoint);
      return;
    }
    stepped = resolve;
    if (resume) {
      const wakeUp = resume;
      resume = null;
      wakeUp();
    }
  });
  velquint.key = (name, ctrl = false) => keys.push({ name, ctrl });
  // The demo's own time: since the start gesture, less the time the page was held.
  velquint.demoMs = () => performance.now() - velquint.startedAt - page.heldMs();
  // The picture as RGB, three bytes a pixel, rows from the top.
  velquint.frameRgb = () => {
    const rgba = sourceContext.getImageData(0, 0, source.width, source.height).data;
    const rgb = new Uint8Array((rgba.length / 4) * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
      rgb[j] = rgba[i];
      rgb[j + 1] = rgba[i + 1];
      rgb[j + 2] = rgba[i + 2];
    }
    return rgb;
  };
  velquint.sound = () => ({
    sentFrames,
    playedFrames,
    underruns,
    rate: audio ? audio.context.sampleRate : 0,
    state: prepared ? prepared.context.state : 'none',  // the AudioContext's
  });
  velquint.recordedSound = () => new Promise((resolve) => {
    if (!audio) {
      resolve(new Uint8Array(0));
      return;
    }
    audio.recordingWanted = resolve;
    audio.node.port.postMessage({ sendRecording: true });
  });

  // What the module calls (src/frontends/web).
  const page = {
    options,
    started: () => startReady,
    startedAt: () => velquint.startedAt,
    replayWanted: () => velquint.state !== 'ended',
    heldMs: () => heldMs + (velquint.held ? performance.now() - heldSince : 0),
    showPicture(rgba, width, height) {
      const key = `${width}x${height}`;
      if (!(key in velquint.firstPictureAt)) velquint.firstPictureAt[key] = performance.now();
      if (!picture || picture.width !== width || picture.height !== height) {
        picture = new ImageData(width, height);
        source.width = width;
        source.height = height;
        layout();
      }
      picture.data.set(rgba);
      if (velquint.firstLitAt === null && width === 320 && rgba.some((c, i) => i % 4 !== 3 && c)) {
        velquint.firstLitAt = performance.now();  // the first title card's first light
      }
      sourceContext.putImageData(picture, 0, 0);
      drawScreen();
    },
    takeKey: () => keys.shift(),
    audioRate: () => (audio ? audio.context.sampleRate : 0),
    audioQueuedFrames: () => sentFrames - playedFrames,
    audioPush(bytes) {
      sentFrames += bytes.length / 2;  // before the transfer empties it
      audio.node.port.postMessage(bytes, [bytes.buffer]);
    },
    audioStop() {
      if (audio) audio.node.port.postMessage({ stop: true });
    },
    reachedTimePoint(kind, value, ms, raw, wakeUp) {
      resume = wakeUp;
      velquint.frameRaw = raw;
      settle({ kind, value, ms, mode: raw[0] });
    },
    ended(code) {
      velquint.state = 'ended';
      velquint.exitCode = code;
      console.log(`velquint: the demo ended with exit code ${code}`);
      settle({ kind: 'exit', value: code, ms: velquint.timePoint ? velquint.timePoint.ms : 0 });
    },
  };

  if (!options.stepped) velquint.state = 'start';
  else velquint.state = 'running';
  // The module object is the instance: its exports are there before main() starts.
  module = { page, onRuntimeInitialized: () => moduleIsReady() };
  createVelquint(module);
}
