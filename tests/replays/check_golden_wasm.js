// The golden replays on the WebAssembly build of the rules, under node: each plays to the
// events, ticks and score it was recorded with, both sought in one call and steered tick by
// tick through the C API, and seeking back gives the same game again. Then games of random
// steers on the shipped level and on random ones play to the same events as the native
// replay tool prints for them.
//   node tests/replays/check_golden_wasm.js BUILD/web/nomnik_rules.js [NATIVE_REPLAY_TOOL]
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const view = require('../../web/rules.js');
const data = path.join(__dirname, '../data/replays');

function checkReplay(rules, name, text, expected) {
  const header = rules.loadReplay(text);
  assert.equal(rules.seek(header.ticks), header.ticks, `${name}: ticks`);
  assert.notEqual(rules.outcome(), 'playing', `${name}: the game has not ended on its last tick`);
  assert.equal(rules.score(), header.score, `${name}: score`);
  assert.equal(rules.eventsText(), expected, `${name}: events`);

  // Back to the middle, then on to the end: the same game.
  const middle = Math.floor(header.ticks / 2);
  assert.equal(rules.seek(middle), middle);
  const beforeMiddle = expected.split('\n').filter((line) => line && Number(line.split(' ')[0]) < middle);
  assert.equal(rules.eventsText(), beforeMiddle.map((line) => line + '\n').join(''), `${name}: sought back`);
  rules.seek(header.ticks);
  assert.equal(rules.eventsText(), expected, `${name}: on from the middle`);

  // Steered from JavaScript, a tick at a time, with the events read after each.
  const { level, seed, steers } = view.replayGame(text);
  rules.newGame(level, seed);
  let outcome = 'playing';
  let events = '';
  while (outcome === 'playing' && rules.ticks() <= header.ticks) {
    outcome = rules.tick(steers.get(rules.ticks()) || '');
    for (const event of rules.tickEvents()) {
      events += `${event.tick} ${event.kind} ${event.row} ${event.col} ${event.value}\n`;
    }
  }
  assert.equal(rules.ticks(), header.ticks, `${name}: ticks steered`);
  assert.equal(events, expected, `${name}: events steered`);

  // The same game in version 2, with its rules, mode and game id.
  const v2 = text.replace(/^nomnik-replay 1\n/, 'nomnik-replay 2\nrules 1\nmode classic\ngame g_42-x\n');
  const named = rules.loadReplay(v2);
  assert.deepEqual([named.rules, named.mode, named.game, named.levelId], [1, 'classic', 'g_42-x', header.levelId]);
  rules.seek(named.ticks);
  assert.equal(rules.eventsText(), expected, `${name}: events in version 2`);
}

// A small generator of its own, so every run plays the same random games.
function generator(seed) {
  let state = seed >>> 0;
  return (below) => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) % below;
  };
}

// A replay of random steers, up to `ticks` long, on the level's rows (its score is not checked).
function randomReplay(rows, dice, ticks) {
  const seed = Array.from({ length: 16 }, () => '0123456789abcdef'[dice(16)]).join('');
  const tokens = [];
  let previous = 0;
  for (let tick = dice(30); tick < ticks; tick += 1 + dice(60)) {
    tokens.push(`${tick - previous}${'UDLRS'[dice(5)]}`);
    previous = tick;
  }
  return `nomnik-replay 1\nseed ${seed}\nticks ${ticks}\nscore 0\nlevel ${rows.length}\n${rows.join('\n')}\n` +
    `inputs ${tokens.length}\n${tokens.length ? tokens.join(' ') + '\n' : ''}`;
}

function checkAgainstNative(rules, tool, shippedRows) {
  const dice = generator(20261218);
  // Kept when a game differs, to be played again by hand.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'nomnik-wasm-replays-'));
  for (let game = 0; game < 24; ++game) {
    const rows = game % 2 === 0 ? shippedRows
      : Array.from({ length: 12 }, () => Array.from({ length: 18 }, () => (dice(4) === 0 ? '1' : '0')).join(''));
    const text = randomReplay(rows, dice, 2000 + dice(8000));
    const file = path.join(folder, `game-${game}.replay`);
    fs.writeFileSync(file, text);
    const native = execFileSync(tool, ['events', file], { encoding: 'utf8' });
    const header = rules.loadReplay(text);
    rules.seek(header.ticks);
    // The tool prints the score a game ended with: 0 for one still going.
    const ended = rules.outcome() !== 'playing';
    const summary = `${ended ? rules.outcome() : 'unfinished'} ${rules.ticks()} ${ended ? rules.score() : 0}`;
    assert.equal(`${summary}\n${rules.eventsText()}`, native, `random game ${game} (kept in ${file})`);
  }
  fs.rmSync(folder, { recursive: true, force: true });
}

function checkRefusals(rules) {
  assert.throws(() => rules.loadReplay('nomnik-replay 99\n'), /version/);
  assert.throws(() => rules.loadReplay('nomnik-replay 2\nrules 1\nmode sprint\n'), /mode/);
  assert.throws(() => rules.tick('X'), /unknown steer/);
  assert.throws(() => rules.newGame('0'.repeat(100000), '1'), /more than/);
}

async function main() {
  const glue = process.argv[2];
  if (!glue) throw new Error('usage: check_golden_wasm.js NOMNIK_RULES_JS');
  if (!fs.existsSync(glue)) throw new Error(`${glue} is missing: build the target nomnik_rules_wasm`);
  const factory = require(path.resolve(glue));
  const rules = await view.load(factory, fs.readFileSync(glue.replace(/\.js$/, '.wasm')));
  const replays = fs.readdirSync(data).filter((file) => file.endsWith('.replay')).sort();
  assert.ok(replays.length > 0, 'no golden replays');
  for (const file of replays) {
    const text = fs.readFileSync(path.join(data, file), 'utf8');
    const expected = fs.readFileSync(path.join(data, file.replace(/\.replay$/, '.events')), 'utf8');
    checkReplay(rules, file, text, expected);
  }
  checkRefusals(rules);
  console.log(`golden replays: ${replays.length} play as recorded with ${glue}`);
  const tool = process.argv[3];
  if (tool) {
    const shipped = view.replayGame(fs.readFileSync(path.join(data, replays[0]), 'utf8')).level.split('\n');
    checkAgainstNative(rules, tool, shipped);
    console.log(`random games: 24 play to the same events with ${tool}`);
  }
}

main().catch((error) => {
  console.error(`FAIL: ${error.message}`);
  process.exit(1);
});
