// The page as an installed app and as another site's part: its files as the server sends them
// (precompressed, typed, revalidated), the manifest and its icons, the offline copy and its
// replacement by a new build, the keyboard's way into a frame and out, touch, the loading
// screen, and the messages of a host page with the frame held out of view and the picture on the
// sound's clock.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const web = require('./support.cjs');

const kRainStartsMs = 16740;  // the demo's own time from its start to the first rain pass
const kSyncToleranceMs = 40;  // how far the picture may be from the sound heard
const firefox = web.browserName === 'firefox';
const buildWeb = path.join(web.root, 'build-web');

const suite = web.suiteSetUp(before, after);
const { startScreen } = web;

// One request as a browser makes it, the body as sent (not decoded).
function rawGet(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

test('the server sends each file precompressed where the browser takes it, typed, and revalidated', async () => {
  const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (b) => b };
  const cases = [
    { file: 'velquint-core.wasm', accept: 'gzip, deflate, br', encoding: 'br', type: 'application/wasm' },
    { file: 'velquint-core.wasm', accept: 'gzip', encoding: 'gzip', type: 'application/wasm' },
    { file: 'velquint-core.wasm', accept: 'br;q=0, gzip;q=0.5', encoding: 'gzip', type: 'application/wasm' },
    { file: 'velquint-core.wasm', accept: '', encoding: 'none', type: 'application/wasm' },
    { file: '', accept: 'br', encoding: 'br', type: 'text/html', same: 'index.html' },
    { file: 'velquint.js', accept: 'gzip', encoding: 'gzip', type: 'text/javascript' },
    { file: 'manifest.webmanifest', accept: 'br', encoding: 'br', type: 'application/manifest+json' },
    { file: 'velquint-core.data', accept: 'identity', encoding: 'none', type: 'application/octet-stream' },
    { file: 'icons/velquint-256.png', accept: 'gzip, br', encoding: 'none', type: 'image/png' },
  ];
  for (const c of cases) {
    const what = `${c.file || '/'} with Accept-Encoding "${c.accept}"`;
    const response = await rawGet(suite.server.url + c.file, { 'Accept-Encoding': c.accept });
    assert.equal(response.status, 200, what);
    assert.equal(response.headers['content-type'], c.type, what);
    assert.equal(response.headers['content-encoding'], c.encoding === 'none' ? undefined : c.encoding, what);
    assert.equal(response.headers['cache-control'], 'no-cache', what);
    if (c.type !== 'image/png') assert.equal(response.headers.vary, 'Accept-Encoding', what);
    const original = fs.readFileSync(path.join(buildWeb, c.same || c.file));
    assert.ok(decode[c.encoding](response.body).equals(original), `${what}: the file's own bytes`);
    const again = await rawGet(suite.server.url + c.file,
      { 'Accept-Encoding': c.accept, 'If-None-Match': response.headers.etag });
    assert.equal(again.status, 304, `${what}: unchanged, not sent again`);
  }
  // The same bytes from every build: no name and no time in a gzip header.
  const gz = fs.readFileSync(path.join(buildWeb, 'velquint-core.wasm.gz'));
  assert.equal(gz[3] & 0x08, 0, 'no file name');
  assert.equal(gz.readUInt32LE(4), 0, 'no time');
});

