// The golden replays on the WebAssembly build of the rules, under node: each plays to the
// events, ticks and score it was recorded with, both sought in one call and steered tick by
// tick through the C API, and seeking back gives the same game again.
//   node tests/replays/check_golden_wasm.js BUILD/web/nomnik_rules.js
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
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
}

main().catch((error) => {
  console.error(`FAIL: ${error.message}`);
  process.exit(1);
});
