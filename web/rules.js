// The rules in WebAssembly as plain JavaScript objects, for the watch page and for node (the
// golden replay test and the benchmark). Wraps the C API of rules_api.cpp; no dependencies.
//   const rules = await NomnikRulesView.load(NomnikRules, wasmBytes);  // wasmBytes: optional
(function (root) {
  'use strict';

  const OUTCOMES = ['playing', 'game-over', 'won', 'restart'];
  const EVENT_KINDS = ['seed', 'big-seed', 'cherry', 'cherry-placed', 'life-lost', 'game-over', 'won', 'restart'];

  class Rules {
    constructor(module) {
      this.m = module;
    }

    // Calls fn with a C copy of text, freed afterwards.
    withString(text, fn) {
      const size = this.m.lengthBytesUTF8(text) + 1;
      const pointer = this.m._malloc(size);
      try {
        this.m.stringToUTF8(text, pointer, size);
        return fn(pointer);
      } finally {
        this.m._free(pointer);
      }
    }

    error() {
      return this.m.UTF8ToString(this.m._nomnik_error());
    }

    check(ok) {
      if (!ok) throw new Error(this.error());
    }

    // A new game on the level's rows text and a seed of 16 hex digits.
    newGame(levelText, seedHex) {
      const seed = seedHex.padStart(16, '0');
      const high = parseInt(seed.slice(0, 8), 16);
      const low = parseInt(seed.slice(8), 16);
      this.check(this.withString(levelText, (text) => this.m._nomnik_new_game(text, high, low)));
    }

    // One tick taking the steers ("" or letters of UDLRS in order); the outcome after it.
    tick(steers = '') {
      const outcome = this.withString(steers, (text) => this.m._nomnik_tick(text));
      this.check(outcome >= 0);
      return OUTCOMES[outcome];
    }

    loadReplay(text) {
      this.check(this.withString(text, (pointer) => this.m._nomnik_load_replay(pointer)));
      return {
        ticks: this.m._nomnik_replay_ticks(),
        score: this.m._nomnik_replay_score(),
        seed: this.m.UTF8ToString(this.m._nomnik_replay_seed()),
        inputs: this.m._nomnik_replay_inputs(),
        rules: this.m._nomnik_replay_rules(),
        mode: this.m.UTF8ToString(this.m._nomnik_replay_mode()),
        game: this.m.UTF8ToString(this.m._nomnik_replay_game()),
        levelId: this.levelId(),
      };
    }

    // Plays the loaded replay to the tick (at most its end); the ticks run.
    seek(tick) {
      const ticks = this.m._nomnik_replay_seek(tick);
      this.check(ticks >= 0);
      return ticks;
    }

    outcome() {
      return OUTCOMES[this.m._nomnik_outcome()];
    }
    ticks() {
      return this.m._nomnik_ticks();
    }
    score() {
      return this.m._nomnik_score();
    }
    lives() {
      return this.m._nomnik_lives();
    }
    levelId() {
      return this.m.UTF8ToString(this.m._nomnik_level_id());
    }
    eventsText() {
      return this.m.UTF8ToString(this.m._nomnik_events_text());
    }

    // The records a list call left in the buffer, as objects with these fields.
    records(count, fields) {
      const start = this.m._nomnik_list_data() >> 2;
      const heap = this.m.HEAP32;
      const list = [];
      for (let i = 0; i < count; ++i) {
        const record = {};
        fields.forEach((field, j) => {
          record[field] = heap[start + i * fields.length + j];
        });
        list.push(record);
      }
      return list;
    }

    walls() {
      return this.records(this.m._nomnik_walls(), ['row', 'col']);
    }
    seeds() {
      return this.records(this.m._nomnik_seeds(), ['row', 'col', 'x', 'y']);
    }
    bigSeeds() {
      return this.records(this.m._nomnik_big_seeds(), ['row', 'col', 'x', 'y']);
    }
    cherry() {
      return this.records(this.m._nomnik_cherry(), ['row', 'col', 'x', 'y'])[0] || null;
    }
    ghosts() {
      return this.records(this.m._nomnik_ghosts(), ['x', 'y', 'row', 'col']);
    }
    player() {
      const fields = ['x', 'y', 'width', 'height', 'dx', 'dy', 'nextDx', 'nextDy', 'moving'];
      return this.records(this.m._nomnik_player(), fields)[0] || null;
    }
    tickEvents() {
      return this.records(this.m._nomnik_tick_events(), ['tick', 'kind', 'row', 'col', 'value']).map((event) => ({
        ...event,
        kind: EVENT_KINDS[event.kind],
      }));
    }

    // The window in cells and a cell's size in pixels.
    window() {
      return {
        columns: this.m._nomnik_window_columns(),
        rows: this.m._nomnik_window_rows(),
        cell: this.m._nomnik_cell_size(),
      };
    }
  }

  // A replay's level rows, seed and steers by tick, read from its text: what a page playing
  // it live hands to newGame and tick.
  function replayGame(text) {
    const lines = text.split('\n');
    const seed = lines.find((line) => line.startsWith('seed ')).slice(5);
    const at = lines.findIndex((line) => line.startsWith('level '));
    const level = lines.slice(at + 1, at + 1 + Number(lines[at].slice(6))).join('\n');
    const inputs = lines.slice(lines.findIndex((line) => line.startsWith('inputs ')) + 1).join(' ');
    const steers = new Map();
    let tick = 0;
    for (const token of inputs.split(/\s+/).filter(Boolean)) {
      tick += Number(token.slice(0, -1));
      steers.set(tick, (steers.get(tick) || '') + token.slice(-1));
    }
    return { level, seed, steers };
  }

  // Instantiates the module (the glue's factory) and wraps it. Node's fetch takes no file
  // path, so there the wasm bytes are handed over.
  async function load(factory, wasmBinary) {
    const options = wasmBinary ? { wasmBinary } : {};
    return new Rules(await factory(options));
  }

  const api = { load, replayGame, Rules, OUTCOMES, EVENT_KINDS };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.NomnikRulesView = api;
})(typeof self !== 'undefined' ? self : this);
