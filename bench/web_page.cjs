// The page's goals, measured in headless Chromium (bench/web_page.sh runs it):
//   1. the transfer size of everything the page loads, each file as the page's server sends it
//      (precompressed: brotli, and gzip beside it);
//   2. the start: from the start gesture to the first title card's first light, against the
//      demo's own time for it (velquint-capture's first lit frame);
//   3. the CPU that Chromium's processes use over 10 s of the rain scene.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const web = require('../tests/web/support.cjs');

const kRainStartsS = 17.5;
const kMeasureS = 10;

// CPU seconds (user + system) of a process and all its descendants.
function treeCpuSeconds(pid) {
  const ticks = 100;  // USER_HZ
  let total = 0;
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(entry), cpu: (Number(fields[11]) + Number(fields[12])) / ticks });
    } catch {}
  }
  const walk = (p) => {
    for (const child of children.get(p) || []) {
      total += child.cpu;
      walk(child.pid);
    }
  };
  walk(pid);
  return total;
}

function firstLitCaptureMs() {
  const out = web.runCapture(['--seed', '5', '--frames', 'raw', '--frames-on', 'wait', '--stop-at', '14000']);
  const lines = fs.readFileSync(path.join(out, 'frames.txt'), 'utf8').trim().split('\n');
  for (const line of lines) {
    const [index, ms, mode] = line.split(' ');
    if (mode !== '13') continue;
    const raw = fs.readFileSync(path.join(out, 'frames', `${index.padStart(6, '0')}.raw`));
    if (web.rawFrameRgb(raw).some((c) => c !== 0)) {
      fs.rmSync(out, { recursive: true, force: true });
      return Number(ms);
    }
  }
  throw new Error('no lit frame in the capture');
}

(async () => {
  const server = await web.servePage();
  const extraArgs = (process.env.VELQUINT_CHROMIUM_ARGS || '').split(' ').filter(Boolean);
  const browser = await web.launchBrowser(extraArgs);
  try {
    const { page } = await web.openPage(browser, `${server.url}?seed=5`);
    await web.startScreen(page);
    // What the page loads: the files build-web/files.json lists, itself and the service worker,
    // each as the server sends it to a browser that takes brotli (FILE.br where there is one).
    const site = path.join(web.root, 'build-web');
    const files = [...Object.keys(JSON.parse(fs.readFileSync(path.join(site, 'files.json'))).files),
      'files.json', 'sw.js'];
    let total = 0;
    let totalGzip = 0;
    for (const name of files) {
      const file = path.join(site, name);
      const size = (suffix) => (fs.existsSync(file + suffix) ? fs.statSync(file + suffix) : fs.statSync(file)).size;
      total += size('.br');
      totalGzip += size('.gz');
      console.log(`transfer: ${name}: ${fs.statSync(file).size} bytes, ${size('.br')} as sent with brotli, ${size('.gz')} with gzip`);
    }
    console.log(`transfer: all ${files.length} files: ${(total / 1024).toFixed(1)} KB with brotli, ${(totalGzip / 1024).toFixed(1)} KB with gzip (goal: at most 500 KB)`);

    await page.keyboard.press('KeyS');
    await web.waitInPage(page, () => window.velquint.firstLitAt !== null, 30, 'the first title card');
    const pageMs = await page.evaluate(() => window.velquint.firstLitAt - window.velquint.startedAt);
    const soundMs = await page.evaluate(() => window.velquint.soundReadyAt - window.velquint.startedAt);
    console.log(`start: the sound output was ready ${soundMs.toFixed(1)} ms after the gesture`);
    const demoMs = firstLitCaptureMs();
    console.log(`start: the first title card lit ${pageMs.toFixed(1)} ms after the gesture; the demo's own time says ${demoMs.toFixed(1)} ms (${(pageMs - demoMs).toFixed(1)} ms later)`);

    await web.waitInPage(page, (s) => performance.now() - window.velquint.startedAt > s * 1000, 60, 'the rain', kRainStartsS);
    const browserPid = browser.process().pid;
    const before = treeCpuSeconds(browserPid);
    await new Promise((r) => setTimeout(r, kMeasureS * 1000));
    const used = treeCpuSeconds(browserPid) - before;
    console.log(`cpu: headless Chromium ${extraArgs.join(' ')}, all its processes, 10 s of rain at 960x720: ${(100 * used / kMeasureS).toFixed(1)}% of one core`);
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
