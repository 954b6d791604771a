// The deterministic mode: stepped from wait to wait, the page shows exactly the frames that
// velquint-capture records for the same seed.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./support.cjs');

const kSeed = 5;
const kKeyAfterPasses = 3000;  // well into the rain: many bolts and scroller steps, then the ending

let server;
let browser;
before(async () => {
  server = await web.servePage();
  browser = await web.launchBrowser();
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
});

test('the page loads without a console error, in both modes', async () => {
  for (const query of ['', `?seed=${kSeed}&virtual`]) {
    const { page, errors } = await web.openPage(browser, server.url + query);
    await web.waitInPage(page, () => window.velquint && window.velquint.source.width > 0, 30,
      `a first picture for '${query}'`);
    await new Promise((r) => setTimeout(r, 500));
    assert.deepEqual(errors, [], `console errors for '${query}'`);
    await page.close();
  }
});

test('the module is served as application/wasm', async () => {
  const response = await fetch(`${server.url}velquint-core.wasm`);
  assert.equal(response.headers.get('content-type'), 'application/wasm');
});

test('stepped frames at the start of every wait are the capture\'s raw frames', async () => {
  const recording = web.runCapture(['--seed', String(kSeed), '--frames', 'raw', '--frames-on',
    'wait', '--key-after-passes', String(kKeyAfterPasses)]);
  const list = fs.readFileSync(path.join(recording, 'frames.txt'), 'utf8').trim().split('\n')
    .map((line) => line.split(' '));
  const expected = list.map(([index, ms, mode]) => {
    const raw = fs.readFileSync(path.join(recording, 'frames', `${index.padStart(6, '0')}.raw`));
    return { ms, mode, raw: web.sha256(raw), rgb: mode === '13' ? web.sha256(web.rawFrameRgb(raw)) : null };
  });
  fs.rmSync(recording, { recursive: true, force: true });

  const { page, errors } = await web.openPage(browser, `${server.url}?seed=${kSeed}&virtual`);
  await web.waitInPage(page, () => window.velquint && window.velquint.timePoint !== null, 30,
    'the first time point');
  // Steps on to the pass `untilPass` (or to the end), reading every frame on the way; never
  // more frames than the capture has, so a run that does not end stops too.
  const stepThrough = (untilPass, most) => page.evaluate(async (until, limit) => {
    const hex = async (bytes) => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)))
      .map((b) => b.toString(16).padStart(2, '0')).join('');
    const frames = [];
    let point = window.velquint.timePoint;
    for (;;) {
      const graphics = point.mode === 0x13;
      frames.push({
        ms: point.ms.toFixed(3),
        mode: graphics ? '13' : '03',
        raw: await hex(window.velquint.frameRaw),
        rgb: graphics ? await hex(window.velquint.frameRgb()) : null,
        size: `${window.velquint.source.width}x${window.velquint.source.height}`,
      });
      if ((point.kind === 'pass' && point.value === until) || frames.length > limit) return frames;
      point = await window.velquint.step();
      if (point.kind === 'exit') return frames;
    }
  }, untilPass, most);
  const frames = await stepThrough(kKeyAfterPasses, expected.length);
  // The key as a user presses it: an extended key, whose leading 0 the demo takes.
  await page.keyboard.press('ArrowUp');
  await page.evaluate(() => window.velquint.step());
  frames.push(...await stepThrough(-1, expected.length - frames.length));
  const got = { frames, exitCode: await page.evaluate(() => window.velquint.exitCode) };
  assert.equal(got.exitCode, 0);
  assert.equal(got.frames.length, expected.length, 'as many time points as the capture has frames');
  for (let i = 0; i < expected.length; ++i) {
    const frame = got.frames[i];
    const want = expected[i];
    assert.equal(frame.ms, want.ms, `time of frame ${i}`);
    assert.equal(frame.mode, want.mode, `mode of frame ${i} at ${want.ms} ms`);
    assert.equal(frame.raw, want.raw, `Screen, text and DAC of frame ${i} at ${want.ms} ms`);
    assert.equal(frame.size, want.mode === '13' ? '320x200' : '720x400', `canvas of frame ${i}`);
    if (want.rgb) assert.equal(frame.rgb, want.rgb, `canvas RGB of frame ${i} at ${want.ms} ms`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});
