// The browser's pages as nomnik-scores serves them, beside their targets: the bytes of each page
// with every file it loads (as served, and as the HAProxy example sends them, compressed); the watch page's first frame after its request, in headless Chromium, for a game the
// service issued and lists (the scripted player's shortest of a few, posted once it could have
// been played); a scrub to the last tick of a ten-minute game (36,000 ticks), until the frame
// that shows it.
//   node --experimental-websocket bench/web_pages.js BUILD/nomnik-scores BUILD/nomnik-replay-tool
// The ten-minute game is made with the replay tool on the shipped maze twice as wide, its ghosts
// shut in a wall (no bot of ours lasts ten minutes beside them): a scrub through it runs the
// ticks without the ghosts' path searches, so the same scrub is also timed through the longest
// game the greedy bot plays, its seek scaled to 36,000 ticks.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const zlib = require('node:zlib');

const { Browser, sleep, startProcess } = require('../tests/web/devtools.js');

const SOURCE = path.join(__dirname, '..');
const TEN_MINUTES = 36000;
const PLAY_PAGE_KB = 150;
const FIRST_FRAME_MS = 1000;
const SCRUB_MS = 100;
const RUNS = 5;
const WATCHED = 424242;  // the id the benchmark's replay is served under

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const verdict = (ok) => (ok ? 'ok' : 'MISSED');

// What the HAProxy example (server/deploy/haproxy.cfg) compresses; the rest goes as it is.
const COMPRESSED_TYPES = ['text/javascript', 'text/css', 'application/wasm'];

// A page and every file it names under /nomnik/web/: bytes as served, and as the HAProxy
// example sends them (gzip at zlib's default level where it compresses).
async function pageBytes(base, page) {
  const html = await (await fetch(base + page)).text();
  const files = [...new Set([...html.matchAll(/(?:href|src)="(\/nomnik\/web\/[^"]+)"/g)].map((found) => found[1]))];
  let served = Buffer.byteLength(html);
  let compressed = served;
  for (const file of files) {
    const reply = await fetch(base + file);
    const body = Buffer.from(await reply.arrayBuffer());
    const type = (reply.headers.get('content-type') || '').split(';')[0];
    served += body.length;
    compressed += COMPRESSED_TYPES.includes(type) ? zlib.gzipSync(body, { level: 6 }).length : body.length;
  }
  return { files: files.length + 1, served, compressed };
}

// The shipped maze twice as wide, the ghosts' start cell and its neighbours walled in.
function longLevel(folder) {
  const rows = fs.readFileSync(path.join(SOURCE, 'src/logic/field'), 'utf8').split('\n').slice(0, 12).map((row) => row.slice(0, 18));
  for (const row of [6, 7, 8]) rows[row] = `${rows[row].slice(0, 9)}111${rows[row].slice(12)}`;
  const file = path.join(folder, 'long-level');
  fs.writeFileSync(file, rows.map((row) => row + row).join('\n') + '\n');
  return file;
}

// The longest of a few greedy-bot games on the shipped level.
function longestBotGame(tool, folder) {
  let longest = '';
  for (let seed = 1; seed <= 8; ++seed) {
    execFileSync(tool, ['record-bot', path.join(SOURCE, 'src/logic/field'), String(seed), 'hunt', path.join(folder, 'bot')],
      { stdio: 'ignore' });
    const text = fs.readFileSync(path.join(folder, 'bot.replay'), 'utf8');
    const ticks = (text) => Number(/^ticks (\d+)$/m.exec(text)[1]);
    if (!longest || ticks(text) > ticks(longest)) longest = text;
  }
  return longest;
}

// A game issued by the service, played by the scripted player (the shortest of a few), posted
// as soon as it could have been played; its row's id.
async function listedGame(base, tool, folder) {
  const issued = await (await fetch(`${base}/nomnik/api/games`, { method: 'POST', body: '{}',
    headers: { 'Content-Type': 'application/json' } })).json();
  const ticks = (text) => Number(/^ticks (\d+)$/m.exec(text)[1]);
  let shortest = '';
  for (let player = 1; player <= 6; ++player) {
    execFileSync(tool, ['record', path.join(SOURCE, 'src/logic/field'), BigInt(`0x${issued.seed}`).toString(), String(player),
      path.join(folder, 'listed')], { stdio: 'ignore' });
    const text = fs.readFileSync(path.join(folder, 'listed.replay'), 'utf8');
    if (!shortest || ticks(text) < ticks(shortest)) shortest = text;
  }
  const replay = shortest.replace(/^game .*$/m, `game ${issued.game}`);
  await sleep((ticks(replay) / 60) * 1000 + 500);
  const score = Number(/^score (-?\d+)$/m.exec(replay)[1]);
  const posted = await fetch(`${base}/nomnik/api/scores`, { method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ name: 'Bench', score, replay }) });
  if (!posted.ok) throw new Error(`the service refused the bench's game: ${await posted.text()}`);
  const rows = (await (await fetch(`${base}/nomnik/api/scores`)).json()).scores;
  return { id: rows.find((row) => row.player === 'Bench').id, ticks: ticks(replay) };
}

