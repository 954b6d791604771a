// The page as a user meets it, on the real clock with sound: the start screen, the start key
// that is no key for the demo, the sound as the worklet played it, a click that ends the rain,
// and the credits that stay.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./support.cjs');

const kSoundSeconds = 10;
const kRateHz = 45454;
const kRainStartsMs = 16740;  // the demo's own time from its start to the first rain pass
const screenshotDir = path.join(web.root, 'build-web/.build/screenshots');

let server;
let browser;
let session;
before(async () => {
  server = await web.servePage();
  browser = await web.launchBrowser();
  session = await web.openPage(browser, `${server.url}?seed=5&record=${kSoundSeconds}`);
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
});

const demoMs = () => session.page.evaluate(() => performance.now() - window.velquint.startedAt);
const pictureSize = () =>
  session.page.evaluate(() => `${window.velquint.source.width}x${window.velquint.source.height}`);
// A hash of the picture's rows [top, bottom), as the canvas holds them.
const rowsHash = (top, bottom) => session.page.evaluate(async (t, b) => {
  const rgb = window.velquint.frameRgb();
  const row = window.velquint.source.width * 3;
  const digest = await crypto.subtle.digest('SHA-256', rgb.subarray(t * row, b * row));
  return Array.from(new Uint8Array(digest)).map((x) => x.toString(16).padStart(2, '0')).join('');
}, top, bottom);

test('the start screen waits for a gesture and starts nothing by itself', async () => {
  const { page, messages } = session;
  await web.waitInPage(page, () => window.velquint.state === 'start', 30, 'the start screen');
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await page.evaluate(() => window.velquint.state), 'start');
  assert.equal(await pictureSize(), '720x400', 'the start screen is a text screen');
  assert.deepEqual(messages, [], 'the demo printed nothing yet');
  assert.equal((await page.evaluate(() => window.velquint.sound())).state, 'suspended',
    'no sound before the gesture');
  const blank = await page.evaluate(() => window.velquint.frameRgb().every((c) => c === 0));
  assert.equal(blank, false, 'the start screen shows its lines');
  assert.equal(await page.$eval('#text', (e) => e.textContent),
    'C:\\DEMOS\\VELQUINT>velquint\n\nclick or press a key to start', 'and says them as text');
  assert.deepEqual(await web.accessibilityViolations(page), [], 'axe-core on the start screen');
});

test('a key starts the demo and is not a key for the demo', async () => {
  const { page, messages } = session;
  await page.keyboard.down('KeyX');
  await page.keyboard.down('KeyX');  // held: a repeat of the same key
  await page.keyboard.up('KeyX');
  await web.waitInPage(page, () => window.velquint.state === 'running', 5, 'the start');
  await web.waitInPage(page, (ms) => performance.now() - window.velquint.startedAt > ms + 2500,
    30, 'the rain', kRainStartsMs);
  assert.equal(await page.evaluate(() => window.velquint.state), 'running', 'the rain goes on');
  assert.equal(await page.evaluate(() => window.velquint.keysGiven), 0, 'no key reached the demo');
  assert.equal(await pictureSize(), '320x200');
  assert.match(messages[0], /^ ?'Rain Over Velquint' loaded/, 'the report line comes first');
  fs.mkdirSync(screenshotDir, { recursive: true });
  await page.screenshot({ path: path.join(screenshotDir, `rain-${web.browserName}.png`) });
  assert.deepEqual(await web.accessibilityViolations(page), [], 'axe-core on the playing page');
});

test('Alt+Enter and F11 toggle fullscreen and are no keys for the demo', async () => {
  const { page } = session;
  const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await web.waitInPage(page, () => document.fullscreenElement !== null, 5, 'fullscreen');
  await page.keyboard.press('F11');
  await web.waitInPage(page, () => document.fullscreenElement === null, 5, 'fullscreen left');
  assert.equal(await fullscreen(), false);
  await new Promise((r) => setTimeout(r, 2500));  // a key would have ended the rain by now
  assert.equal(await page.evaluate(() => window.velquint.state), 'running');
  assert.equal(await page.evaluate(() => window.velquint.keysGiven), 0, 'no key reached the demo');
  assert.equal(await pictureSize(), '320x200', 'still the rain');
});

test('the worklet played the capture\'s music.wav, sample for sample, from the start', async () => {
  const { page } = session;
  const recording = web.runCapture(['--wav', '--frames', 'none', '--stop-at',
    String((kSoundSeconds + 1) * 1000)]);
  const expected = web.wavData(path.join(recording, 'music.wav')).subarray(0, kSoundSeconds * kRateHz * 2);
  fs.rmSync(recording, { recursive: true, force: true });
  const played = Buffer.from(await page.evaluate(async () => {
    const bytes = await window.velquint.recordedSound();
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode(...bytes.subarray(i, i + 8192));
    }
    return btoa(text);
  }), 'base64');
  assert.equal(played.length, expected.length, 'the first seconds were all recorded');
  const first = played.findIndex((b, i) => b !== expected[i]);
  assert.equal(first, -1, `the first difference at frame ${first >> 1} of ${played.length >> 1}`);
  const sound = await page.evaluate(() => window.velquint.sound());
  assert.equal(sound.rate, kRateHz);
  assert.equal(sound.state, 'running');
  assert.equal(sound.underruns, 0, 'no gap in the sound');
});

test('a click is a key in the rain: the demo ends with the credits, and they stay', async () => {
  const { page, messages, errors } = session;
  const credits = execFileSync(path.join(process.env.VELQUINT_BUILD_DIR, 'velquint-capture'),
    ['--out', fs.mkdtempSync('/tmp/velquint-web-credits-'), '--frames', 'none',
      '--key-after-passes', '1'], { cwd: process.env.VELQUINT_BUILD_DIR, encoding: 'utf8' })
    .trim().split('\n').slice(-3);
  await page.mouse.click(480, 360);
  await web.waitInPage(page, () => window.velquint.state === 'ended', 15, 'the end after a click');
  assert.equal(await page.evaluate(() => window.velquint.exitCode), 0);
  assert.equal(await pictureSize(), '720x400', 'text mode again');
  const printed = messages.filter((m) => !m.startsWith('velquint:'));
  assert.deepEqual(printed.slice(-3), credits, 'the credit lines, last, in the console');
  const creditRows = await rowsHash(0, 3 * 16);
  await new Promise((r) => setTimeout(r, 3000));
  assert.equal(await pictureSize(), '720x400');
  assert.equal(await rowsHash(0, 3 * 16), creditRows, 'the credits are still shown');
  assert.equal(await page.evaluate(() => window.velquint.frameRgb().subarray(0, 720 * 48 * 3)
    .some((c) => c !== 0)), true, 'and they are not blank');
  const live = await page.$eval('#text', (e) => ({ live: e.getAttribute('aria-live'), text: e.textContent }));
  assert.deepEqual(live, { live: 'polite', text: credits.join('\n') }, 'the credits as text, read out');
  assert.deepEqual(await web.accessibilityViolations(page), [], 'axe-core on the credits');
  assert.deepEqual(errors, []);
});
