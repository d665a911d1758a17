// The pages nomnik-scores serves, in headless Chromium against the real service (its own
// process on a free port with a temporary SQLite database, replays verified): the play page,
// steered by key events into the ghosts, plays a game to its result, posts it under a typed
// name, and the service lists it as verified; its watch page plays it to its end and shows
// its player and score. The service's other level is played from its board's link on
// /nomnik/. Bad input: an unknown and a hidden score (404), a replay that does not parse, a
// replay that no longer earns its listed score, a refused score (not posted again), a game
// that expired before its end (nothing posted). Screenshots of both pages on a phone and a
// wide screen stay in a folder of their own, or $NOMNIK_E2E_KEEP (printed at the end).
//   node --experimental-websocket tests/web/pages_test.js BUILD/nomnik-scores
'use strict';
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const SIZES = { phone: [390, 844], phoneLandscape: [844, 390], wide: [1600, 1000] };
const KEYS = { U: ['ArrowUp', 38], D: ['ArrowDown', 40], L: ['ArrowLeft', 37], R: ['ArrowRight', 39] };

const { Browser, sleep, startProcess } = require('./devtools.js');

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

async function scores(base, level) {
  return (await (await fetch(`${base}/nomnik/api/scores${level ? `?level=${level}` : ''}`)).json()).scores;
}

// The shipped level with one more open cell: a second level for the service to accept.
function otherLevel(folder) {
  const rows = fs.readFileSync(path.join(__dirname, '../../src/logic/field'), 'utf8').split('\n');
  rows[1] = `${rows[1].slice(0, 2)}0${rows[1].slice(3)}`;
  const file = path.join(folder, 'other-level');
  fs.writeFileSync(file, rows.join('\n'));
  return file;
}

// Types the name on the result screen and presses Enter.
async function typeName(browser, name) {
  for (const letter of name) await browser.key(`Key${letter.toUpperCase()}`, letter, letter.toUpperCase().charCodeAt(0), letter);
  await browser.key('Enter', 'Enter', 13, '\r');
}

async function status(base, target) {
  return (await fetch(`${base}${target}`)).status;
}

