// The browser build in a real headless Chromium: it starts, answers real
// touches, plays a game to its win, keeps its settings and the painting's
// draft across reloads, saves a painting as a download, and starts again
// offline once it was seen.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Browser, serve, site } from './browser.mjs';

let server;
before(async () => { server = await serve(); });
after(() => server && server.stop());

// Opens the app at `query` in a fresh browser and waits for its first frame.
async function open(query = '', options = {}) {
  const b = await Browser.launch(options);
  await b.page.goto(server.url + query);
  await started(b.page);
  return b;
}

async function started(page) {
  await page.waitFor('window.pollywick && window.pollywick.firstFrameAt > 0', 60000);
}

// The on-screen point of an object of the dump: the engine counts pixels
// from the bottom left, the page from the top left, in CSS pixels.
async function pointOf(page, objectPath) {
  const d = await page.dump();
  const o = d.objects.find((x) => x.path === objectPath);
  assert.ok(o, `no object ${objectPath} in ${d.scene}`);
  assert.ok(o.visible, `${objectPath} is not visible`);
  const css = await page.eval('(() => { const r = document.getElementById("canvas").getBoundingClientRect(); return [r.width, r.height]; })()');
  const sx = css[0] / d.screen[0], sy = css[1] / d.screen[1];
  return [o.position[0] * sx, (d.screen[1] - o.position[1]) * sy];
}

// A browser page as on a tablet with a share sheet, which records what is shared.
async function tablet(options = {}) {
  const b = await Browser.launch(options);
  await b.page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await b.page.send('Page.addScriptToEvaluateOnNewDocument', { source: `window.shared = [];
    navigator.canShare = () => true;
    navigator.share = (d) => { window.shared.push({ title: d.title, text: d.text, url: d.url, files: (d.files || []).length });
                               return Promise.resolve(); };` });
  return b;
}

// Nothing warned of in the page's console, by the app or by the browser.
function quiet(page) {
  assert.deepEqual(page.warnings.concat(page.errors), [], 'the console stays clean');
}

async function waitForScene(page, name) {
  await page.waitFor(`window.pollywick.dump().scene === ${JSON.stringify(name)}`, 30000);
}

const settingsFile = '/persist/config/pollywick/settings.ini';
const draftFile = '/persist/data/pollywick/painting-draft.json';

describe('starting', () => {
  test('the menu shows, with nothing reported, and its game tiles answer a real touch', async () => {
    const b = await open('?sw=0');
    try {
      const d = await b.page.dump();
      assert.equal(d.scene, 'MainMenu');
      assert.deepEqual(d.problems, []);
      await b.page.touch([await pointOf(b.page, 'Canvas/Games/Game6')]);
      await waitForScene(b.page, 'Game6_Globos');
      quiet(b.page);
    } finally {
      await b.close();
    }
  });

  test('the address names a scene and a seed; an unknown scene gives the menu', async () => {
    const b = await open('?sw=0&scene=Game3_Memory&seed=7');
    try {
      assert.equal((await b.page.dump()).scene, 'Game3_Memory');
      await b.page.goto(server.url + '?sw=0&scene=NoSuchScene');
      await started(b.page);
      const d = await b.page.dump();
      assert.equal(d.scene, 'MainMenu');
      assert.ok(d.problems.some((p) => p.includes('NoSuchScene')), JSON.stringify(d.problems));
    } finally {
      await b.close();
    }
  });

  test('the system language is the browser\'s: the rate question follows it, the games start in English', async () => {
    const b = await Browser.launch();
    try {
      await b.page.send('Network.setUserAgentOverride', { userAgent: 'Mozilla/5.0', acceptLanguage: 'pt-BR', platform: 'Linux' });
      await b.page.goto(server.url + '?sw=0');
      await started(b.page);
      const d = await b.page.dump();
      const yes = d.objects.find((o) => o.path === 'Canvas/RateDialog/Panel/Yes/Label');
      assert.equal(yes.text, 'Sim');
      // A first run is in English until a flag is chosen, as on the desktop.
      assert.equal(d.statics.GameHelper.IDIOMA, 1);
      quiet(b.page);
    } finally {
      await b.close();
    }
  });
});