test('a tap while loading starts the demo when it can be seen, and the loading screen says how far it is', async () => {
  // A new visitor's, the suite's first page: no offline copy yet to load from.
  const { page, errors } = await web.openPage(suite.browser, 'about:blank', { width: 800, height: 600 });
  await page.setRequestInterception(true);
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  page.on('request', async (request) => {
    if (request.url().endsWith('velquint-core.data')) await held;
    // A request the browser makes late (the manifest's icons) may find the page closed.
    request.continue().catch(() => {});
  });
  await page.goto(`${suite.server.url}?seed=5`);
  await web.waitInPage(page, () => /^loading \d+% \(\d+ of \d+ KB\)$/.test(
    document.getElementById('loading-text').textContent) &&
    document.getElementById('loading-bar').value > 0, 10, 'the loading screen');
  assert.equal(await page.evaluate(() => window.velquint.state), 'loading');
  await page.mouse.click(300, 300);
  await page.keyboard.press('KeyX');
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await page.evaluate(() => window.velquint.startedAt), null, 'no clock before the picture');
  release();
  await web.waitInPage(page, () => window.velquint.state === 'running', 15, 'the start once loaded');
  const times = await page.evaluate(() => ({
    startScreen: window.velquint.firstPictureAt['720x400'], started: window.velquint.startedAt,
    loadingHidden: document.getElementById('loading').hidden,
  }));
  assert.ok(times.started >= times.startScreen, JSON.stringify(times));
  assert.equal(times.loadingHidden, true);
  await page.setRequestInterception(false);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the manifest names the page and its icons, and Chromium finds it installable', async () => {
  const { page, errors } = await web.openPage(suite.browser, suite.server.url);
  await startScreen(page);
  const head = await page.evaluate(() => ({
    manifest: document.querySelector('link[rel=manifest]').href,
    apple: document.querySelector('meta[name=apple-mobile-web-app-capable]').content,
    touchIcon: document.querySelector('link[rel=apple-touch-icon]').href,
    viewport: document.querySelector('meta[name=viewport]').content,
  }));
  assert.equal(head.apple, 'yes');
  assert.match(head.viewport, /viewport-fit=cover/, 'the page reaches into a notch, and lays out around it');
  const manifest = await (await fetch(head.manifest)).json();
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.orientation, 'landscape');
  for (const icon of [...manifest.icons, { src: head.touchIcon, sizes: '256x256' }]) {
    const png = Buffer.from(await (await fetch(new URL(icon.src, head.manifest))).arrayBuffer());
    const [width, height] = icon.sizes.split('x').map(Number);
    assert.equal(png.toString('latin1', 1, 4), 'PNG', icon.src);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [width, height], icon.src);
  }
  if (!firefox) {
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

// The page's files in a folder of their own, served by the page's server, so that a test can
// take the network away or put a new build in its place.
async function servedCopy() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'velquint-web-copy-'));
  fs.cpSync(buildWeb, folder, { recursive: true, filter: (f) => !f.includes(`${path.sep}.build`) });
  const port = await web.freePort();
  const child = spawn('python3', [path.join(web.root, 'scripts/web_serve.py'), String(port), folder],
    { stdio: 'ignore' });
  child.unref();
  process.on('exit', () => child.kill());  // gone with the suite, whatever happens to its test
  const url = `http://127.0.0.1:${port}/`;
  for (let tries = 0; tries < 100; ++tries) {
    try {
      if ((await fetch(url)).ok) break;
    } catch {}
    await new Promise((r) => setTimeout(r, 50));
  }
  return { folder, url, stop: () => child.kill() };
}

test('after one visit the page plays without the network, and a new build replaces the old', async () => {
  const copy = await servedCopy();
  const context = await suite.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 600 });
  const cacheNames = () => page.evaluate(() => caches.keys());
  const controlled = () => web.waitInPage(page, () => navigator.serviceWorker.controller !== null,
    20, 'the service worker in charge');
  await page.goto(copy.url);
  await startScreen(page);
  const version = await page.evaluate(() => window.velquint.version);
  await controlled();
  assert.deepEqual(await cacheNames(), [`velquint-${version}`]);

  // A new build: another version, its worker fetched on the next visit.
  const files = JSON.parse(fs.readFileSync(path.join(copy.folder, 'files.json'), 'utf8'));
  const newVersion = `${version.slice(0, -4)}beef`;
  for (const name of ['sw.js', 'files.json']) {
    const file = path.join(copy.folder, name);
    fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replaceAll(files.version, newVersion));
    for (const suffix of ['.gz', '.br']) fs.rmSync(file + suffix, { force: true });
  }
  await page.reload();
  await startScreen(page);
  await web.waitInPage(page, async (v) => (await caches.keys()).join() === `velquint-${v}`, 20,
    'the new version\'s cache alone', newVersion);

  copy.stop();
  for (const query of ['', '?seed=5']) {
    await page.goto(copy.url + query);
    await startScreen(page);
    await page.keyboard.press('Enter');
    await web.waitInPage(page, () => window.velquint.firstLitAt !== null, 15, `offline${query}: the first card`);
  }
  assert.deepEqual(await cacheNames(), [`velquint-${newVersion}`]);
  await context.close();
  fs.rmSync(copy.folder, { recursive: true, force: true });
});