// Serves `replay` as the score WATCHED (its row and its replay), in place of the service's own.
async function serveReplay(browser, replay) {
  return browser.intercept(`*/nomnik/api/scores/${WATCHED}*`, (url) => (url.endsWith('/replay')
    ? { status: 200, type: 'text/plain', body: replay }
    : { status: 200, type: 'application/json', body: JSON.stringify({ id: WATCHED, player: 'Bench', score: 0 }) }), true);
}

// The watch page's first frame after its request, in milliseconds: with an empty cache, and again
// with the files cached.
async function firstFrames(browser, base, id) {
  const times = { cold: [], warm: [] };
  for (const kind of ['cold', 'warm']) {
    await browser.send('Network.setCacheDisabled', { cacheDisabled: kind === 'cold' });
    for (let run = 0; run < RUNS; ++run) {
      await browser.go(`${base}/nomnik/watch/${id}`);
      await browser.waitFor('performance.getEntriesByName("nomnik-first-frame").length > 0', 60000);
      times[kind].push(await browser.evaluate('performance.getEntriesByName("nomnik-first-frame")[0].startTime'));
    }
  }
  await browser.send('Network.setCacheDisabled', { cacheDisabled: false });
  return times;
}

// From tick 0 to the last tick with the scrubber, per run in milliseconds: until the seek and its
// drawing return (`seek`), and until the next frame is shown (`shown`).
async function scrubs(browser, base) {
  await browser.go(`${base}/nomnik/watch/${WATCHED}`);
  await browser.waitFor('!document.getElementById("play").disabled', 60000);
  return browser.evaluate(`(async () => {
    const scrubber = document.getElementById('scrubber');
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const seek = [];
    const shown = [];
    for (let run = 0; run < ${RUNS}; ++run) {
      scrubber.value = '0';
      scrubber.dispatchEvent(new Event('input'));
      await frame();
      const start = performance.now();
      scrubber.value = scrubber.max;
      scrubber.dispatchEvent(new Event('input'));
      seek.push(performance.now() - start);
      await frame();
      shown.push(performance.now() - start);
    }
    return { seek, shown, ticks: Number(scrubber.max), reached: self.testRules.ticks() };
  })()`);
}

