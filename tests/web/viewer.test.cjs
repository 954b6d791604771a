// The page as viewers meet it beyond a desktop tab: on phones and tablets, inside another site's
// frame, played again after the credits, held with Pause, with its sound turned down, and with
// an address it cannot take.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const path = require('node:path');
const web = require('./support.cjs');

const kRainStartsMs = 16740;  // the demo's own time from its start to the first rain pass
const kControlsFadeMs = 2500;
const screenshotDir = path.join(web.root, 'build-web/.build/screenshots');
const firefox = web.browserName === 'firefox';

let server;
let browser;
before(async () => {
  server = await web.servePage();
  browser = await web.launchBrowser();
  fs.mkdirSync(screenshotDir, { recursive: true });
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
});

const { startScreen } = web;

// Where the canvas and the controls are, in the visual viewport's CSS pixels.
const geometry = (page) => page.evaluate(() => {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const view = window.visualViewport;
  return {
    view: { width: view.width, height: view.height },
    picture: box(document.getElementById('screen')),
    controls: box(document.getElementById('controls')),
  };
});

// Chromium's device emulation; Firefox takes the viewport's size and density only.
const kDevices = [
  { name: 'iPhone 13', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'iPhone 13 landscape', width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
  { name: 'Pixel 5', width: 393, height: 851, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true },
  { name: 'small phone', width: 320, height: 568, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  { name: 'iPad Air', width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  { name: 'iPad Air landscape', width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true },
  { name: 'laptop', width: 1366, height: 768, deviceScaleFactor: 1 },
  { name: 'desktop at 150%', width: 1280, height: 720, deviceScaleFactor: 1.5 },
  { name: 'a narrow window', width: 500, height: 900, deviceScaleFactor: 1 },
];

test('the picture fits the visual viewport on every device, and a tap anywhere starts it', async () => {
  for (const device of kDevices) {
    const viewport = firefox
      ? { width: device.width, height: device.height, deviceScaleFactor: device.deviceScaleFactor }
      : device;
    const { page, errors } = await web.openPage(browser, server.url, viewport);
    await startScreen(page);
    const g = await geometry(page);
    const what = `${device.name}: ${JSON.stringify(g)}`;
    assert.ok(Math.abs(g.view.width - device.width) <= 1, `the viewport is the device's: ${what}`);
    const p = g.picture;
    assert.ok(p.left >= -0.5 && p.top >= -0.5 && p.right <= g.view.width + 0.5 &&
      p.bottom <= g.view.height + 0.5, `the picture is inside the viewport: ${what}`);
    assert.ok(Math.abs(p.width * 3 - p.height * 4) <= 4, `the picture is 4:3: ${what}`);
    assert.ok(Math.abs(p.width - g.view.width) <= 1 || Math.abs(p.height - g.view.height) <= 1,
      `the picture fills the viewport one way: ${what}`);
    const c = g.controls;
    assert.ok(c.left >= 0 && c.top >= 0 && c.right <= g.view.width + 0.5 &&
      c.bottom <= g.view.height + 0.5, `the controls are in view: ${what}`);
    const overPicture = c.right > p.left && c.left < p.right && c.bottom > p.top && c.top < p.bottom;
    assert.ok(!overPicture || c.right <= p.left + p.width * 0.75,
      `the controls are never over the scroller's edge: ${what}`);
    if (!firefox) {
      assert.match(await page.evaluate(() => window.velquint.text),
        device.hasTouch ? /\ntap to start$/ : /\nclick or press a key to start$/, `the prompt's words: ${device.name}`);
    }
    // Where a thumb taps: low on the screen, near the edge, on the letterbox as often as not.
    const x = Math.round(g.view.width * 0.1);
    const y = Math.round(g.view.height * 0.9);
    if (device.hasTouch && !firefox) {
      await page.touchscreen.tap(x, y);
    } else {
      await page.mouse.click(x, y);
    }
    await web.waitInPage(page, () => window.velquint.state === 'running', 5, `${device.name}: a tap starts it`);
    if (device.name.startsWith('iPhone 13')) {
      await web.waitInPage(page, () => window.velquint.firstLitAt !== null, 10, 'the first card');
      await new Promise((r) => setTimeout(r, 1500));
      await page.screenshot({ path: path.join(screenshotDir, `${device.name.replace(/ /g, '-')}-${web.browserName}.png`) });
    }
    assert.deepEqual(errors, [], device.name);
    await page.close();
  }
});

test('on a phone the credits are there to read as text beside the picture, and not on a desktop', async () => {
  const cases = [
    { device: kDevices[0], beside: true },
    { device: kDevices[1], beside: true },
    { device: kDevices[6], beside: false },
  ];
  for (const { device, beside } of cases) {
    const viewport = firefox
      ? { width: device.width, height: device.height, deviceScaleFactor: device.deviceScaleFactor }
      : device;
    const { page, errors } = await web.openPage(browser, `${server.url}?seed=5&virtual`, viewport);
    await web.waitInPage(page, () => window.velquint && window.velquint.source.width > 0, 30, 'the page');
    // The deterministic run, a key in it from the start: the rain ends at its first pass.
    await page.evaluate(async () => {
      window.velquint.key(' ');
      while (window.velquint.state !== 'ended') await window.velquint.step();
    });
    await web.waitInPage(page, () => window.velquint.source.width === 720, 5, 'the credits');
    const text = await page.$eval('#text', (e) => {
      const r = e.getBoundingClientRect();
      return { beside: e.classList.contains('beside'), text: e.textContent,
        fontPx: parseFloat(getComputedStyle(e).fontSize), box: [r.left, r.top, r.right, r.bottom],
        view: [window.visualViewport.width, window.visualViewport.height] };
    });
    const what = `${device.name}: ${JSON.stringify(text)}`;
    assert.equal(text.beside, beside, what);
    assert.match(text.text, /^Coded By .*\nGREAT Music .*\nC'ya All At The Next Compo\.\.\.$/, what);
    if (beside) {
      assert.ok(text.fontPx >= 15, `readable letters: ${what}`);
      assert.ok(text.box[0] >= -0.5 && text.box[1] >= -0.5 && text.box[2] <= text.view[0] + 0.5 &&
        text.box[3] <= text.view[1] + 0.5 && text.box[3] - text.box[1] >= 80, `in view: ${what}`);
      await page.screenshot({ path: path.join(screenshotDir, `credits-${device.name.replace(/ /g, '-')}-${web.browserName}.png`) });
    }
    assert.deepEqual(errors, [], device.name);
    await page.close();
  }
});

test('the controls fade while the pointer is still', async () => {
  const { page } = await web.openPage(browser, server.url, { width: 640, height: 480 });
  await startScreen(page);
  await page.mouse.move(100, 100);
  await page.mouse.move(120, 110);
  assert.equal(await page.evaluate(() => document.getElementById('controls').classList.contains('faded')), false);
  await web.waitInPage(page, () => document.getElementById('controls').classList.contains('faded'),
    kControlsFadeMs / 1000 + 3, 'the fade');
  await page.close();
});

// Another site's page, on an origin of its own (another port), with the demo in a frame lower
// down, and one more frame that is not allowed fullscreen.
function hostPage(url) {
  return `<!DOCTYPE html><html><body style="margin:0;background:#224">
    <h1 style="height:150px;margin:0;color:#fff">a site</h1>
    <iframe id="demo" src="${url}?seed=5" width="640" height="480" allow="fullscreen; autoplay"
      style="border:0;display:block"></iframe>
    <iframe id="plain" src="${url}" width="320" height="240" style="border:0"></iframe>
    <div style="height:4000px"></div></body></html>`;
}

async function serveHost(html) {
  const server = http.createServer((request, response) => {
    response.writeHead(200, { 'content-type': 'text/html' });
    response.end(html);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, stop: () => server.close() };
}

test('in another site\'s frame: a click gives it the keyboard, keys never scroll the host, and it plays again', async () => {
  const host = await serveHost(hostPage(server.url));
  const { page, errors } = await web.openPage(browser, host.url, { width: 1024, height: 768 });
  const frameAt = async (id) => {
    const handle = await page.$(`#${id}`);
    return { frame: await handle.contentFrame(), box: await handle.boundingBox() };
  };
  const { frame, box } = await frameAt('demo');
  const plain = (await frameAt('plain')).frame;
  const inFrame = (condition, seconds, what) =>
    frame.waitForFunction(condition, { timeout: seconds * 1000, polling: 100 })
      .catch((e) => { throw new Error(`${what}: ${e.message}`); });
  await inFrame(() => window.velquint && window.velquint.state === 'start', 30, 'the start screen');
  await plain.waitForFunction(() => window.velquint && window.velquint.state === 'start', { timeout: 30000 });
  assert.equal(await frame.evaluate(() => {
    try {
      return window.parent.document ? 'same origin' : 'none';
    } catch {
      return 'another origin';
    }
  }), 'another origin');
  assert.equal(await frame.evaluate(() => document.getElementById('fullscreen').hidden), false,
    'allowed fullscreen: the button shows');
  assert.equal(await plain.evaluate(() => document.getElementById('fullscreen').hidden), true,
    'not allowed fullscreen: no button');

  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await inFrame(() => window.velquint.state === 'running', 5, 'the click starts it');
  assert.equal(await frame.evaluate(() => document.hasFocus()), true, 'the frame has the keyboard');
  for (const key of ['ArrowDown', 'PageDown', ' ', 'End', 'ArrowDown']) await page.keyboard.press(key);
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await page.evaluate(() => window.scrollY), 0, 'the host never scrolled');
  await inFrame(() => window.velquint.firstLitAt !== null, 10, 'the first card');
  await new Promise((r) => setTimeout(r, 1500));
  await page.screenshot({ path: path.join(screenshotDir, `iframe-${web.browserName}.png`) });
  // A key waiting when the rain starts ends it after one pass: the keys reached the demo.
  await inFrame(() => window.velquint.state === 'ended', kRainStartsMs / 1000 + 30, 'the keys ended the rain');
  assert.equal(await frame.evaluate(() => window.velquint.exitCode), 0);

  await new Promise((r) => setTimeout(r, 1000));
  await page.keyboard.press('KeyX');
  await inFrame(() => window.velquint.state === 'start', 5, 'a key on the credits: the start screen');
  await inFrame(() => window.velquint.source.width === 720, 5, 'the start screen\'s text');
  assert.equal(await page.evaluate(() => window.scrollY), 0, 'the host never scrolled');
  await page.mouse.click(box.x + 20, box.y + 20);
  await inFrame(() => window.velquint.state === 'running' && window.velquint.runs === 2, 5,
    'a click plays it again');
  await inFrame(() => window.velquint.source.width === 320, 10, 'the graphics of the second run');
  assert.deepEqual(errors.filter((e) => !e.includes('favicon')), []);
  await page.close();
  host.stop();
});

test('Pause holds the demo and its sound; the next key goes on and is not the demo\'s', async () => {
  const { page, errors } = await web.openPage(browser, `${server.url}?seed=5`);
  await startScreen(page);
  await page.keyboard.press('Enter');
  await web.waitInPage(page, () => window.velquint.state === 'running' && window.velquint.soundReadyAt, 10, 'the start');
  await new Promise((r) => setTimeout(r, 2000));
  const demoMs = () => page.evaluate(() => window.velquint.demoMs());
  await page.keyboard.press('Pause');
  await web.waitInPage(page, () => window.velquint.held === 'pause', 2, 'held');
  assert.match(await page.title(), /paused/);
  await web.waitInPage(page, () => window.velquint.sound().state === 'suspended', 3, 'the sound held');
  const held = await page.evaluate(() => window.velquint.frameRgb().join(','));
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await page.evaluate(() => window.velquint.frameRgb().join(',')), held, 'the picture stands');
  await page.keyboard.press('KeyQ');
  await web.waitInPage(page, () => window.velquint.held === null, 2, 'going on');
  assert.doesNotMatch(await page.title(), /paused/);
  await web.waitInPage(page, () => window.velquint.sound().state === 'running', 3, 'the sound goes on');

  // A hidden tab holds it too (made hidden here as a browser makes a background tab).
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  assert.equal(await page.evaluate(() => window.velquint.held), 'hidden');
  await new Promise((r) => setTimeout(r, 1000));
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  assert.equal(await page.evaluate(() => window.velquint.held), null);

  // Had Q been the demo's, the rain would have ended at its first pass.
  await web.waitInPage(page, () => window.velquint.source.width === 320 &&
    window.velquint.firstLitAt !== null, 10, 'the graphics');
  const untilRain = kRainStartsMs + 3000 - (await demoMs());
  await new Promise((r) => setTimeout(r, untilRain));
  assert.equal(await page.evaluate(() => window.velquint.state), 'running', 'the rain goes on');
  assert.equal(await page.evaluate(() => window.velquint.keysGiven), 0, 'Pause and Q reached no demo');
  assert.deepEqual(errors, []);
  await page.close();
});

test('mute and volume are remembered, and never take a key for the demo', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 960, height: 720 });
  await page.goto(server.url);
  await startScreen(page);
  assert.deepEqual(await page.evaluate(() => window.velquint.volume()),
    { muted: false, volume: 100, gain: 1 });
  await page.click('#mute');
  assert.equal(await page.evaluate(() => window.velquint.state), 'start', 'a control starts nothing');
  assert.equal(await page.evaluate(() => window.velquint.volume().gain), 0);
  // The volume slider, moved to its left quarter.
  const slider = await (await page.$('#volume')).boundingBox();
  await page.mouse.click(slider.x + slider.width * 0.25, slider.y + slider.height / 2);
  const turnedDown = await page.evaluate(() => window.velquint.volume());
  assert.ok(turnedDown.volume > 0 && turnedDown.volume < 50, JSON.stringify(turnedDown));
  assert.equal(turnedDown.muted, false, 'turning it up unmutes');
  await page.click('#mute');
  // Space is the demo's, not the button's that was clicked last.
  await page.keyboard.press(' ');
  await web.waitInPage(page, () => window.velquint.state === 'running', 5, 'Space starts the demo');
  assert.equal(await page.evaluate(() => window.velquint.volume().muted), true, 'Space did not unmute');
  await page.reload();
  await startScreen(page);
  assert.deepEqual(await page.evaluate(() => {
    const v = window.velquint.volume();
    return { muted: v.muted, volume: v.volume };
  }), { muted: true, volume: turnedDown.volume }, 'remembered');
  await context.close();
});