// A host page on another origin: a button before the frame and one after, and a script that
// records the frame's messages.
async function serveHost(frameUrl, { tall = false } = {}) {
  const html = `<!DOCTYPE html><html lang="en"><body style="margin:0;background:#224">
    <button id="before">before</button>
    <iframe id="demo" src="${frameUrl}" width="640" height="480" allow="fullscreen; autoplay; screen-wake-lock"
      title="VELDAR QUINT" style="border:0;display:block"></iframe>
    <iframe id="other" src="${frameUrl}" width="320" height="240" title="another" style="border:0"></iframe>
    <button id="after">after</button>
    <div style="height:${tall ? 4000 : 10}px"></div>
    <script>
      window.events = [];
      window.addEventListener('message', (e) => {
        if (e.source === document.getElementById('demo').contentWindow) window.events.push(e.data);
      });
      window.tell = (message) => document.getElementById('demo').contentWindow.postMessage(message, '*');
    </script></body></html>`;
  const host = http.createServer((request, response) => {
    response.writeHead(200, { 'content-type': 'text/html' });
    response.end(html);
  });
  await new Promise((resolve) => host.listen(0, '127.0.0.1', resolve));
  host.unref();  // a failed test leaves nothing running
  return { url: `http://127.0.0.1:${host.address().port}/`, stop: () => host.close() };
}

async function frameOf(page, id) {
  const handle = await page.$(`#${id}`);
  const frame = await handle.contentFrame();
  await frame.waitForFunction(() => window.velquint && window.velquint.state === 'start',
    { timeout: 30000, polling: 100 });
  return frame;
}

const inFrame = (frame, condition, seconds, what, ...args) =>
  frame.waitForFunction(condition, { timeout: seconds * 1000, polling: 50 }, ...args)
    .catch((e) => { throw new Error(`${what}: ${e.message}`); });

test('Tab and Shift+Tab move the focus into the frame, through its controls and out; they start nothing', async () => {
  const host = await serveHost(suite.server.url);
  const { page } = await web.openPage(suite.browser, host.url, { width: 1024, height: 900 });
  const frame = await frameOf(page, 'demo');
  await frameOf(page, 'other');
  await page.focus('#before');
  // Where the focus is: the host's element, or the frame's.
  const focused = async () => {
    const hostFocus = await page.evaluate(() => document.activeElement.id);
    if (hostFocus !== 'demo') return `host:${hostFocus}`;
    return `frame:${await frame.evaluate(() => document.activeElement.id)}`;
  };
  const path = ['frame:screen', 'frame:mute', 'frame:volume', 'frame:fullscreen'];
  const seen = [];
  for (let i = 0; i < path.length; ++i) {
    await page.keyboard.press('Tab');
    seen.push(await focused());
  }
  assert.deepEqual(seen, path, 'forward into the frame');
  const ring = await frame.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
  assert.notEqual(ring, 'none', 'a focused control shows a ring');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'host:other', 'and out of it');
  await page.keyboard.down('Shift');
  const back = [];
  for (let i = 0; i < path.length; ++i) {
    await page.keyboard.press('Tab');
    back.push(await focused());
  }
  await page.keyboard.press('Tab');
  back.push(await focused());
  await page.keyboard.up('Shift');
  assert.deepEqual(back, [...path].reverse().concat(['host:before']), 'back through it and out');
  assert.equal(await frame.evaluate(() => window.velquint.state), 'start', 'Tab is no key for the demo');

  // A control reached with the keyboard takes its own keys: Space presses it, the demo waits.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'frame:mute');
  const muted = await frame.evaluate(() => window.velquint.volume().muted);
  await page.keyboard.press(' ');
  assert.equal(await frame.evaluate(() => window.velquint.volume().muted), !muted, 'Space pressed the button');
  assert.equal(await frame.evaluate(() => window.velquint.state), 'start');
  await page.keyboard.press('Escape');
  assert.equal(await focused(), 'frame:', 'Escape gives the keys back to the demo');
  await page.keyboard.press('KeyX');
  await inFrame(frame, () => window.velquint.state === 'running', 5, 'a key starts it');
  await page.close();
  host.stop();
});