async function main() {
  const binary = path.resolve(process.argv[2] || '');
  assert.ok(fs.existsSync(binary), `${binary} is missing: build nomnik-scores`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'nomnik-pages-'));
  const shots = process.env.NOMNIK_E2E_KEEP || fs.mkdtempSync(path.join(os.tmpdir(), 'nomnik-pages-shots-'));
  const database = path.join(folder, 'scores.db');
  const service = await startProcess(binary, ['--port', '0', '--db', database, '--verify-replays',
    '--level', otherLevel(folder), '--quiet'], /listening on (\S+)/, 'stdout');
  const base = `http://${service.found[1]}`;
  let browser = null;
  try {
    browser = await Browser.open(path.join(folder, 'chromium'));
    await browser.newPage();

    // A game played to its result by keys, posted, listed as verified.
    await browser.size(SIZES.wide);
    await browser.go(`${base}/nomnik/play`);
    await browser.waitFor('document.getElementById("status").textContent.startsWith("Playing")');
    await browser.screenshot(path.join(shots, 'play-wide.png'));
    await browser.size(SIZES.phone);
    await browser.screenshot(path.join(shots, 'play-phone.png'));
    await browser.size(SIZES.phoneLandscape);
    await browser.screenshot(path.join(shots, 'play-phone-landscape.png'));
    await browser.size(SIZES.wide);
    await playToResult(browser);
    assert.equal(await browser.text('result-title'), 'GAME OVER!');
    const shown = Number((await browser.text('result-score')).replace('Your score: ', ''));
    await browser.screenshot(path.join(shots, 'result-wide.png'));
    await browser.evaluate('document.activeElement.id') === 'name' || assert.fail('the name entry has no focus');
    await typeName(browser, 'Tester');
    await browser.waitFor('location.pathname === "/nomnik/"', 30000);
    assert.equal(browser.posts, 1);
    const listed = (await scores(base)).find((row) => row.player === 'Tester');
    assert.ok(listed, 'the game is not listed');
    assert.equal(listed.score, shown);
    assert.equal(listed.verified, true);

    // Its watch page plays it to its end at ×4 and shows the listed score.
    await browser.go(`${base}/nomnik/watch/${listed.id}`);
    await browser.waitFor('!document.getElementById("play").disabled');
    assert.match(await browser.text('status'), new RegExp(`^Score ${listed.score} in `));
    const shippedLevel = await browser.evaluate('self.testRules.levelId()');
    assert.equal(await browser.text('player'), `Tester on level ${shippedLevel}, ${listed.ticks.toLocaleString('en')} ticks`);
    await browser.screenshot(path.join(shots, 'watch-wide.png'));
    await browser.size(SIZES.phone);
    await browser.screenshot(path.join(shots, 'watch-phone.png'));
    await browser.evaluate('document.querySelector("[data-speed=\'4\']").click()');
    await browser.key('Space', ' ', 32, ' ');
    await browser.waitFor('document.getElementById("score").textContent.includes("Game over")');
    assert.equal(await browser.text('score'), `Score ${listed.score} · Lives 0 · Game over`);

    // Bad input: an unknown score and a hidden one are not found, by the page nor the API.
    const hide = (verb) => new Promise((resolve, reject) => {
      const child = spawn(binary, [verb, String(listed.id), '--db', database, '--reason', 'a test'], { stdio: 'ignore' });
      child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`${verb} ended with ${code}`))));
    });
    for (const [id, before] of [['999999', null], [listed.id, () => hide('hide')]]) {
      if (before) await before();
      for (const target of [`/nomnik/api/scores/${id}`, `/nomnik/api/scores/${id}/replay`]) {
        assert.equal(await status(base, target), 404, target);
      }
      await browser.go(`${base}/nomnik/watch/${id}`);
      await browser.waitFor('document.getElementById("status").textContent !== "Loading the game…"');
      assert.equal(await browser.text('status'), 'This score has no replay.');
      assert.equal(await browser.text('player'), '');
    }
    await hide('unhide');
    let stop = await browser.intercept('*/replay', () => ({ status: 200, type: 'text/plain', body: 'nomnik-replay 9\n' }));
    await browser.go(`${base}/nomnik/watch/${listed.id}`);
    await browser.waitFor('document.getElementById("status").textContent !== "Loading the game…"');
    assert.match(await browser.text('status'), /^The replay cannot be played: /);
    await stop();
    // A replay that claims another score than it earns, and a row listed with another score
    // than its replay earns.
    const unearned = [
      ['*/replay', (real) => real.replace(/^score \d+$/m, `score ${listed.score + 100}`),
        `^Score ${listed.score} in .*: this replay claims ${listed.score + 100}, not the listed score\\.$`],
      [`*/nomnik/api/scores/${listed.id}`, (real) => JSON.stringify({ ...JSON.parse(real), score: listed.score + 100 }),
        `^Score ${listed.score + 100} in .*: this replay no longer earns it \\(it plays to ${listed.score}\\)\\.$`],
    ];
    for (const [pattern, change, said] of unearned) {
      stop = await browser.intercept(pattern, (url, real) => ({ status: 200, type: 'text/plain', body: change(real) }));
      await browser.go(`${base}/nomnik/watch/${listed.id}`);
      await browser.waitFor('!document.getElementById("play").disabled');
      await stop();
      assert.match(await browser.text('status'), new RegExp(said));
      assert.equal(await browser.evaluate('document.getElementById("status").classList.contains("unearned")'), true);
    }
    await browser.size(SIZES.phone);
    await browser.screenshot(path.join(shots, 'watch-unearned-phone.png'));
    await browser.size(SIZES.wide);

    // The other level, from its board's link on the top ten page: played, posted, listed on
    // its own board and watched.
    const otherId = (await (await fetch(`${base}/nomnik/`)).text())
      .match(/href="\/nomnik\/play\?level=([0-9a-f]{16})"/g).map((link) => link.slice(-17, -1))
      .find((level) => level !== shippedLevel);
    assert.ok(otherId, 'the top ten page links to no other level to play');
    await browser.go(`${base}/nomnik/`);
    await browser.screenshot(path.join(shots, 'top-ten-wide.png'));
    await browser.evaluate(`document.querySelector('a[href="/nomnik/play?level=${otherId}"]').click()`);
    await browser.waitFor('location.pathname === "/nomnik/play"', 30000);
    await browser.waitFor('document.getElementById("status").textContent.startsWith("Playing")');
    await browser.screenshot(path.join(shots, 'play-other-level-wide.png'));
    await playToResult(browser);
    assert.equal(await browser.evaluate('self.testRules.levelId()'), otherId);
    await typeName(browser, 'Lev');
    await browser.waitFor('location.pathname === "/nomnik/"', 30000);
    const onOther = (await scores(base, otherId)).find((row) => row.player === 'Lev');
    assert.ok(onOther && onOther.verified, 'the other level\'s game is not listed as verified on its board');
    assert.equal((await scores(base)).filter((row) => row.player === 'Lev').length, 0);
    await browser.go(`${base}/nomnik/watch/${onOther.id}`);
    await browser.waitFor('!document.getElementById("play").disabled');
    assert.match(await browser.text('player'), new RegExp(`^Lev on level ${otherId}, `));
    await browser.go(`${base}/nomnik/play?level=0123456789abcdef`);
    await browser.waitFor('document.getElementById("status").textContent !== "Loading the game…"');
    assert.equal(await browser.text('status'), 'The game cannot start: this service does not play that level');

    // A refused score says why and is not posted again.
    stop = await browser.intercept('*/nomnik/api/scores', () => ({ status: 422, type: 'application/json',
      body: JSON.stringify({ success: false, error: 'a test refusal' }) }), true);
    await browser.go(`${base}/nomnik/play`);
    await playToResult(browser);
    const postsBefore = browser.posts;
    await typeName(browser, 'Twice');
    await browser.waitFor('document.getElementById("result-status").textContent.includes("a test refusal")', 30000);
    await browser.key('Enter', 'Enter', 13, '\r');
    await sleep(500);
    await stop();
    assert.equal(browser.posts - postsBefore, 1, 'a refused score was posted again');
    assert.equal(await browser.evaluate('document.getElementById("name").disabled'), true);

    // A game that expired before its end: said so, nothing posted.
    stop = await browser.intercept('*/nomnik/api/games', (url, real) => ({ status: 200, type: 'application/json',
      body: JSON.stringify({ ...JSON.parse(real), expires: Math.floor(Date.now() / 1000) }) }));
    await browser.go(`${base}/nomnik/play`);
    const postsBeforeExpired = browser.posts;
    await playToResult(browser);
    await stop();
    assert.equal(await browser.text('result-status'), 'This game expired before it ended: its score cannot be recorded.');
    assert.equal(await browser.evaluate('document.getElementById("name").disabled'), true);
    await browser.size(SIZES.phone);
    await browser.screenshot(path.join(shots, 'result-expired-phone.png'));
    await browser.key('Enter', 'Enter', 13, '\r');
    await sleep(500);
    assert.equal(browser.posts, postsBeforeExpired, 'an expired game was posted');
    assert.equal((await scores(base)).length, 1, 'an expired game was listed');

    assert.equal(browser.console.filter((line) => /Refused|Content Security Policy/.test(line)).length, 0,
      `the policy refused something:\n${browser.console.join('\n')}`);
  } finally {
    for (const child of [browser && browser.child, service.child].filter(Boolean)) {
      const ended = new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', resolve)));
      if (browser && child === browser.child) browser.close();
      else child.kill();
      await ended;
    }
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log(`pages: played, posted, listed as verified and watched; screenshots in ${shots}`);
}

main().catch((error) => {
  console.error(`FAIL: ${error.stack}`);
  process.exit(1);
});
