// Headless Chromium driven through its DevTools protocol (Node's own WebSocket, so node needs
// --experimental-websocket before 22), and child processes started on a line of their output:
// shared by the pages' test and their benchmark.
'use strict';
const fs = require('node:fs');
const { spawn } = require('node:child_process');

const PAGE_TIMEOUT_MS = 240000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A child process and the first line of its output matching `pattern`.
function startProcess(command, args, pattern, stream) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`${command} did not start:\n${seen}`)), 30000);
    child[stream].on('data', (chunk) => {
      seen += chunk;
      const found = pattern.exec(seen);
      if (found) {
        clearTimeout(timer);
        resolve({ child, found });
      }
    });
    child.on('exit', (status) => reject(new Error(`${command} ended (${status}):\n${seen}`)));
  });
}

// The DevTools protocol over the browser's WebSocket, one page target in flat mode.
class Browser {
  static async open(folder) {
    const sandbox = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    const { child, found } = await startProcess('chromium', ['--headless', ...sandbox, '--disable-gpu', '--no-first-run',
      `--user-data-dir=${folder}`, '--remote-debugging-port=0', 'about:blank'], /DevTools listening on (ws:\S+)/, 'stderr');
    const browser = new Browser(child, new WebSocket(found[1]));
    await new Promise((resolve, reject) => {
      browser.socket.onopen = resolve;
      browser.socket.onerror = reject;
    });
    return browser;
  }

  constructor(child, socket) {
    this.child = child;
    this.socket = socket;
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.console = [];
    socket.onmessage = (message) => {
      const data = JSON.parse(message.data);
      if (data.id && this.waiting.has(data.id)) {
        const { resolve, reject } = this.waiting.get(data.id);
        this.waiting.delete(data.id);
        if (data.error) reject(new Error(JSON.stringify(data.error)));
        else resolve(data.result);
      } else if (data.method) {
        for (const listener of this.listeners) listener(data);
      }
    };
  }

  send(method, params = {}, sessionId = this.session) {
    const id = this.next++;
    this.socket.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' }, undefined);
    this.session = (await this.send('Target.attachToTarget', { targetId, flatten: true }, undefined)).sessionId;
    await this.send('Page.enable');
    await this.send('Runtime.enable');
    await this.send('Log.enable');
    await this.send('Network.enable');
    // The page's rules object, as the loader hands it out, kept for the test as self.testRules.
    await this.send('Page.addScriptToEvaluateOnNewDocument', { source: `
      let view;
      Object.defineProperty(self, 'NomnikRulesView', { configurable: true, get: () => view, set(api) {
        const load = api.load;
        api.load = async (...args) => (self.testRules = await load(...args));
        view = api;
      } });` });
    this.posts = 0;  // scores the pages posted
    this.listeners.push((event) => {
      if (event.method === 'Network.requestWillBeSent' && event.params.request.method === 'POST' &&
          new URL(event.params.request.url).pathname === '/nomnik/api/scores') ++this.posts;
      if (event.method === 'Log.entryAdded') this.console.push(event.params.entry.text);
      if (event.method === 'Runtime.exceptionThrown') this.console.push(JSON.stringify(event.params.exceptionDetails));
    });
  }

  async size([width, height]) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: width < height });
  }

  async go(url) {
    await this.send('Page.navigate', { url });
    await this.waitFor('document.readyState === "complete"');
  }

  async evaluate(expression) {
    const reply = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (reply.exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(reply.exceptionDetails)}`);
    return reply.result.value;
  }

  async waitFor(expression, timeout = PAGE_TIMEOUT_MS) {
    const until = Date.now() + timeout;
    while (Date.now() < until) {
      try {
        if (await this.evaluate(expression)) return;
      } catch (error) {
        // the page is between documents
      }
      await sleep(100);
    }
    throw new Error(`timed out waiting for ${expression}; status: ${await this.text('status').catch(() => '?')}`);
  }

  text(id) {
    return this.evaluate(`document.getElementById(${JSON.stringify(id)}).textContent`);
  }

  async key(code, key, keyCode, text) {
    const common = { code, key, windowsVirtualKeyCode: keyCode };
    await this.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...common });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }

  // Answers requests whose address matches `pattern` with `answer(url, body)`'s {status, body}
  // (the real answer fetched first; with `instead`, the request never reaches the service),
  // until the returned stop is called.
  async intercept(pattern, answer, instead = false) {
    await this.send('Fetch.enable', { patterns: [{ urlPattern: pattern, requestStage: instead ? 'Request' : 'Response' }] });
    const listener = async (event) => {
      if (event.method !== 'Fetch.requestPaused') return;
      const { requestId, request } = event.params;
      let real = '';
      if (!instead) {
        const { body, base64Encoded } = await this.send('Fetch.getResponseBody', { requestId });
        real = base64Encoded ? Buffer.from(body, 'base64').toString() : body;
      }
      const made = answer(request.url, real);
      await this.send('Fetch.fulfillRequest', { requestId, responseCode: made.status,
        responseHeaders: [{ name: 'Content-Type', value: made.type }], body: Buffer.from(made.body).toString('base64') });
    };
    this.listeners.push(listener);
    return async () => {
      this.listeners = this.listeners.filter((other) => other !== listener);
      await this.send('Fetch.disable');
    };
  }

  close() {
    this.socket.close();
    this.child.kill();
  }
}

module.exports = { Browser, sleep, startProcess };