test('a touch is its own input: a tap starts, shows the controls and is no key; the end control gives the key that ends the rain', async () => {
  const device = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };
  const { page, errors } = await web.openPage(suite.browser, `${suite.server.url}?seed=5`,
    firefox ? { width: device.width, height: device.height } : device);
  await startScreen(page);
  if (!firefox) {
    assert.match(await page.evaluate(() => window.velquint.text), /tap to start$/,
      'the prompt speaks of taps');
  }
  const tap = async (x, y) => {
    if (firefox) {
      await page.evaluate((px, py) => {
        const at = { clientX: px, clientY: py, bubbles: true, pointerType: 'touch', isPrimary: true };
        const target = document.elementFromPoint(px, py);
        target.dispatchEvent(new PointerEvent('pointerdown', at));
        target.dispatchEvent(new PointerEvent('pointerup', at));
        target.dispatchEvent(new PointerEvent('click', at));
      }, x, y);
    } else {
      await page.touchscreen.tap(x, y);
    }
  };
  await tap(400, 200);
  await web.waitInPage(page, () => window.velquint.state === 'running', 5, 'a tap starts it');
  assert.equal(await page.evaluate(() => document.getElementById('end').hidden), false, 'an end control');
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).touchAction),
    'none', 'while it plays a touch is the page\'s own');
  await web.waitInPage(page, () => document.getElementById('controls').classList.contains('faded'), 6,
    'the controls fade');
  await tap(400, 200);
  assert.equal(await page.evaluate(() => document.getElementById('controls').classList.contains('faded')),
    false, 'a tap shows them');
  assert.equal(await page.evaluate(() => window.velquint.keysGiven), 0, 'the taps were no key for the demo');
  const end = await (await page.$('#end')).boundingBox();
  await tap(end.x + end.width / 2, end.y + end.height / 2);
  assert.equal(await page.evaluate(() => window.velquint.keysGiven), 1, 'the end control gives the key');
  assert.equal(await page.evaluate(() => window.velquint.state), 'running', 'and no tap started anything else');
  assert.deepEqual(errors, []);
  await page.close();
});

test('before the start a vertical swipe over the frame scrolls the host page, and starts nothing', async () => {
  const host = await serveHost(suite.server.url, { tall: true });
  const device = { width: 412, height: 800, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
  const { page } = await web.openPage(suite.browser, host.url,
    firefox ? { width: device.width, height: device.height, hasTouch: true } : device);
  const frame = await frameOf(page, 'demo');
  const touchAction = () => frame.evaluate(() => getComputedStyle(document.getElementById('screen')).touchAction);
  assert.equal(await touchAction(), 'pan-y pinch-zoom', 'the browser pans where the frame is swiped');
  if (firefox) {
    // Headless Firefox synthesizes no touch: what it would do is the style's.
    await page.close();
    host.stop();
    return;
  }
  const box = await (await page.$('#demo')).boundingBox();
  const x = box.x + 200;
  await page.touchscreen.touchStart(x, box.y + 400);
  for (let y = box.y + 380; y >= box.y + 100; y -= 20) await page.touchscreen.touchMove(x, y);
  await page.touchscreen.touchEnd();
  await web.waitInPage(page, () => window.scrollY > 100, 5, 'the host scrolled');
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await frame.evaluate(() => window.velquint.state), 'start');
  await page.close();
  host.stop();
});

