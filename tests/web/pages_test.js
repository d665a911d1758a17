// The pages nomnik-scores serves, in headless Chromium against the real service (its own
// process on a free port with a temporary SQLite database, replays verified): the play page,
// steered by key events into the ghosts, plays a game to its result, posts it under a typed
// name, and the service lists it as verified; its watch page plays it to its end and shows
// its score. Bad input: an unknown score, a replay that does not parse, a replay that no longer
// earns its score, a game that expired before its end (nothing posted). Screenshots of both
// pages on a phone and a wide screen are kept in the test's folder (printed at the end).
//   node --experimental-websocket tests/web/pages_test.js BUILD/nomnik-scores
'use strict';
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const SIZES = { phone: [390, 844], phoneLandscape: [844, 390], wide: [1600, 1000] };
const PAGE_TIMEOUT_MS = 240000;
const KEYS = { U: ['ArrowUp', 38], D: ['ArrowDown', 40], L: ['ArrowLeft', 37], R: ['ArrowRight', 39] };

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
    // The page's rules object, as the loader hands it out, kept for the test as self.testRules.
    await this.send('Page.addScriptToEvaluateOnNewDocument', { source: `
      let view;
      Object.defineProperty(self, 'NomnikRulesView', { configurable: true, get: () => view, set(api) {
        const load = api.load;
        api.load = async (...args) => (self.testRules = await load(...args));
        view = api;
      } });` });
    this.listeners.push((event) => {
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
  // (the real answer fetched first), until the returned stop is called.
  async intercept(pattern, answer) {
    await this.send('Fetch.enable', { patterns: [{ urlPattern: pattern, requestStage: 'Response' }] });
    const listener = async (event) => {
      if (event.method !== 'Fetch.requestPaused') return;
      const { requestId, request } = event.params;
      const { body, base64Encoded } = await this.send('Fetch.getResponseBody', { requestId });
      const real = base64Encoded ? Buffer.from(body, 'base64').toString() : body;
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

// Run in the page on its rules object (which the page keeps to itself: the test catches it as
// rules.js hands it out, see newPage): the first step from the player's cell towards the nearest ghost, by breadth
// first over the open cells.
function stepTowardsGhost() {
  if (this.outcome() !== 'playing') return '';
  const window = this.window();
  const open = Array.from({ length: window.rows }, () => Array(window.columns).fill(true));
  for (const wall of this.walls()) open[wall.row][wall.col] = false;
  const player = this.player();
  const cellOf = (x, y) => [Math.floor((y + window.cell / 2) / window.cell), Math.floor((x + window.cell / 2) / window.cell)];
  const [row, col] = cellOf(player.x, player.y);
  const ghosts = new Set(this.ghosts().map((ghost) => cellOf(ghost.x, ghost.y).join(',')));
  const first = new Map([[`${row},${col}`, '']]);
  const queue = [[row, col]];
  const moves = [['U', 1, 0], ['D', -1, 0], ['L', 0, -1], ['R', 0, 1]];
  while (queue.length) {
    const [r, c] = queue.shift();
    const way = first.get(`${r},${c}`);
    if (ghosts.has(`${r},${c}`) && way) return way;
    for (const [letter, dr, dc] of moves) {
      const next = [r + dr, c + dc];
      const name = next.join(',');
      if (next[0] < 0 || next[1] < 0 || next[0] >= window.rows || next[1] >= window.columns) continue;
      if (!open[next[0]][next[1]] || first.has(name)) continue;
      first.set(name, way || letter);
      queue.push(next);
    }
  }
  return '';
}

async function rulesObject(browser) {
  const { result } = await browser.send('Runtime.evaluate', { expression: 'self.testRules' });
  assert.ok(result.objectId, 'the page made no rules object');
  return result.objectId;
}

// Steers the play page's game into the ghosts with arrow keys until the result shows.
async function playToResult(browser) {
  await browser.waitFor('document.getElementById("status").textContent.startsWith("Playing")');
  const rules = await rulesObject(browser);
  let last = '';
  while (await browser.evaluate('document.getElementById("result").hidden')) {
    const { result } = await browser.send('Runtime.callFunctionOn',
      { objectId: rules, functionDeclaration: stepTowardsGhost.toString(), returnByValue: true });
    if (result.value && result.value !== last) {
      const [key, code] = KEYS[result.value];
      await browser.key(key, key, code);
    }
    last = result.value;
    await sleep(50);
  }
}

async function scores(base) {
  return (await (await fetch(`${base}/nomnik/api/scores`)).json()).scores;
}

async function main() {
  const binary = path.resolve(process.argv[2] || '');
  assert.ok(fs.existsSync(binary), `${binary} is missing: build nomnik-scores`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'nomnik-pages-'));
  const service = await startProcess(binary, ['--port', '0', '--db', path.join(folder, 'scores.db'), '--verify-replays',
    '--quiet'], /listening on (\S+)/, 'stdout');
  const base = `http://${service.found[1]}`;
  let browser = null;
  try {
    browser = await Browser.open(path.join(folder, 'chromium'));
    await browser.newPage();

    // A game played to its result by keys, posted, listed as verified.
    await browser.size(SIZES.wide);
    await browser.go(`${base}/nomnik/play`);
    await browser.waitFor('document.getElementById("status").textContent.startsWith("Playing")');
    await browser.screenshot(path.join(folder, 'play-wide.png'));
    await browser.size(SIZES.phone);
    await browser.screenshot(path.join(folder, 'play-phone.png'));
    await browser.size(SIZES.phoneLandscape);
    await browser.screenshot(path.join(folder, 'play-phone-landscape.png'));
    await browser.size(SIZES.wide);
    await playToResult(browser);
    assert.equal(await browser.text('result-title'), 'GAME OVER!');
    const shown = Number((await browser.text('result-score')).replace('Your score: ', ''));
    await browser.screenshot(path.join(folder, 'result-wide.png'));
    await browser.evaluate('document.activeElement.id') === 'name' || assert.fail('the name entry has no focus');
    for (const letter of 'Tester') await browser.key(`Key${letter.toUpperCase()}`, letter, letter.toUpperCase().charCodeAt(0), letter);
    await browser.key('Enter', 'Enter', 13, '\r');
    await browser.waitFor('location.pathname === "/nomnik/"', 30000);
    const listed = (await scores(base)).find((row) => row.player === 'Tester');
    assert.ok(listed, 'the game is not listed');
    assert.equal(listed.score, shown);
    assert.equal(listed.verified, true);

    // Its watch page plays it to its end at ×4 and shows the listed score.
    await browser.go(`${base}/nomnik/watch/${listed.id}`);
    await browser.waitFor('!document.getElementById("play").disabled');
    assert.match(await browser.text('status'), new RegExp(`^Score ${listed.score} in `));
    await browser.screenshot(path.join(folder, 'watch-wide.png'));
    await browser.size(SIZES.phone);
    await browser.screenshot(path.join(folder, 'watch-phone.png'));
    await browser.evaluate('document.querySelector("[data-speed=\'4\']").click()');
    await browser.key('Space', ' ', 32, ' ');
    await browser.waitFor('document.getElementById("score").textContent.includes("Game over")');
    assert.equal(await browser.text('score'), `Score ${listed.score} · Lives 0 · Game over`);

    // Bad input.
    await browser.go(`${base}/nomnik/watch/999999`);
    await browser.waitFor('document.getElementById("status").textContent !== "Loading the game…"');
    assert.equal(await browser.text('status'), 'This score has no replay.');
    let stop = await browser.intercept('*/replay', () => ({ status: 200, type: 'text/plain', body: 'nomnik-replay 9\n' }));
    await browser.go(`${base}/nomnik/watch/${listed.id}`);
    await browser.waitFor('document.getElementById("status").textContent !== "Loading the game…"');
    assert.match(await browser.text('status'), /^The replay cannot be played: /);
    await stop();
    stop = await browser.intercept('*/replay', (url, real) => ({ status: 200, type: 'text/plain',
      body: real.replace(/^score \d+$/m, `score ${listed.score + 100}`) }));
    await browser.go(`${base}/nomnik/watch/${listed.id}`);
    await browser.waitFor('!document.getElementById("play").disabled');
    assert.match(await browser.text('status'), new RegExp(`this replay no longer earns it \\(it plays to ${listed.score}\\)`));
    await stop();

    // A game that expired before its end: said so, nothing posted.
    stop = await browser.intercept('*/nomnik/api/games', (url, real) => ({ status: 200, type: 'application/json',
      body: JSON.stringify({ ...JSON.parse(real), expires: Math.floor(Date.now() / 1000) }) }));
    await browser.go(`${base}/nomnik/play`);
    await playToResult(browser);
    await stop();
    assert.equal(await browser.text('result-status'), 'This game expired before it ended: its score cannot be recorded.');
    assert.equal(await browser.evaluate('document.getElementById("name").disabled'), true);
    assert.equal((await scores(base)).length, 1, 'an expired game was posted');

    assert.equal(browser.console.filter((line) => /Refused|Content Security Policy/.test(line)).length, 0,
      `the policy refused something:\n${browser.console.join('\n')}`);
  } finally {
    if (browser) browser.close();
    service.child.kill();
  }
  console.log(`pages: played, posted, listed as verified and watched; screenshots in ${folder}`);
}

main().catch((error) => {
  console.error(`FAIL: ${error.stack}`);
  process.exit(1);
});