describe('playing', () => {
  test('the balloon game is won by touching balloons, several fingers at once', async () => {
    const b = await open('?sw=0&scene=Game6_Globos&seed=3');
    const page = b.page;
    try {
      const deadline = Date.now() + 90000;
      for (;;) {
        const d = await page.dump();
        if (d.objects.some((o) => o.path.endsWith('WinLayer') && o.visible)) break;
        assert.ok(Date.now() < deadline, 'no win within 90 s');
        const css = await page.eval('[innerWidth, innerHeight]');
        const sx = css[0] / d.screen[0], sy = css[1] / d.screen[1];
        const balloons = d.objects.filter((o) => /^Canvas\/Globos\/[^/]+$/.test(o.path) && o.visible &&
            o.position[1] > 40 && o.position[1] < d.screen[1] - 40);
        const fingers = balloons.slice(0, 2).map((o) => [o.position[0] * sx, (d.screen[1] - o.position[1]) * sy]);
        if (fingers.length) await page.touch(fingers, 30);
        await new Promise((ok) => setTimeout(ok, 120));
      }
      const d = await page.dump();
      const bar = d.objects.find((o) => o.path.endsWith('progress'));
      assert.ok(!bar || bar.fill >= 1, 'the progress bar is full at the win');
      quiet(page);
    } finally {
      await b.close();
    }
  });

  test('the mouse works as a finger and the arrow keys reach the egg game', async () => {
    const b = await open('?sw=0');
    try {
      const [x, y] = await pointOf(b.page, 'Canvas/Games/Game5');
      await b.page.mouse(x, y);
      await waitForScene(b.page, 'Game5_Eggs');
      const before = await b.page.dump();
      const who = before.scripts.find((s) => s.type === 'Game5_Eggs');
      assert.ok(who, 'the egg game runs');
      for (let i = 0; i < 3; ++i) await b.page.key('ArrowLeft', 'ArrowLeft', 37);
      await new Promise((ok) => setTimeout(ok, 500));
      const afterKeys = await b.page.dump();
      assert.ok(afterKeys.log.concat(afterKeys.problems).every((l) => !/error/i.test(l)));
      const pos = (d) => JSON.stringify(d.objects.find((o) => o.path === 'Canvas/Kid').position);
      assert.notEqual(pos(afterKeys), pos(before), 'the arrows moved the catcher');
      quiet(b.page);
    } finally {
      await b.close();
    }
  });
});

describe('the keys', () => {
  test('Tab moves a ring that shows where the focus is, and leaves nothing where it was', async () => {
    const b = await open('?sw=0');
    const page = b.page;
    // The canvas's pixels over the left half of an object and of its ring
    // (the right half may meet the next one's), as the page shows them.
    const around = async (objectPath) => {
      const d = await page.dump();
      const o = d.objects.find((x) => x.path === objectPath);
      const half = Math.ceil(o.size[0] * o.scale[0] * 0.6);
      const [x, y] = await pointOf(page, objectPath);
      const [x0, y0, w, h] = [Math.round(x - half), Math.round(y - half), half, 2 * half];
      return page.eval(`(() => { const t = document.createElement('canvas'); t.width = ${w}; t.height = ${h};
        const g = t.getContext('2d', { willReadFrequently: true });
        g.drawImage(document.getElementById('canvas'), ${x0}, ${y0}, ${w}, ${h}, 0, 0, ${w}, ${h});
        return Array.from(g.getImageData(0, 0, ${w}, ${h}).data); })()`);
    };
    const changed = (a, z) => a.filter((v, i) => Math.abs(v - z[i]) > 24).length;
    try {
      const tiles = ['Canvas/Games/Game2', 'Canvas/Games/Game3'];
      // Once the first frames' quick pictures have given way to the real ones.
      await new Promise((ok) => setTimeout(ok, 1000));
      const before = await Promise.all(tiles.map(around));
      await page.key('Tab', 'Tab', 9);
      await page.waitFor(`window.pollywick.dump().focus === '${tiles[0]}'`, 5000);
      await new Promise((ok) => setTimeout(ok, 200));
      assert.ok(changed(before[0], await around(tiles[0])) > 500, 'a ring around the first tile');
      await page.key('Tab', 'Tab', 9);
      await page.waitFor(`window.pollywick.dump().focus === '${tiles[1]}'`, 5000);
      await new Promise((ok) => setTimeout(ok, 200));
      assert.ok(changed(before[1], await around(tiles[1])) > 500, 'a ring around the next tile');
      const left = changed(before[0], await around(tiles[0]));
      assert.ok(left < 100, 'no ring left around the first: ' + left);
      quiet(page);
    } finally {
      await b.close();
    }
  });
});

