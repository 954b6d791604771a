// velquint's page: the canvas, the keys, the sound and the start screen around the demo's
// WebAssembly module, and `window.velquint`, what the page's tests use.
//
// The address may hold `seed=N` (the random generator's seed instead of the time of day) and
// `virtual`: the deterministic mode, on a virtual clock without sound, in which the demo stops at
// the start of every wait until `velquint.step()` lets it go on to the next.
'use strict';

function startVelquint(createVelquint) {
  const kMusicRateHz = 45454;
  const kClickKey = ' ';  // what a click or a tap gives the demo

  const params = new URLSearchParams(window.location.search);
  const options = {
    stepped: params.has('virtual'),
    seed: params.get('seed') || '',
    recordSeconds: Number(params.get('record') || 0),  // the sound's first seconds, for tests
  };

  const screen = document.getElementById('screen');
  const screenContext = screen.getContext('2d');
  const source = document.createElement('canvas');  // the picture at its own size
  const sourceContext = source.getContext('2d');
  let module = null;
  let picture = null;  // the ImageData the module's pictures are copied into
  let layoutOut = 0;

  // What the tests read.
  const velquint = {
    state: 'loading',  // loading, start, running, ended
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
  function layout() {
    if (!module || !module._velquint_layout || source.width === 0) return;
    if (!layoutOut) layoutOut = module._malloc(6 * 4);
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(window.innerWidth * ratio);
    const height = Math.round(window.innerHeight * ratio);
    module._velquint_layout(width, height, source.width, source.height, layoutOut);
    const v = module.HEAP32.subarray(layoutOut >> 2, (layoutOut >> 2) + 6);
    const prescaledWidth = source.width * v[4];
    const prescaledHeight = source.height * v[5];
    if (screen.width !== prescaledWidth || screen.height !== prescaledHeight) {
      screen.width = prescaledWidth;
      screen.height = prescaledHeight;
    }
    screen.style.left = `${v[0] / ratio}px`;
    screen.style.top = `${v[1] / ratio}px`;
    screen.style.width = `${v[2] / ratio}px`;
    screen.style.height = `${v[3] / ratio}px`;
    drawScreen();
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
      const context = new AudioContext({ sampleRate: kMusicRateHz, latencyHint: 'interactive' });
      await context.audioWorklet.addModule('audio-worklet.js');
      const node = new AudioWorkletNode(context, 'velquint-output', {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [2],
        processorOptions: { recordFrames: Math.round(options.recordSeconds * kMusicRateHz) },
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
      node.connect(context.destination);
      return { context, node, recordingWanted: null };
    } catch (error) {
      console.warn(`velquint: no sound in this browser (${error.message})`);
      return null;
    }
  }
  let prepared = null;
  const preparedAudio = options.stepped ? Promise.resolve(null) : prepareAudio();
  preparedAudio.then((value) => { prepared = value; });

  // Keys: queued here, taken by the demo when it looks.
  const keys = [];
  let startKey = null;  // the key that started the demo is not the demo's, nor are its repeats
  const pageKeys = {
    fullscreen: (e) => e.key === 'F11' || (e.key === 'Enter' && e.altKey),
  };

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  function start() {
    velquint.startedAt = performance.now();
    velquint.state = 'running';
    // Within the gesture's own handler where the sound is ready already, as browsers like best.
    if (prepared) prepared.context.resume();
    preparedAudio.then((value) => {
      audio = value;
      if (audio) audio.context.resume();
      velquint.soundReadyAt = performance.now();
      startReady = true;
    });
  }

  window.addEventListener('keydown', (e) => {
    if (pageKeys.fullscreen(e)) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (velquint.state === 'start') {
      e.preventDefault();
      startKey = e.code;
      start();
      return;
    }
    if (e.repeat && e.code === startKey) return;
    if (velquint.state !== 'running') return;
    if (e.key === 'Shift' || e.key === 'Control' || e.key === 'Alt' || e.key === 'Meta') return;
    e.preventDefault();
    keys.push({ name: e.key, ctrl: e.ctrlKey });
  });
  window.addEventListener('keyup', (e) => {
    if (e.code === startKey) startKey = null;
  });
  screen.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (velquint.state === 'start') {
      start();
    } else if (velquint.state === 'running') {
      keys.push({ name: kClickKey, ctrl: false });
    }
  });
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  window.addEventListener('resize', layout);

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
  module = { page };
  createVelquint(module);
}
