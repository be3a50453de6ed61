// The browser build's benchmark table, in headless Chromium on this machine:
// the bytes of a first visit (as sent, gzip where the server has it, and
// unpacked), the time to the first menu frame from navigation start (first
// visit and a visit from the offline copy) against the desktop build's first
// frame in the same run, the frame interval and each frame's own work per
// scene (median and p99), and the page's peak memory.
//   node bench/web.mjs [--runs N] [--seconds S] [--scenes A,B] [--native BUILD_DIR]
// Run it on cores of its own (taskset): it times things.
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { Browser, root, serve } from '../tests/web/browser.mjs';

const opt = { runs: 5, seconds: 6, native: 'build/release', scenes: null, query: '' };
for (let i = 2; i < process.argv.length; i += 2) opt[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const runs = Number(opt.runs), seconds = Number(opt.seconds);
const scenes = opt.scenes ? opt.scenes.split(',')
  : readdirSync(path.join(root, 'resources/scenes')).filter((f) => f.endsWith('.json')).map((f) => f.slice(0, -5)).sort();

const median = (a) => { const s = [...a].sort((x, y) => x - y); return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN; };
const pct = (a, p) => { const s = [...a].sort((x, y) => x - y); return s.length ? s[Math.min(s.length - 1, Math.ceil(p * s.length) - 1)] : NaN; };
const f1 = (x) => (Number.isFinite(x) ? x.toFixed(1) : '-');
const kb = (x) => (x / 1024).toFixed(0) + ' KiB';

// The renderer processes of one browser: their peak resident memory.
function pagePeakKb(browser) {
  let best = 0;
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmd.includes('--type=renderer') || !cmd.includes(browser.dataDir)) continue;
      const m = /VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (m) best = Math.max(best, Number(m[1]));
    } catch (e) { /* gone */ }
  }
  return best;
}

async function launch(dir) {
  const b = await Browser.launch({ userDataDir: dir });
  b.dataDir = dir;
  return b;
}

async function firstVisit(server) {
  const dir = mkdtempSync(path.join(tmpdir(), 'pollywick-bench-'));
  const b = await launch(dir);
  const sent = new Map(), unpacked = new Map();
  let atFirstFrame = null;
  b.on((m) => {
    if (m.method === 'Network.dataReceived') unpacked.set(m.params.requestId, (unpacked.get(m.params.requestId) || 0) + m.params.dataLength);
    if (m.method === 'Network.loadingFinished') sent.set(m.params.requestId, m.params.encodedDataLength);
  });
  const sum = (map) => [...map.values()].reduce((a, x) => a + x, 0);
  await b.page.goto(server.url);
  await b.page.waitFor('window.pollywick && window.pollywick.firstFrameAt > 0', 60000);
  const first = await b.page.eval('window.pollywick.firstFrameAt');
  atFirstFrame = { sent: sum(sent), unpacked: sum(unpacked) };
  await b.page.waitFor('window.pollywick.allLoaded', 60000);
  await b.page.waitFor(`caches.open('pollywick-' + window.pollywick.version).then(async (c) => (await c.keys()).length > 10)`, 60000);
  await new Promise((ok) => setTimeout(ok, 500));
  const all = { sent: sum(sent), unpacked: sum(unpacked) };
  // A second visit, from the offline copy.
  await b.page.goto(server.url + '?again');
  await b.page.waitFor('window.pollywick && window.pollywick.firstFrameAt > 0', 60000);
  const again = await b.page.eval('window.pollywick.firstFrameAt');
  await b.close();
  rmSync(dir, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  return { first, again, atFirstFrame, all };
}

function nativeFirstFrame() {
  const app = path.resolve(root, opt.native, 'pollywick');
  const dir = mkdtempSync(path.join(tmpdir(), 'pollywick-bench-native-'));
  const stats = path.join(dir, 'stats.json');
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1280x800x24', app, '--windowed', '--size', '1280x657',
    '--frames', '1', '--stats', stats, '--settings', path.join(dir, 's.ini')],
  { env: { ...process.env, HOME: dir, XDG_CONFIG_HOME: dir, XDG_CACHE_HOME: dir, XDG_DATA_HOME: dir, SDL_AUDIODRIVER: 'dummy' } });
  let ms = NaN;
  try { ms = JSON.parse(readFileSync(stats, 'utf8')).first_frame_ms; } catch (e) { console.error('native run failed:', String(r.stderr).slice(-400)); }
  rmSync(dir, { recursive: true, force: true });
  return ms;
}