describe('the browser\'s own', () => {
  test('a first touch starts the sound, the corner button goes full screen', async () => {
    const b = await open('?sw=0');
    const page = b.page;
    try {
      // As a browser that waits for a gesture leaves it.
      await page.eval('Module.SDL2.audioContext.suspend()');
      assert.equal(await page.eval('Module.SDL2.audioContext.state'), 'suspended');
      await page.touch([[40, 300]]);
      await page.waitFor(`Module.SDL2.audioContext.state === 'running'`, 5000);
      assert.equal(await page.eval('!!document.fullscreenElement'), false, 'a tap stays where it is');
      const [x, y] = await page.eval(`(() => { const r = document.getElementById('full').getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
      await page.touch([[x, y]]);
      await page.waitFor('!!document.fullscreenElement', 5000);
      quiet(page);
    } finally {
      await b.close();
    }
  });

  test('a flag speaks its language out loud, through the browser\'s current audio path', async () => {
    const b = await open('?sw=0');
    const page = b.page;
    try {
      await page.touch([await pointOf(page, 'Canvas/Top/FlagEs')]);
      await page.waitFor('window.pollywick.loudest > 0.05', 5000);
      const made = await page.eval('window.pollywick.soundFrames');
      await new Promise((ok) => setTimeout(ok, 500));
      assert.ok(await page.eval(`window.pollywick.soundFrames > ${made}`), 'the sound keeps coming');
      // The deprecated node would say so in the console.
      quiet(page);
    } finally {
      await b.close();
    }
  });

  test('on a dense screen the picture fills the page and a touch lands where it shows', async () => {
    const b = await Browser.launch({ width: 1024, height: 768 });
    const page = b.page;
    try {
      await page.send('Emulation.setDeviceMetricsOverride', { width: 1024, height: 768, deviceScaleFactor: 2, mobile: true });
      await page.goto(server.url + '?sw=0');
      await started(page);
      await new Promise((ok) => setTimeout(ok, 300));
      // The canvas shrunk to a grid of 4 x 4 cells: every cell drawn, none left see-through.
      const alpha = await page.eval(`(() => { const c = document.createElement('canvas'); c.width = c.height = 4;
        const g = c.getContext('2d'); g.drawImage(document.getElementById('canvas'), 0, 0, 4, 4);
        return Array.from(g.getImageData(0, 0, 4, 4).data.filter((v, i) => i % 4 === 3)); })()`);
      assert.ok(alpha.every((a) => a === 255), 'every part of the page is drawn: ' + alpha);
      await page.touch([await pointOf(page, 'Canvas/Games/Game12')]);
      await waitForScene(page, 'Game12_Formes');
      quiet(page);
    } finally {
      await b.close();
    }
  });

  test('after the first touch the motion sensor tilts the egg game both ways', async () => {
    const b = await open('?sw=0&scene=Game5_Eggs&seed=1');
    const page = b.page;
    const kidX = async () => (await page.dump()).objects.find((o) => o.path === 'Canvas/Kid').position[0];
    const tilt = (x) => page.eval(`(() => { clearInterval(window.__tilt); window.__tilt = setInterval(() =>
      dispatchEvent(new DeviceMotionEvent('devicemotion', { accelerationIncludingGravity: { x: ${x}, y: 0, z: 7 } })), 50); })()`);
    try {
      await page.waitFor(`window.pollywick.dump().objects.every((o) => o.path !== 'Canvas/INIT' || !o.visible)`, 10000);
      // Browsers that ask before giving the sensor's readings ask at the first touch.
      await page.touch([[20, 20]]);
      await new Promise((ok) => setTimeout(ok, 300));
      const start = await kidX();
      await tilt(-6);
      await new Promise((ok) => setTimeout(ok, 1200));
      const one = await kidX();
      await tilt(6);
      await new Promise((ok) => setTimeout(ok, 1200));
      const other = await kidX();
      assert.ok(Math.abs(one - start) > 100, `the first tilt moved the catcher (${start} -> ${one})`);
      assert.ok(Math.sign(other - one) === -Math.sign(one - start) && Math.abs(other - one) > 100,
          `the other tilt moved it back (${one} -> ${other})`);
      quiet(page);
    } finally {
      await b.close();
    }
  });
});

describe('the grown-ups\' gate', () => {
  test('on a tablet with a share sheet, sharing asks a grown-up first, and the numbers asked for share', async () => {
    const b = await tablet();
    const page = b.page;
    try {
      await page.goto(server.url + '?sw=0&scene=ParentalScreen');
      await started(page);
      await page.touch([await pointOf(page, 'Canvas/ShareCorner')]);
      await page.waitFor(`window.pollywick.dump().objects.some((o) => o.path === 'Canvas/AdultGate/Overlay' && o.visible)`, 5000);
      assert.deepEqual(await page.eval('window.shared'), [], 'nothing shared before the gate is passed');
      const gate = (await page.dump()).scripts.find((s) => s.type === 'AdultGate').fields;
      for (const n of [gate.first, gate.second]) {
        await page.touch([await pointOf(page, 'Canvas/AdultGate/Overlay/Panel/Keys/' + n)]);
        await new Promise((ok) => setTimeout(ok, 150));
      }
      await page.waitFor('window.shared.length === 1', 5000);
      const [shared] = await page.eval('window.shared');
      assert.match(shared.url, /^https:\/\//);
      quiet(page);
    } finally {
      await b.close();
    }
  });
});

describe('nothing lost', () => {
  test('a language chosen in the menu is there after a reload and after the browser restarts', async () => {
    const profile = mkdtempSync(path.join(tmpdir(), 'pollywick-profile-'));
    let b = null;
    try {
      b = await Browser.launch({ userDataDir: profile });
      await b.page.goto(server.url + '?sw=0');
      await started(b.page);
      await b.page.touch([await pointOf(b.page, 'Canvas/Top/FlagEs')]);
      await b.page.waitFor(`window.pollywick.dump().settings.LANGUAGE === 2`);
      await b.page.waitFor(`Module.FS.readFile(${JSON.stringify(settingsFile)}, {encoding: 'utf8'}).includes('LANGUAGE=2')`);
      await b.page.reload();
      await started(b.page);
      assert.equal((await b.page.dump()).settings.LANGUAGE, 2);
      quiet(b.page);
      await b.close();
      b = null;
      b = await Browser.launch({ userDataDir: profile });
      await b.page.goto(server.url + '?sw=0');
      await started(b.page);
      const d = await b.page.dump();
      assert.equal(d.settings.LANGUAGE, 2);
      // A game the address names starts without the menu, in English: its
      // words are there although the stored language is another.
      await b.page.goto(server.url + '?sw=0&scene=Game1_Frog');
      await started(b.page);
      assert.equal((await b.page.dump()).scene, 'Game1_Frog');
      await new Promise((ok) => setTimeout(ok, 500));
      quiet(b.page);
    } finally {
      if (b) await b.close();
      rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    }
  });

  test('a game started before its language\'s voices arrive speaks its words once they have', async () => {
    const b = await Browser.launch();
    const page = b.page;
    const held = [];
    b.on((m) => { if (m.method === 'Fetch.requestPaused' && m.sessionId === page.sessionId) held.push(m.params.requestId); });
    try {
      // A first visit on a slow line: the Spanish voices are late.
      await page.send('Fetch.enable', { patterns: [{ urlPattern: '*voices-2.*' }] });
      await page.goto(server.url + '?sw=0');
      await started(page);
      await page.touch([await pointOf(page, 'Canvas/Top/FlagEs')]);
      await page.waitFor('window.pollywick.dump().statics.GameHelper.IDIOMA === 2', 5000);
      await page.touch([await pointOf(page, 'Canvas/Games/Game7')]);
      await waitForScene(page, 'Game7_Words');
      await new Promise((ok) => setTimeout(ok, 500));
      assert.equal(held.length, 1, 'the Spanish voices were held back');
      assert.equal(await page.eval('window.pollywick.allLoaded'), false);
      for (const requestId of held) await page.send('Fetch.continueRequest', { requestId });
      await page.waitFor('window.pollywick.allLoaded', 30000);
      await page.eval('window.pollywick.loudest = 0');
      await page.touch([await pointOf(page, 'Canvas/Speak')]);
      await page.waitFor('window.pollywick.loudest > 0.05', 5000);
      // Nothing reported missing while the voices were on their way.
      quiet(page);
    } finally {
      await b.close();
    }
  });

  test('the painting\'s draft survives a reload in the middle of painting', async () => {
    const b = await open('?sw=0&scene=Game4_Paint');
    const page = b.page;
    try {
      const css = await page.eval('[innerWidth, innerHeight]');
      // A stroke across the middle of the page with a real finger.
      const y = css[1] * 0.55;
      await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: css[0] * 0.35, y, id: 1 }] });
      for (let i = 1; i <= 10; ++i) {
        await page.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: css[0] * (0.35 + i * 0.03), y: y + i * 4, id: 1 }] });
        await new Promise((ok) => setTimeout(ok, 20));
      }
      await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await new Promise((ok) => setTimeout(ok, 200));
      await page.reload();
      await started(page);
      const draft = JSON.parse(await page.eval(`Module.FS.readFile(${JSON.stringify(draftFile)}, {encoding: 'utf8'})`));
      assert.ok(draft.strokes.length >= 1, 'the stroke was kept');
      assert.ok(draft.strokes[draft.strokes.length - 1].points.length >= 8);
      quiet(page);
    } finally {
      await b.close();
    }
  });

  test('a saved painting arrives as a download named as on the desktop, on a tablet too', async () => {
    const downloads = mkdtempSync(path.join(tmpdir(), 'pollywick-downloads-'));
    // A tablet's share sheet would send it out of the app from a child's button.
    const b = await tablet();
    try {
      await b.page.goto(server.url + '?sw=0&scene=Game4_Paint');
      await started(b.page);
      await b.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      const d = await b.page.dump();
      const save = d.objects.find((o) => /save/i.test(o.name) && o.visible && o.size[0] > 40);
      assert.ok(save, 'a save button');
      await b.page.touch([await pointOf(b.page, save.path)]);
      const deadline = Date.now() + 20000;
      let files = [];
      while (Date.now() < deadline) {
        files = readdirSync(downloads).filter((f) => /^picture_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}(-\d+)?\.png$/.test(f));
        if (files.length) break;
        await new Promise((ok) => setTimeout(ok, 200));
      }
      assert.equal(files.length, 1, 'one picture in the downloads: ' + readdirSync(downloads));
      const png = readFileSync(path.join(downloads, files[0]));
      assert.equal(png.subarray(1, 4).toString(), 'PNG');
      assert.ok(statSync(path.join(downloads, files[0])).size > 1000);
      assert.deepEqual(await b.page.eval('window.shared'), [], 'nothing went to the share sheet');
      quiet(b.page);
    } finally {
      await b.close();
      rmSync(downloads, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    }
  });
});

describe('offline', () => {
  test('after one visit the app starts with the network cut', async () => {
    const b = await open('');
    const page = b.page;
    try {
      await page.waitFor('navigator.serviceWorker.controller !== null || navigator.serviceWorker.ready.then(() => true)', 30000);
      // Every file of this version is in the offline copy.
      await page.waitFor(`caches.keys().then(async (k) => { const c = await caches.open('pollywick-' + window.pollywick.version);
        return k.length > 0 && (await c.keys()).length > 10; })`, 60000);
      await page.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      await page.reload();
      await started(page);
      assert.equal((await page.dump()).scene, 'MainMenu');
      // A scene asked for by address comes from the copy too.
      await page.goto(server.url + '?scene=Game3_Memory');
      await started(page);
      assert.equal((await page.dump()).scene, 'Game3_Memory');
      quiet(page);
    } finally {
      await b.close();
    }
  });

  test('a new version put up is taken in whole at the next start, and the old copy goes', async () => {
    const folder = mkdtempSync(path.join(tmpdir(), 'pollywick-site-'));
    cpSync(site, folder, { recursive: true });
    const own = await serve({ folder });
    const b = await Browser.launch();
    const page = b.page;
    try {
      await page.goto(own.url);
      await started(page);
      const old = await page.eval('window.pollywick.version');
      await page.waitFor(`caches.keys().then((k) => k.includes('pollywick-${old}'))`, 60000);
      await page.waitFor('navigator.serviceWorker.controller !== null', 30000);
      // The host gets a new version: its page script and its offline copy's list.
      const fresh = 'f' + old.slice(1);
      for (const name of ['shell.js', 'sw.js']) {
        const file = path.join(folder, name);
        writeFileSync(file, readFileSync(file, 'utf8').replaceAll(old, fresh));
        rmSync(file + '.gz', { force: true });
      }
      // A start while the new copy is still being fetched runs the old one whole.
      await page.reload();
      await started(page);
      assert.equal(await page.eval('window.pollywick.version'), old);
      await page.waitFor(`navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting))`, 60000);
      // The next start takes the new one, and only the new one is kept.
      await page.reload();
      await page.waitFor(`window.pollywick && window.pollywick.version === '${fresh}' && window.pollywick.firstFrameAt > 0`, 60000);
      await page.waitFor(`caches.keys().then((k) => k.length === 1 && k[0] === 'pollywick-${fresh}')`, 30000);
      quiet(page);
    } finally {
      await b.close();
      own.stop();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
