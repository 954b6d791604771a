// velquint's page: the canvas, the keys, touch, the sound and the start screen around the demo's
// WebAssembly module, the loading screen, the controls, the messages of a page that embeds it,
// and `window.velquint`, what the page's tests use.
//
// The address may hold `seed=N` (the random generator's seed instead of the time of day),
// `record=S` (the sound's first S seconds kept, for the tests) and `virtual`: the deterministic
// mode, on a virtual clock without sound, in which the demo stops at the start of every wait
// until `velquint.step()` lets it go on to the next. Anything else, and a value the page cannot
// take, is named in a console warning and left at its default.
'use strict';

function startVelquint() {
  const kClickKey = ' ';  // what a click gives the demo, and the end control
  const kMostSeed = 0xFFFFFFFFFFFFFFFFn;  // the generator's seed is 64 bits
  const kMostRecordSeconds = 60;
  const kTitle = document.title;
  const kPausedTitle = `${kTitle} - paused (any key goes on)`;
  const kControlsFadeMs = 2500;  // the controls fade when the pointer has been still this long
  const kSmallestReadableLetterPx = 8;  // narrower text-screen letters get the text beside them
  const kSoundLagStepMs = 8;  // the picture's clock follows the sound in steps no smaller
  const kSoundLagCheckMs = 50;

  const warn = (message) => console.warn(`velquint: ${message}`);
  const quoted = (text) => JSON.stringify(text.length > 40 ? `${text.slice(0, 40)}...` : text);
  function seedOf(text) {
    if (text === null) return '';
    if (/^[0-9]{1,20}$/.test(text) && BigInt(text) <= kMostSeed) return text;
    warn(`the seed ${quoted(text)} is not a whole number from 0 to ${kMostSeed}; the time of day ` +
      'seeds instead');
    return '';
  }
  function recordSecondsOf(text) {
    if (text === null) return 0;
    if (/^[0-9]{1,2}$/.test(text) && Number(text) <= kMostRecordSeconds) return Number(text);
    warn(`record=${quoted(text)} is not a whole number of seconds from 0 to ` +
      `${kMostRecordSeconds}; nothing is recorded`);
    return 0;
  }
  function virtualOf(text) {
    if (text === null) return false;
    if (text === '') return true;
    warn(`virtual=${quoted(text)}: the deterministic mode is asked for by a bare "virtual"; ` +
      'the page runs as usual');
    return false;
  }
  // Each key the page takes, once; anything else is warned about and not looked at.
  function queryOf(search) {
    const known = ['seed', 'record', 'virtual'];
    const values = { seed: null, record: null, virtual: null };
    for (const [key, value] of new URLSearchParams(search)) {
      if (!known.includes(key)) {
        warn(`the address's ${quoted(key)} is none the page takes (${known.join(', ')}); it is ignored`);
      } else if (values[key] !== null) {
        warn(`the address gives ${key} more than once; the first is taken`);
      } else {
        values[key] = value;
      }
    }
    return values;
  }
  const query = queryOf(window.location.search);
  const options = {
    stepped: virtualOf(query.virtual),
    seed: seedOf(query.seed),
    recordSeconds: recordSecondsOf(query.record),  // the sound's first seconds, for tests
  };

  const screen = document.getElementById('screen');
  const screenContext = screen.getContext('2d');
  const source = document.createElement('canvas');  // the picture at its own size
  const sourceContext = source.getContext('2d');
  const textView = document.getElementById('text');
  let module = null;
  let picture = null;  // the ImageData the module's pictures are copied into, once it shows one
  let layoutOut = 0;

  // What the tests read.
  const velquint = {
    state: 'loading',  // loading, starting (the sound is made ready), start, running, ended
    held: null,  // while held: 'pause' (a key or the control) or 'hidden' (the page is not seen)
    runs: 0,  // the demo's runs started in this page
    keysGiven: 0,  // the keys handed to the demo
    options,
    exitCode: null,
    startedAt: null,  // performance.now() when the demo's time began
    firstPictureAt: {},  // performance.now() of the first picture of each size
    firstLitAt: null,  // and of the first picture in mode 13h that is not all black
    source,
    timePoint: null,
    text: '',  // the text screen's lines, as the page gives them as text
    version: null,  // the build's (files.json)
  };
  window.velquint = velquint;

  // The state as a class on the page, for its style (what a touch does).
  function setState(state) {
    velquint.state = state;
    document.documentElement.classList.toggle('playing', state === 'running');
    updateControls();
  }

  // A notched screen's safe area, in CSS pixels, as the browser gives it to the style.
  const safeArea = document.getElementById('safe-area');
  function safeInsets() {
    const style = getComputedStyle(safeArea);
    const px = (name) => parseFloat(style[name]) || 0;
    return { top: px('paddingTop'), right: px('paddingRight'), bottom: px('paddingBottom'), left: px('paddingLeft') };
  }

  // The picture: the source canvas holds it pixel for pixel; the screen canvas an integer
  // upscale of it with hard edges, which the browser then scales smoothly to the 4:3 rectangle.
  // The picture fills what the viewer sees, the visual viewport (a phone's screen, the part of
  // a zoomed page in view) less a notched screen's safe area, not the layout viewport, which a
  // phone may make wider.
  const controls = document.getElementById('controls');
  function layout() {
    // Only once the module runs: its exports are there before it is ready, and a viewport
    // event can come first.
    if (!module || !picture) return;
    if (!layoutOut) layoutOut = module._malloc(6 * 4);
    const ratio = window.devicePixelRatio || 1;
    const view = window.visualViewport;
    const insets = safeInsets();
    const viewWidth = (view ? view.width : window.innerWidth) - insets.left - insets.right;
    const viewHeight = (view ? view.height : window.innerHeight) - insets.top - insets.bottom;
    const viewLeft = (view ? view.offsetLeft : 0) + insets.left;
    const viewTop = (view ? view.offsetTop : 0) + insets.top;
    const width = Math.max(1, Math.round(viewWidth * ratio));
    const height = Math.max(1, Math.round(viewHeight * ratio));
    module._PageLayout(width, height, source.width, source.height, layoutOut);
    const v = module.HEAP32.subarray(layoutOut >> 2, (layoutOut >> 2) + 6);
    const prescaledWidth = source.width * v[4];
    const prescaledHeight = source.height * v[5];
    if (screen.width !== prescaledWidth || screen.height !== prescaledHeight) {
      screen.width = prescaledWidth;
      screen.height = prescaledHeight;
    }
    const left = viewLeft + v[0] / ratio;
    const top = viewTop + v[1] / ratio;
    screen.style.left = `${left}px`;
    screen.style.top = `${top}px`;
    screen.style.width = `${v[2] / ratio}px`;
    screen.style.height = `${v[3] / ratio}px`;
    const area = { left: viewLeft, top: viewTop, width: viewWidth, height: viewHeight };
    const rect = { left, top, width: v[2] / ratio, height: v[3] / ratio };
    placeControls(rect, area);
    placeText(rect, area);
    drawScreen();
  }

  // The controls sit beside the picture where the letterbox has room for them, else over its
  // bottom left corner, away from the scroller on the right edge; they fade when the pointer is
  // still either way.
  function placeControls(rect, area) {
    const box = controls.getBoundingClientRect();
    const margin = 4;
    const right = rect.left + rect.width;
    const bottom = rect.top + rect.height;
    controls.style.right = '';
    if (area.top + area.height - bottom >= box.height + 2 * margin) {
      controls.style.left = `${Math.max(area.left, right - box.width - margin)}px`;
      controls.style.top = `${bottom + margin}px`;
    } else if (area.left + area.width - right >= box.width + 2 * margin) {
      controls.style.left = `${right + margin}px`;
      controls.style.top = `${bottom - box.height - margin}px`;
    } else {
      controls.style.left = `${rect.left + margin}px`;
      controls.style.top = `${bottom - box.height - margin}px`;
    }
  }

  // The credits where the text screen's letters are too small to read (a phone): as text in the
  // larger letterbox, below or beside the picture, else over its lower half.
  function placeText(rect, area) {
    const small = source.width === 720 && rect.width / 80 < kSmallestReadableLetterPx;
    const beside = small && velquint.state === 'ended' && velquint.text !== '';
    textView.classList.toggle('beside', beside);
    if (!beside) {
      textView.removeAttribute('style');
      return;
    }
    const controlsHeight = controls.getBoundingClientRect().height + 8;
    const below = area.top + area.height - (rect.top + rect.height);
    const aside = area.left + area.width - (rect.left + rect.width);
    let box;
    if (below >= aside) {
      box = { left: area.left, top: rect.top + rect.height + controlsHeight, width: area.width,
        height: below - controlsHeight };
    } else {
      box = { left: rect.left + rect.width, top: area.top, width: aside, height: area.height - controlsHeight };
    }
    if (box.height < 80 || box.width < 160) {
      box = { left: rect.left, top: rect.top + rect.height / 2, width: rect.width, height: rect.height / 2 };
    }
    Object.assign(textView.style, { left: `${box.left}px`, top: `${box.top}px`,
      width: `${box.width}px`, height: `${box.height}px` });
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

  // The text screen's lines as text: a live region, which screen readers read when it changes.
  function showText(text) {
    velquint.text = text;
    textView.textContent = text;
    layout();
  }

  // Sound: an AudioWorklet at the music's own rate, fed by the demo's waits.
  let audio = null;
  let sentFrames = 0;
  let playedFrames = 0;
  let underruns = 0;
  let firstFrame = null;  // the context's frame that played the music's first sample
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
        firstFrame = message.firstFrame;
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

  // The picture follows the sound as it is heard: the sound's own clock (the context's output
  // timestamp, which counts the output's latency) says which of the music's samples the viewer
  // hears now, and so the demo's time that goes with it; the page's clock is held back (or let
  // on) by the difference, in steps, so that it runs smoothly between them.
  let musicStartMs = null;  // the demo's time when the music's first sample was handed over
  let soundLagMs = 0;
  let soundLagCheckedAt = 0;
  // performance.now() less the start and the held time: the demo's time before the sound's lag.
  const unfollowedMs = () => performance.now() - velquint.startedAt - stoppedMs();
  // The demo's time of the sound heard now; null while there is none.
  function heardDemoMs() {
    if (!audio || firstFrame === null || musicStartMs === null || velquint.held) return null;
    const context = audio.context;
    if (context.state !== 'running') return null;
    const now = performance.now();
    let heardSeconds;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0) {
      heardSeconds = stamp.contextTime + (now - stamp.performanceTime) / 1000;
    } else {
      heardSeconds = context.currentTime - (context.outputLatency || 0) - (context.baseLatency || 0);
    }
    const heardFrames = heardSeconds * context.sampleRate - firstFrame - underruns;
    return musicStartMs + (heardFrames * 1000) / context.sampleRate;
  }
  function followSound() {
    const now = performance.now();
    if (now - soundLagCheckedAt < kSoundLagCheckMs) return;
    soundLagCheckedAt = now;
    const heard = heardDemoMs();
    if (heard === null) return;
    const lag = unfollowedMs() - heard;
    if (Math.abs(lag - soundLagMs) >= kSoundLagStepMs) soundLagMs = lag;
  }
  velquint.sync = () => {
    const heard = heardDemoMs();
    return { pictureMs: velquint.demoMs(), heardMs: heard, lagMs: soundLagMs };
  };

  // Mute and volume, remembered for the next visit (where the browser keeps storage for the
  // page; a page in a frame may have none).
  const muteButton = document.getElementById('mute');
  const volumeInput = document.getElementById('volume');
  const pauseButton = document.getElementById('pause');
  const endButton = document.getElementById('end');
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
  function setMuted(muted) {
    sound.muted = muted;
    store('muted', sound.muted);
    applyVolume();
  }
  function setVolume(volume) {
    sound.volume = volume;
    if (sound.volume > 0) sound.muted = false;
    store('volume', sound.volume);
    store('muted', sound.muted);
    applyVolume();
  }
  velquint.volume = () => ({
    muted: sound.muted,
    volume: sound.volume,
    gain: prepared ? prepared.gain.gain.value : null,
  });
  applyVolume();

  // The pause and end controls, there while the demo runs.
  function updateControls() {
    const running = velquint.state === 'running' && !options.stepped;
    pauseButton.hidden = !running;
    endButton.hidden = !running;
    pauseButton.textContent = velquint.held === 'pause' ? 'go on' : 'pause';
    pauseButton.setAttribute('aria-pressed', String(velquint.held === 'pause'));
  }

  // Keys: queued here, taken by the demo when it looks; counted, for the tests.
  const keys = [];
  function giveKey(name, ctrl) {
    keys.push({ name, ctrl });
    velquint.keysGiven += 1;
  }
  let startKey = null;  // the key that started the demo is not the demo's, nor are its repeats
  const plain = (e) => !e.ctrlKey && !e.altKey && !e.metaKey;
  const pageKeys = {
    fullscreen: (e) => e.key === 'F11' || (e.key === 'Enter' && e.altKey),
    // Pause, and P for the keyboards without one (most laptops').
    pause: (e) => e.key === 'Pause' || ((e.key === 'p' || e.key === 'P') && plain(e)),
    // Tab and Shift+Tab move the focus, into the page, its controls and out, as on any page.
    focus: (e) => e.key === 'Tab' && plain(e),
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

  // The screen kept awake while the demo plays, where the browser can (the Wake Lock API).
  let wakeLock = null;
  function keepAwake(wanted) {
    if (!wanted) {
      if (wakeLock) wakeLock.then((lock) => lock && lock.release()).catch(() => {});
      wakeLock = null;
      return;
    }
    if (wakeLock || !navigator.wakeLock || document.hidden) return;
    // A frame may not be allowed it (allow="screen-wake-lock"), and then is not to ask.
    const policy = document.permissionsPolicy || document.featurePolicy;
    if (policy && !policy.allowsFeature('screen-wake-lock')) return;
    wakeLock = navigator.wakeLock.request('screen').then((lock) => {
      lock.addEventListener('release', () => { if (wakeLock && velquint.held) wakeLock = null; });
      return lock;
    }).catch(() => null);
  }

  // The page that embeds this one, told what happens (see the messages below).
  let hostOrigin = null;
  function tellHost(event) {
    if (hostOrigin !== null) window.parent.postMessage({ velquint: event }, hostOrigin);
  }

  // A gesture while the page is loading starts the demo when it can be seen: on its start
  // screen's first picture, so that no second of its opening is lost.
  let startWanted = false;
  function start() {
    if (velquint.state === 'loading' || velquint.state === 'starting') {
      startWanted = true;
      return;
    }
    velquint.startedAt = performance.now();
    setState('running');
    velquint.runs += 1;
    heldMs = 0;
    stoppedSince = null;
    soundLagMs = 0;
    musicStartMs = null;
    // Within the gesture's own handler where the sound is ready already, as browsers like best.
    if (prepared) prepared.context.resume();
    preparedAudio.then((value) => {
      audio = value;
      if (audio && !velquint.held) audio.context.resume();
      velquint.soundReadyAt = performance.now();
      startReady = true;
    });
    keepAwake(true);
    updateSeen();
    showText('');  // the prompt is gone; the credits come at the end
    tellHost('started');
  }

  // After the credits: the start screen again, and the next gesture starts a new run.
  function replay() {
    setState('start');
    startReady = false;
    keys.length = 0;
  }

  // The page held, as the Pause key held a PC, or while it is not seen (a hidden tab, a frame
  // scrolled out of view): the demo's clock stands still (page.heldMs), and so do its picture
  // and its music. The clock goes on when the sound does: a browser may take a second to
  // resume an AudioContext, which the picture would otherwise run ahead of.
  let heldMs = 0;  // the clock's stops before the current one
  let stoppedSince = null;  // performance.now() when the clock stopped, while it stands
  const stoppedMs = () => heldMs + (stoppedSince === null ? 0 : performance.now() - stoppedSince);
  function stopClock() {
    if (stoppedSince === null) stoppedSince = performance.now();
  }
  function startClock() {
    if (stoppedSince === null || velquint.held) return;
    heldMs += performance.now() - stoppedSince;
    stoppedSince = null;
  }
  function hold(reason) {
    if (velquint.held || velquint.state !== 'running' || options.stepped) return;
    velquint.held = reason;
    stopClock();
    if (audio) audio.context.suspend();
    if (reason === 'pause') document.title = kPausedTitle;
    keepAwake(false);
    updateControls();
    tellHost('paused');
  }
  function release() {
    if (!velquint.held) return;
    velquint.held = null;
    if (audio) {
      audio.context.resume().then(startClock, startClock);
    } else {
      startClock();
    }
    document.title = kTitle;
    keepAwake(true);
    updateControls();
    tellHost('started');
  }
  // Seen: the tab shown and the page (a frame) at least partly in the viewport.
  let inView = true;
  function updateSeen() {
    const seen = !document.hidden && inView;
    if (!seen) {
      hold('hidden');
    } else if (velquint.held === 'hidden') {
      release();
    }
  }
  if (window.IntersectionObserver) {
    new IntersectionObserver((entries) => {
      inView = entries[entries.length - 1].isIntersecting;
      updateSeen();
    }).observe(document.documentElement);
  }
  function togglePause() {
    if (velquint.held === 'pause') {
      release();
    } else {
      hold('pause');
    }
  }
  // What the end control and a click give the demo: a key, which ends the rain.
  function endRain() {
    if (velquint.state === 'running' && !velquint.held) giveKey(kClickKey, false);
  }

  window.addEventListener('keydown', (e) => {
    if (pageKeys.fullscreen(e)) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (pageKeys.focus(e)) return;
    // A focused control takes its own keys (Space and Enter press a button, the arrows move the
    // slider); Escape gives the keys back to the demo.
    if (controls.contains(e.target)) {
      if (e.key === 'Escape') e.target.blur();
      else if (pageKeys.scrolls(e) && e.key !== ' ' && e.target !== volumeInput) e.preventDefault();
      return;
    }
    // Nothing here scrolls the page, nor the page around a frame.
    if (pageKeys.scrolls(e)) e.preventDefault();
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
    if (velquint.state === 'running' && pageKeys.pause(e)) {
      e.preventDefault();
      if (!e.repeat) hold('pause');
      startKey = e.code;
      return;
    }
    if (['loading', 'starting', 'start'].includes(velquint.state)) {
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
    giveKey(e.key, e.ctrlKey);
  });
  window.addEventListener('keyup', (e) => {
    if (e.code === startKey) startKey = null;
  });
  // A mouse button acts where it is pressed, as a key would. A touch is its own input: a tap
  // (a click that was no swipe or pinch) starts the demo or plays it again, and while the demo
  // runs it only shows the controls, whose end control ends the rain. The focus is left to
  // move, so that a click into a frame gives it the keyboard.
  let pointerType = 'mouse';
  function gesture() {
    window.focus();
    if (['loading', 'starting', 'start'].includes(velquint.state)) {
      start();
    } else if (velquint.state === 'ended') {
      replay();
    }
  }
  document.addEventListener('pointerdown', (e) => {
    pointerType = e.pointerType || 'mouse';
    showControls();
    if (controls.contains(e.target) || textView.contains(e.target) || pointerType !== 'mouse') return;
    if (velquint.held === 'pause') {
      release();
    } else if (velquint.state === 'running') {
      window.focus();
      endRain();
    } else {
      gesture();
    }
  });
  document.addEventListener('click', (e) => {
    if (pointerType === 'mouse' || controls.contains(e.target)) return;
    if (velquint.state !== 'running') gesture();
  });
  document.addEventListener('pointermove', showControls);
  document.addEventListener('visibilitychange', () => {
    updateSeen();
    if (!document.hidden && velquint.state === 'running' && !velquint.held) keepAwake(true);
  });
  // A control clicked with the mouse gives the focus back, so that the next key is the demo's;
  // one reached with Tab keeps it.
  const clicked = (control, action) => control.addEventListener('click', (e) => {
    if (e.detail > 0) control.blur();
    action();
  });
  clicked(fullscreenButton, toggleFullscreen);
  clicked(muteButton, () => setMuted(!sound.muted));
  clicked(pauseButton, togglePause);
  clicked(endButton, endRain);
  volumeInput.addEventListener('input', () => setVolume(Number(volumeInput.value)));
  volumeInput.addEventListener('pointerup', () => volumeInput.blur());
  window.addEventListener('resize', layout);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', layout);
    window.visualViewport.addEventListener('scroll', layout);
  }
  showControls();

  // The page that embeds this one may drive it with window.postMessage: {velquint: 'play'},
  // {velquint: 'pause'}, {velquint: 'mute', muted: true|false}, {velquint: 'volume', volume:
  // 0..100}. Only the embedding window's messages are taken, from whatever origin it has; the
  // events ({velquint: 'started' | 'paused' | 'ended'}) go to that window only, and only to the
  // origin its last message came from, so that no other site learns of them.
  window.addEventListener('message', (e) => {
    if (window.parent === window || e.source !== window.parent) return;
    const message = e.data;
    if (message === null || typeof message !== 'object' || typeof message.velquint !== 'string') {
      return;
    }
    // An opaque origin (a sandboxed host) can be sent nothing but to '*', so it hears nothing.
    if (e.origin !== 'null') hostOrigin = e.origin;
    switch (message.velquint) {
      case 'play':
        if (velquint.held === 'pause') release();
        else if (velquint.state === 'ended') {
          replay();
          start();
        } else if (velquint.state !== 'running') start();
        break;
      case 'pause':
        hold('pause');
        break;
      case 'mute':
        if (typeof message.muted === 'boolean') setMuted(message.muted);
        else warn('the message "mute" needs muted: true or false');
        break;
      case 'volume':
        if (Number.isFinite(message.volume) && message.volume >= 0 && message.volume <= 100) {
          setVolume(message.volume);
        } else {
          warn('the message "volume" needs a volume from 0 to 100');
        }
        break;
      default:
        warn(`the message ${quoted(message.velquint)} is none the page takes (play, pause, mute, volume)`);
    }
  });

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
  velquint.key = (name, ctrl = false) => giveKey(name, ctrl);
  // The demo's own time: since its start, less the time the page was held and the sound's lag.
  velquint.demoMs = () => unfollowedMs() - soundLagMs;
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

  // The start screen's words for the viewer's device: a phone or a tablet is tapped.
  const touchFirst = () => window.matchMedia('(hover: none) and (pointer: coarse)').matches;

  // What the module calls (src/frontends/web).
  const page = {
    options,
    started: () => startReady,
    startedAt: () => velquint.startedAt,
    replayWanted: () => velquint.state !== 'ended',
    // How far the demo's clock is behind performance.now() since the start: the time held and
    // the sound's lag.
    heldMs: () => {
      if (velquint.state === 'running') followSound();
      return stoppedMs() + soundLagMs;
    },
    startLine: () => (touchFirst() ? 'tap to start' : 'click or press a key to start'),
    showText,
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
      if (velquint.state === 'loading') loaded();
    },
    takeKey: () => keys.shift(),
    audioRate: () => (audio ? audio.context.sampleRate : 0),
    audioQueuedFrames: () => sentFrames - playedFrames,
    audioPush(bytes) {
      if (musicStartMs === null) musicStartMs = velquint.demoMs();
      sentFrames += bytes.length / 2;  // before the transfer empties it
      audio.node.port.postMessage(bytes, [bytes.buffer]);
    },
    audioStop() {
      if (audio) audio.node.port.postMessage({ stop: true });
      musicStartMs = null;
      firstFrame = null;
    },
    reachedTimePoint(kind, value, ms, raw, wakeUp) {
      resume = wakeUp;
      velquint.frameRaw = raw;
      settle({ kind, value, ms, mode: raw[0] });
    },
    ended(code) {
      setState('ended');
      velquint.exitCode = code;
      soundLagMs = 0;
      keepAwake(false);
      layout();
      console.log(`velquint: the demo ended with exit code ${code}`);
      settle({ kind: 'exit', value: code, ms: velquint.timePoint ? velquint.timePoint.ms : 0 });
      tellHost('ended');
    },
  };

  // Loading: the module's two big files fetched here, their share shown as they come, then
  // handed to the module; the start screen once it runs.
  const loading = document.getElementById('loading');
  const loadingText = document.getElementById('loading-text');
  const loadingBar = document.getElementById('loading-bar');
  const kModuleFiles = ['velquint-core.wasm', 'velquint-core.data'];
  const received = {};
  function showLoaded(sizes) {
    const total = kModuleFiles.reduce((sum, name) => sum + (sizes[name] || 0), 0);
    const got = kModuleFiles.reduce((sum, name) => sum + (received[name] || 0), 0);
    const share = total > 0 ? Math.min(100, Math.floor((got * 100) / total)) : 0;
    loadingBar.value = share;
    loadingText.textContent = `loading ${share}% (${Math.round(got / 1024)} of ${Math.round(total / 1024)} KB)`;
  }
  async function fetchWithProgress(name, sizes) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    if (!response.body || !response.body.getReader) return response.arrayBuffer();
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      received[name] = length;
      showLoaded(sizes);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes.buffer;
  }
  function loadScript(name) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = name;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${name} did not load`));
      document.body.appendChild(script);
    });
  }
  // The start screen is shown: the page is ready to start once its sound is.
  function loaded() {
    loading.hidden = true;
    controls.classList.remove('loading');
    if (options.stepped) {
      setState('running');
      return;
    }
    setState('starting');
    preparedAudio.then(() => {
      setState('start');
      if (startWanted) start();
    });
  }
  async function load() {
    let sizes = {};
    try {
      const files = await (await fetch('files.json')).json();
      sizes = files.files;
      velquint.version = files.version;
    } catch {}
    showLoaded(sizes);
    const [wasm, data] = await Promise.all([
      fetchWithProgress('velquint-core.wasm', sizes),
      fetchWithProgress('velquint-core.data', sizes),
      loadScript('velquint-core.js'),
    ]);
    loadingText.textContent = 'starting';
    // The module object is the instance: its exports are there before main() starts.
    module = {
      page,
      wasmBinary: wasm,
      getPreloadedPackage: () => data,
      onRuntimeInitialized: () => moduleIsReady(),
    };
    window.createVelquint(module);
  }
  load().catch((error) => {
    loadingText.textContent = `the page could not load: ${error.message}`;
    console.error(`velquint: the page could not load (${error.message})`);
  });

  // Played once without the network after a first visit (sw.js).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((error) => {
      warn(`no offline copy (${error.message})`);
    });
  }
}