async function sceneFrames(server, scene) {
  const dir = mkdtempSync(path.join(tmpdir(), 'pollywick-bench-'));
  const b = await launch(dir);
  await b.page.goto(server.url + `?sw=0&seed=1&scene=${scene}${opt.query}`);
  await b.page.waitFor('window.pollywick && window.pollywick.firstFrameAt > 0', 60000);
  // The scene's first second rasterises its pictures: it is start-up.
  await new Promise((ok) => setTimeout(ok, 1000));
  await b.page.eval(`(() => { window.pollywick.frameTimes(); window.__iv = []; let last = performance.now();
    const f = (t) => { window.__iv.push(t - last); last = t; requestAnimationFrame(f); }; requestAnimationFrame(f); })()`);
  await new Promise((ok) => setTimeout(ok, seconds * 1000));
  const iv = (await b.page.eval('window.__iv')).slice(1);
  const work = await b.page.eval('window.pollywick.frameTimes()');
  const peak = pagePeakKb(b);
  const problems = (await b.page.dump()).problems;
  if (problems.length) console.error(scene, problems.slice(0, 3));
  await b.close();
  rmSync(dir, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  return { iv, work, peak, problems };
}

const server = await serve();
try {
  const visits = [];
  const natives = [];
  for (let i = 0; i < runs; ++i) {
    visits.push(await firstVisit(server));
    natives.push(nativeFirstFrame());
  }
  const v = visits[0];
  console.log('## Browser build (headless Chromium, single-threaded WebAssembly)\n');
  console.log('| first visit | sent (gzip where served so) | unpacked |');
  console.log('|---|---|---|');
  console.log(`| until the first menu frame | ${kb(v.atFirstFrame.sent)} | ${kb(v.atFirstFrame.unpacked)} |`);
  console.log(`| everything, kept offline | ${kb(v.all.sent)} | ${kb(v.all.unpacked)} |\n`);
  const first = visits.map((x) => x.first), again = visits.map((x) => x.again);
  console.log(`| first menu frame, ms (median of ${runs}) | min | median | max |`);
  console.log('|---|---|---|---|');
  console.log(`| browser, first visit (from navigation start) | ${f1(Math.min(...first))} | ${f1(median(first))} | ${f1(Math.max(...first))} |`);
  console.log(`| browser, from the offline copy | ${f1(Math.min(...again))} | ${f1(median(again))} | ${f1(Math.max(...again))} |`);
  console.log(`| desktop build in a window (from process start) | ${f1(Math.min(...natives))} | ${f1(median(natives))} | ${f1(Math.max(...natives))} |\n`);
  console.log(`| scene (${seconds} s, no input) | interval median ms | interval p99 ms | work median ms | work p99 ms | page peak | problems |`);
  console.log('|---|---|---|---|---|---|---|');
  let peakAll = 0;
  for (const s of scenes) {
    const r = await sceneFrames(server, s);
    peakAll = Math.max(peakAll, r.peak);
    console.log(`| ${s} | ${f1(median(r.iv))} | ${f1(pct(r.iv, 0.99))} | ${f1(median(r.work))} | ${f1(pct(r.work, 0.99))} | ${(r.peak / 1024).toFixed(0)} MiB | ${r.problems.length} |`);
  }
  console.log(`\npeak page memory over all scenes: ${(peakAll / 1024).toFixed(0)} MiB (the renderer process's resident peak)`);
} finally {
  server.stop();
}