test('an address the page cannot take is warned about and its defaults used', async () => {
  const cases = [
    { query: '?record=-1', warning: /record="-1"/, record: 0 },
    { query: '?record=1e9', warning: /record="1e9"/, record: 0 },
    { query: '?record=2.5', warning: /record="2.5"/, record: 0 },
    { query: '?record=', warning: /record=""/, record: 0 },
    { query: `?seed=${'0'.repeat(70)}5`, warning: /the seed "0{40}\.\.\."/, seed: '' },
    { query: '?seed=%00', warning: /the seed "\\u0000"/, seed: '' },
    { query: '?seed=-3', warning: /the seed "-3"/, seed: '' },
    { query: '?seed=18446744073709551616', warning: /the seed "18446744073709551616"/, seed: '' },
    { query: '?seed=18446744073709551615&record=2', warning: null, seed: '18446744073709551615', record: 2 },
    { query: '?seed=007', warning: null, seed: '007' },
    { query: '?record=0x10', warning: /record="0x10"/, record: 0 },
    { query: '?record=%20', warning: /record=" "/, record: 0 },
    { query: '?record=+5', warning: /record=" 5"/, record: 0 },
    { query: '?virtual=0', warning: /virtual="0"/, stepped: false },
    { query: '?sead=5', warning: /the address's "sead" is none the page takes/, seed: '' },
    { query: '?seed=1&seed=2', warning: /seed more than once; the first is taken/, seed: '1' },
  ];
  for (const c of cases) {
    const { page, messages } = await web.openPage(browser, server.url + c.query);
    await startScreen(page);
    const options = await page.evaluate(() => window.velquint.options);
    const warnings = messages.filter((m) => m.startsWith('velquint:'));
    if (c.warning) {
      assert.equal(warnings.length, 1, `${c.query}: ${warnings}`);
      assert.match(warnings[0], c.warning, c.query);
    } else {
      assert.deepEqual(warnings, [], c.query);
    }
    if ('seed' in c) assert.equal(options.seed, c.seed, c.query);
    if ('record' in c) assert.equal(options.recordSeconds, c.record, c.query);
    if ('stepped' in c) assert.equal(options.stepped, c.stepped, c.query);
    await page.close();
  }
});

test('serve on a port that is taken says so and ends with 2', async () => {
  const holder = net.createServer();
  await new Promise((resolve) => holder.listen(0, '127.0.0.1', resolve));
  const { port } = holder.address();
  const child = spawn(path.join(web.root, 'scripts/web.sh'), ['serve', String(port)],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const code = await new Promise((resolve) => child.on('exit', resolve));
  holder.close();
  assert.equal(code, 2, stderr);
  assert.equal(stderr, `web: cannot serve on 127.0.0.1:${port}: it is taken\n`);
});
