// The rules' ticks per second in WebAssembly under node, beside the native build's Google
// Benchmark figures (a JSON file of nomnik_bench with BM_RulesTick and BM_GoldenReplayTicks):
//   golden replays sought through inside the module, the same work as BM_GoldenReplayTicks;
//   the same games steered from JavaScript a tick at a time, as a page playing live does.
//   node bench/wasm_rules.js BUILD/web/nomnik_rules.js tests/data/replays NATIVE.json
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const view = require('../web/rules.js');

const SECONDS = 2;
const TARGET = 0.3;  // of native, for the sought replays

function replays(folder) {
  return fs
    .readdirSync(folder)
    .filter((file) => file.endsWith('.replay'))
    .sort()
    .map((file) => fs.readFileSync(path.join(folder, file), 'utf8'));
}

// The process's CPU seconds, all threads: Google Benchmark's rates are per CPU second too, so
// a busy machine's waits count in neither.
function cpuSeconds() {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1e6;
}

// Runs round() until SECONDS of CPU have passed; its ticks per CPU second.
function rate(round) {
  round();  // warm-up: the engine compiles the hot paths
  let ticks = 0;
  const start = cpuSeconds();
  let elapsed = 0;
  while (elapsed < SECONDS) {
    ticks += round();
    elapsed = cpuSeconds() - start;
  }
  return ticks / elapsed;
}

function sought(rules, texts) {
  const games = texts.map((text) => rules.loadReplay(text).ticks);
  return () => {
    let ticks = 0;
    texts.forEach((text, i) => {
      rules.loadReplay(text);
      ticks += rules.seek(games[i]);
    });
    return ticks;
  };
}

// The same games from their levels and seeds, with each tick's steers handed over.
function steered(rules, texts) {
  const games = texts.map(view.replayGame);
  return () => {
    let ticks = 0;
    for (const game of games) {
      rules.newGame(game.level, game.seed);
      while (rules.tick(game.steers.get(rules.ticks()) || '') === 'playing');
      ticks += rules.ticks();
    }
    return ticks;
  };
}

function nativeRate(file, name) {
  const run = JSON.parse(fs.readFileSync(file, 'utf8')).benchmarks.find((entry) => entry.name === name);
  return run ? run.items_per_second : NaN;
}

async function main() {
  const [glue, folder, nativeFile] = process.argv.slice(2);
  const factory = require(path.resolve(glue));
  const rules = await view.load(factory, fs.readFileSync(glue.replace(/\.js$/, '.wasm')));
  const texts = replays(folder);
  const native = nativeRate(nativeFile, 'BM_GoldenReplayTicks');
  const wasm = rate(sought(rules, texts));
  const live = rate(steered(rules, texts));
  const size = (file) => `${(fs.statSync(file).size / 1024).toFixed(1)} KiB`;
  const line = (name, value, ratio = '') =>
    console.log(`| ${name.padEnd(48)} | ${Math.round(value).toLocaleString('en').padStart(11)} | ${ratio.padEnd(26)} |`);

  console.log(`| ${'ticks per CPU second'.padEnd(48)} | ${'rate'.padStart(11)} | ${'against native'.padEnd(26)} |`);
  line('native, scripted games (BM_RulesTick)', nativeRate(nativeFile, 'BM_RulesTick'));
  line('native, golden replays (BM_GoldenReplayTicks)', native);
  const ratio = wasm / native;
  line('wasm under node, golden replays sought', wasm,
       `${ratio.toFixed(2)}x (target >= ${TARGET}x) ${ratio >= TARGET ? 'ok' : 'MISSED'}`);
  line('wasm under node, steered a tick at a time', live, `${(live / native).toFixed(2)}x`);
  console.log(`nomnik_rules.wasm ${size(glue.replace(/\.js$/, '.wasm'))}, glue nomnik_rules.js ${size(glue)}`);
}

main().catch((error) => {
  console.error(`wasm_rules.js: ${error.message}`);
  process.exit(1);
});
