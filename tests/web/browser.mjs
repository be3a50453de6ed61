// A small driver for a real Chromium through its DevTools protocol, spoken
// over the pipe Chromium opens with --remote-debugging-pipe: no browser
// download, no extra packages. Also the static server the tests use.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const site = process.env.POLLYWICK_WEB_SITE || path.join(root, 'build/web');

// The browser: POLLYWICK_CHROMIUM, else the first chromium on PATH.
export function findChromium() {
  if (process.env.POLLYWICK_CHROMIUM) return process.env.POLLYWICK_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':'))
    for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
      if (dir && existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error('no chromium on PATH (install Debian\'s chromium, or set POLLYWICK_CHROMIUM)');
}

// Serves the site (or a copy of it) on a free loopback port; resolves to { url, stop }.
export function serve({ isolated = false, folder = site } = {}) {
  const args = [path.join(root, 'tools/web/serve.py'), folder, '0', '--quiet'];
  if (isolated) args.push('--isolated');
  const p = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((ok, fail) => {
    p.on('error', fail);
    p.on('exit', (code) => fail(new Error('server stopped: ' + code)));
    p.stdout.once('data', (d) => ok({ url: String(d).trim(), stop: () => p.kill() }));
  });
}

export class Browser {
  static async launch({ width = 1280, height = 800, userDataDir } = {}) {
    const own = !userDataDir;
    const dir = userDataDir || mkdtempSync(path.join(tmpdir(), 'pollywick-chromium-'));
    const args = [
      '--headless=new', '--remote-debugging-pipe', '--no-first-run', '--no-default-browser-check',
      '--disable-gpu', '--disable-quic', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--disable-extensions', '--mute-audio', '--autoplay-policy=user-gesture-required',
      '--enable-unsafe-swiftshader', `--window-size=${width},${height}`, `--user-data-dir=${dir}`, 'about:blank',
    ];
    // Chromium refuses to start as root without this, which also drops its sandbox.
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    // A group of its own, so closing ends its helper processes too.
    const proc = spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
    const b = new Browser(proc, own ? dir : null);
    await b.attach();
    return b;
  }

  constructor(proc, ownDir) {
    this.proc = proc;
    this.ownDir = ownDir;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.stderr = '';
    proc.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-20000); });
    let buf = Buffer.alloc(0);
    proc.stdio[4].on('data', (chunk) => {
      buf = Buffer.concat([buf, chunk]);
      for (let i; (i = buf.indexOf(0)) >= 0;) {
        const msg = JSON.parse(buf.subarray(0, i).toString());
        buf = buf.subarray(i + 1);
        if (msg.id && this.waiting.has(msg.id)) {
          const { ok, fail, method } = this.waiting.get(msg.id);
          this.waiting.delete(msg.id);
          if (msg.error) fail(new Error(method + ': ' + msg.error.message));
          else ok(msg.result);
        } else if (msg.method) {
          for (const l of this.listeners) l(msg);
        }
      }
    });
    this.exited = new Promise((ok) => proc.on('exit', ok));
  }

  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    this.proc.stdio[3].write(JSON.stringify(msg) + '\0');
    return new Promise((ok, fail) => this.waiting.set(id, { ok, fail, method }));
  }

  on(fn) {
    this.listeners.push(fn);
    return () => { this.listeners = this.listeners.filter((l) => l !== fn); };
  }

  async attach() {
    const { targetInfos } = await this.send('Target.getTargets');
    const target = targetInfos.find((t) => t.type === 'page');
    const { sessionId } = await this.send('Target.attachToTarget', { targetId: target.targetId, flatten: true });
    this.page = new Page(this, sessionId);
    await this.page.init();
  }

  async close() {
    try { await Promise.race([this.send('Browser.close'), new Promise((ok) => setTimeout(ok, 3000))]); } catch (e) { /* gone */ }
    try { process.kill(-this.proc.pid, 'SIGKILL'); } catch (e) { /* gone already */ }
    await this.exited;
    await new Promise((ok) => setTimeout(ok, 200));
    if (this.ownDir) rmSync(this.ownDir, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

export class Page {
  constructor(browser, sessionId) {
    this.b = browser;
    this.sessionId = sessionId;
    this.console = [];
    this.errors = [];
    // What the page or the browser warned of: a clean run has none.
    this.warnings = [];
  }

  send(method, params) { return this.b.send(method, params, this.sessionId); }

  async init() {
    this.b.on((m) => {
      if (m.sessionId !== this.sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled') {
        const line = m.params.type + ': ' + m.params.args.map((a) => a.value ?? a.description).join(' ');
        this.console.push(line);
        if (m.params.type === 'warning' || m.params.type === 'error') this.warnings.push(line);
      }
      if (m.method === 'Log.entryAdded' && (m.params.entry.level === 'warning' || m.params.entry.level === 'error'))
        this.warnings.push(m.params.entry.level + ': ' + m.params.entry.text + (m.params.entry.url ? ' (' + m.params.entry.url + ')' : ''));
      if (m.method === 'Runtime.exceptionThrown') this.errors.push(m.params.exceptionDetails.exception?.description ||
                                                                   m.params.exceptionDetails.text);
    });
    await this.send('Page.enable');
    await this.send('Runtime.enable');
    await this.send('Log.enable');
    await this.send('Network.enable');
  }

  async goto(url) {
    const loaded = this.event('Page.loadEventFired', 60000);
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async reload() {
    const loaded = this.event('Page.loadEventFired', 60000);
    await this.send('Page.reload', { ignoreCache: false });
    await loaded;
  }

  event(method, timeout = 30000) {
    return new Promise((ok, fail) => {
      const t = setTimeout(() => { off(); fail(new Error('no ' + method + ' within ' + timeout + ' ms')); }, timeout);
      const off = this.b.on((m) => {
        if (m.sessionId === this.sessionId && m.method === method) { clearTimeout(t); off(); ok(m.params); }
      });
    });
  }

  // The value of an expression in the page (awaited when it is a promise).
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(expression + ': ' + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }

  // Polls an expression until it is truthy; its value, or a timeout naming it.
  async waitFor(expression, timeout = 30000) {
    const end = Date.now() + timeout;
    for (;;) {
      const v = await this.eval(expression).catch(() => undefined);
      if (v) return v;
      if (Date.now() > end) {
        throw new Error(`timed out waiting for ${expression}\nconsole:\n${this.console.slice(-20).join('\n')}\n` +
                        `errors:\n${this.errors.join('\n')}`);
      }
      await new Promise((ok) => setTimeout(ok, 100));
    }
  }

  dump() { return this.eval('window.pollywick.dump()'); }

  // A real touch: the browser's touch events, fingers down then up.
  async touch(points, holdMs = 60) {
    const touchPoints = points.map(([x, y], i) => ({ x, y, id: i, radiusX: 4, radiusY: 4, force: 1 }));
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints });
    await new Promise((ok) => setTimeout(ok, holdMs));
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async mouse(x, y, holdMs = 60) {
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    await this.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
    await new Promise((ok) => setTimeout(ok, holdMs));
    await this.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
  }

  async key(key, code, keyCode) {
    await this.send('Input.dispatchKeyEvent', { type: 'keyDown', key, code, windowsVirtualKeyCode: keyCode });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode: keyCode });
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    const { writeFileSync } = await import('node:fs');
    writeFileSync(file, Buffer.from(data, 'base64'));
  }
}
