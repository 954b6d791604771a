// What the page's tests share: the page served by scripts/web.sh, a headless browser from
// Debian (Chromium, or Firefox ESR with VELQUINT_BROWSER=firefox) driven by puppeteer-core, and
// velquint-capture's recordings of the same run.
'use strict';

const { spawn, spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const buildDir = process.env.VELQUINT_BUILD_DIR || path.join(root, 'build-web/.build/native');
const capture = path.join(buildDir, 'velquint-capture');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// scripts/web.sh serve on a free port; resolves once the page answers.
async function servePage() {
  const port = await freePort();
  const child = spawn(path.join(root, 'scripts/web.sh'), ['serve', String(port)], {
    stdio: ['ignore', 'ignore', 'pipe'],
    detached: true,
  });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const url = `http://127.0.0.1:${port}/`;
  for (let tries = 0; tries < 200; ++tries) {
    try {
      const response = await fetch(url);
      if (response.ok) {
        return { url, stop: () => { try { process.kill(-child.pid, 'SIGTERM'); } catch {} } };
      }
    } catch {}
    if (child.exitCode !== null) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  try { process.kill(-child.pid, 'SIGTERM'); } catch {}
  throw new Error(`scripts/web.sh serve did not answer on ${url}: ${stderr}`);
}

const browserName = process.env.VELQUINT_BROWSER || 'chromium';

async function launchBrowser(extraArgs = []) {
  if (browserName === 'firefox') {
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.VELQUINT_FIREFOX || '/usr/bin/firefox-esr',
      headless: true,
    });
  }
  return puppeteer.launch({
    executablePath: process.env.VELQUINT_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // No sandbox only where it cannot be had (as root); nothing fetched from the network of
    // its own accord (updates, sync, the first run's pages).
    args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []), '--mute-audio',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-default-apps', '--no-first-run', ...extraArgs],
  });
}

// A suite's page server and browser, started before its tests and stopped after them (the
// test runner's before and after): the object's server and browser once started.
function suiteSetUp(before, after) {
  const suite = { server: null, browser: null };
  before(async () => {
    suite.server = await servePage();
    suite.browser = await launchBrowser();
  });
  after(async () => {
    if (suite.browser) await suite.browser.close();
    if (suite.server) suite.server.stop();
  });
  return suite;
}

// Resolves once the page shows its start screen, ready to start with sound.
const startScreen = (page) =>
  waitInPage(page, () => window.velquint && window.velquint.state === 'start', 30, 'the start screen');

// A page that records its console: every message and every error, uncaught ones included.
async function openPage(browser, url, viewport = { width: 960, height: 720 }) {
  const page = await browser.newPage();
  const messages = [];
  const errors = [];
  page.on('console', (m) => {
    messages.push(m.text());
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()}`));
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()}: ${r.url()}`); });
  await page.setViewport(viewport);
  await page.goto(url);
  return { page, messages, errors };
}

// Polls `condition` in the page until it is true; fails after `seconds`.
async function waitInPage(page, condition, seconds, what, ...args) {
  try {
    await page.waitForFunction(condition, { timeout: seconds * 1000, polling: 50 }, ...args);
  } catch (error) {
    throw new Error(`${what}: not within ${seconds} s (${error.message})`);
  }
}

// What axe-core, the accessibility checker, finds wrong on the page as it is now: every rule
// it has (WCAG A and AA, and its best practices), as "rule (impact): elements" lines.
async function accessibilityViolations(page) {
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  return page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations.map((v) =>
      `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

const kStoppedExitCode = 124;  // the capture's exit after --stop-at

// Runs velquint-capture with `args` into a new folder and returns it.
function runCapture(args) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'velquint-web-'));
  const run = spawnSync(capture, ['--out', out, ...args],
    { cwd: buildDir, stdio: ['ignore', 'ignore', 'pipe'], timeout: 120000, encoding: 'utf8' });
  if (run.status !== 0 && run.status !== kStoppedExitCode) {
    throw new Error(`velquint-capture ${args.join(' ')}: exit ${run.status} ${run.stderr}`);
  }
  return out;
}

function sha256(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex');
}

// A raw frame's picture as RGB, each DAC channel (c * 255 + 31) / 63.
function rawFrameRgb(raw) {
  const dac = raw.subarray(1, 769);
  const screen = raw.subarray(769);
  const rgb = Buffer.alloc(screen.length * 3);
  for (let i = 0; i < screen.length; ++i) {
    const entry = screen[i] * 3;
    for (let c = 0; c < 3; ++c) rgb[i * 3 + c] = Math.floor((dac[entry + c] * 255 + 31) / 63);
  }
  return rgb;
}

// The sample bytes of a WAV file's data chunk.
function wavData(file) {
  const wav = fs.readFileSync(file);
  let at = 12;
  while (at + 8 <= wav.length) {
    const id = wav.toString('ascii', at, at + 4);
    const size = wav.readUInt32LE(at + 4);
    if (id === 'data') return wav.subarray(at + 8, at + 8 + size);
    at += 8 + size + (size & 1);
  }
  throw new Error(`${file} has no data chunk`);
}

module.exports = {
  root, browserName, servePage, launchBrowser, openPage, waitInPage, runCapture, sha256, rawFrameRgb, wavData,
  accessibilityViolations, suiteSetUp, startScreen, freePort,
};