test('a host page drives the frame by messages and hears of it; out of view the frame holds; the picture keeps to the sound', async () => {
  const host = await serveHost(`${suite.server.url}?seed=5`, { tall: true });
  const { page, errors } = await web.openPage(suite.browser, host.url, { width: 1024, height: 768 });
  const frame = await frameOf(page, 'demo');
  const other = await frameOf(page, 'other');
  await frame.evaluate(() => {
    // The screen's wake lock, as the page asks for it and lets it go.
    window.wakeLocks = [];
    const locks = window.wakeLocks;
    Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
      request: async () => {
        const lock = new EventTarget();
        lock.release = async () => { locks.push('released'); };
        locks.push('requested');
        return lock;
      },
    } });
  });
  const events = () => page.evaluate(() => window.events.map((e) => e.velquint));
  const tell = (message) => page.evaluate((m) => window.tell(m), message);

  // Another window's messages are not the host's, and are not taken.
  await other.evaluate(() => window.parent.frames[0].postMessage({ velquint: 'play' }, '*'));
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await frame.evaluate(() => window.velquint.state), 'start', 'not from a sibling frame');

  await tell({ velquint: 'volume', volume: 30 });
  await tell({ velquint: 'mute', muted: true });
  await inFrame(frame, () => window.velquint.volume().muted, 2, 'muted');
  assert.equal(await frame.evaluate(() => window.velquint.volume().volume), 30);
  await tell({ velquint: 'mute', muted: false });
  await tell({ velquint: 'play' });
  await inFrame(frame, () => window.velquint.state === 'running', 5, 'play starts it');
  await web.waitInPage(page, () => window.events.length === 1, 2, 'the started event');
  await tell({ velquint: 'pause' });
  await inFrame(frame, () => window.velquint.held === 'pause', 2, 'pause holds it');
  await tell({ velquint: 'play' });
  await inFrame(frame, () => window.velquint.held === null, 2, 'play goes on');
  assert.deepEqual(await events(), ['started', 'paused', 'started']);

  // The picture on the sound's clock: the demo's time of the sound heard now, from the context's
  // output timestamps, against the time the picture is at.
  const syncOffsets = async (what) => {
    // A busy two-core machine may take many seconds before the context plays its first output.
    await inFrame(frame, () => window.velquint.sync().heardMs !== null, 30, `${what}: sound heard`);
    await new Promise((r) => setTimeout(r, 500));
    const offsets = [];
    let lagMs;
    for (let i = 0; i < 10; ++i) {
      const s = await frame.evaluate(() => window.velquint.sync());
      offsets.push(Math.round(s.pictureMs - s.heardMs));
      lagMs = s.lagMs;
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.ok(offsets.every((ms) => Math.abs(ms) <= kSyncToleranceMs), `${what}: ${offsets} ms`);
    return lagMs;
  };
  const lagMs = await syncOffsets('playing');

  // Scrolled out of view: held as a hidden tab is, and going on when it is back.
  await page.evaluate(() => window.scrollTo(0, 2000));
  await inFrame(frame, () => window.velquint.held === 'hidden', 5, 'held out of view');
  await inFrame(frame, () => window.velquint.sound().state === 'suspended', 5, 'its sound held');
  await page.evaluate(() => window.scrollTo(0, 0));
  await inFrame(frame, () => window.velquint.held === null, 5, 'going on in view');

  // A hidden tab (made hidden as a browser makes a background tab), then the sync again.
  const setHidden = (hidden) => frame.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  assert.equal(await frame.evaluate(() => window.velquint.held), 'hidden');
  await new Promise((r) => setTimeout(r, 1000));
  await setHidden(false);
  // The clock stood until the sound went on again: the picture neither ran ahead of it while the
  // browser resumed the sound nor had to wait for it after.
  const lagAfterMs = await syncOffsets('after a hidden tab');
  assert.ok(Math.abs(lagAfterMs - lagMs) <= kSyncToleranceMs,
    `the sound's lag ${Math.round(lagMs)} ms, after a hidden tab ${Math.round(lagAfterMs)} ms`);

  await frame.evaluate(() => window.velquint.key(' '));
  await inFrame(frame, () => window.velquint.state === 'ended', kRainStartsMs / 1000 + 30, 'the end');
  await web.waitInPage(page, () => window.events.at(-1).velquint === 'ended', 2, 'the ended event');
  const locks = await frame.evaluate(() => window.wakeLocks);
  assert.equal(locks[0], 'requested', 'the screen kept awake while it plays');
  assert.equal(locks.at(-1), 'released', 'and let go at the end');
  assert.deepEqual(errors.filter((e) => !e.includes('favicon')), []);
  await page.close();
  host.stop();
});