async function main() {
  const [service, tool] = process.argv.slice(2).map((file) => path.resolve(file));
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'nomnik-web-bench-'));
  const scores = await startProcess(service, ['--port', '0', '--db', path.join(folder, 'scores.db'), '--verify-replays', '--quiet'],
    /listening on (\S+)/, 'stdout');
  const base = `http://${scores.found[1]}`;
  let browser = null;
  try {
    // Its wait for the game's length overlaps the bytes' count.
    const listing = listedGame(base, tool, folder);
    console.log(`| ${'page with its files'.padEnd(30)} | ${'files'.padStart(5)} | ${'as served'.padStart(10)} | ${'haproxy'.padStart(10)} | ${'target'.padEnd(22)} | ${''.padEnd(6)} |`);
    console.log(`|${'-'.repeat(32)}|${'-'.repeat(7)}|${'-'.repeat(12)}|${'-'.repeat(12)}|${'-'.repeat(24)}|${'-'.repeat(8)}|`);
    for (const [page, target] of [['/nomnik/play', PLAY_PAGE_KB], ['/nomnik/watch/1', null]]) {
      const bytes = await pageBytes(base, page);
      const kb = (count) => `${(count / 1024).toFixed(1)} KiB`;
      console.log(`| ${page.padEnd(30)} | ${String(bytes.files).padStart(5)} | ${kb(bytes.served).padStart(10)} | ${kb(bytes.compressed).padStart(10)} | ${(target ? `<= ${target} KB on the wire` : '(recorded)').padEnd(22)} | ${(target ? verdict(bytes.compressed <= target * 1000) : '').padEnd(6)} |`);
    }
    console.log('(nomnik-scores compresses nothing itself; "haproxy": as the HAProxy example sends them, scripts, style and wasm gzipped)');

    execFileSync(tool, ['record', longLevel(folder), '1', '5', path.join(folder, 'ten-minutes'), String(TEN_MINUTES)],
      { stdio: 'ignore' });
    const game = fs.readFileSync(path.join(folder, 'ten-minutes.replay'), 'utf8');
    const botGame = longestBotGame(tool, folder);

    browser = await Browser.open(path.join(folder, 'chromium'));
    await browser.newPage();
    await browser.size([1600, 1000]);
    const listed = await listing;
    const first = await firstFrames(browser, base, listed.id);
    let stop = await serveReplay(browser, game);
    const scrub = await scrubs(browser, base);
    await stop();
    stop = await serveReplay(browser, botGame);
    const botScrub = await scrubs(browser, base);
    await stop();

    const ms = (value) => `${value.toFixed(0)} ms`;
    console.log();
    console.log(`watch page of a listed game (${listed.ticks} ticks), first frame after the request (${RUNS} runs each; the median is judged):`);
    console.log(`  empty cache: median ${ms(median(first.cold))}, worst ${ms(Math.max(...first.cold))} ` +
      `(<= ${FIRST_FRAME_MS} ms: ${verdict(median(first.cold) <= FIRST_FRAME_MS)})`);
    console.log(`  files cached: median ${ms(median(first.warm))}, worst ${ms(Math.max(...first.warm))} ` +
      `(<= ${FIRST_FRAME_MS} ms: ${verdict(median(first.warm) <= FIRST_FRAME_MS)})`);
    console.log(`scrub from tick 0 to the last tick, until its frame shows (${RUNS} runs; in brackets the seek alone):`);
    console.log(`  ten-minute game, ${scrub.ticks} ticks (ghosts shut in; reached tick ${scrub.reached}): ` +
      `median ${ms(median(scrub.shown))} (${ms(median(scrub.seek))}), worst ${ms(Math.max(...scrub.shown))} ` +
      `(<= ${SCRUB_MS} ms: ${verdict(median(scrub.shown) <= SCRUB_MS)})`);
    // The seek scales with the ticks; the wait for the frame does not.
    const seek = median(botScrub.seek);
    const scaled = (seek * TEN_MINUTES) / botScrub.reached + (median(botScrub.shown) - seek);
    console.log(`  greedy bot's longest Hunt game, ${botScrub.reached} ticks: median ${ms(median(botScrub.shown))} ` +
      `(${ms(seek)}); its seek scaled to ${TEN_MINUTES} ticks: ${ms(scaled)} (<= ${SCRUB_MS} ms: ${verdict(scaled <= SCRUB_MS)})`);
    console.log(`(load average over the last minute: ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores)`);
  } finally {
    for (const child of [browser && browser.child, scores.child].filter(Boolean)) {
      const ended = new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', resolve)));
      if (child === (browser && browser.child)) browser.close();
      else child.kill();
      await ended;
    }
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`web pages bench: ${error.stack}`);
  process.exit(1);
});
