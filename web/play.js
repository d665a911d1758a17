// The play page: a new game from the score service, played in the browser with the rules in
// WebAssembly at 60 ticks a second, its replay recorded as the game writes it and posted with
// the name typed on the result screen. /nomnik/play?level=ID plays another of the service's
// levels than the shipped one. Keys as in the game: W A S D or the arrows steer, Space
// stops, Esc or P pauses; on a touch screen a swipe steers.
(function () {
  'use strict';

  const TICK_MS = 1000 / 60;
  // A frame late by more than half a second runs half a second of ticks; the rest is dropped.
  const MAX_TICKS_PER_FRAME = 30;
  const SWIPE_PIXELS = 24;
  const KEYS = {
    KeyW: 'U', ArrowUp: 'U', KeyS: 'D', ArrowDown: 'D', KeyA: 'L', ArrowLeft: 'L', KeyD: 'R', ArrowRight: 'R', Space: 'S',
  };
  const REFUSALS = {
    400: 'The service refused this name or score',
    409: 'This game was recorded already, or it was posted sooner than it could be played',
    422: 'The service played this game again and it did not earn its score',
    429: 'Too many scores from here just now: press ENTER again in a minute',
    503: 'The score service is unavailable: press ENTER again later',
  };

  const canvas = document.getElementById('field');
  const status = document.getElementById('status');
  const scoreLine = document.getElementById('score');
  const result = document.getElementById('result');
  const resultTitle = document.getElementById('result-title');
  const resultScore = document.getElementById('result-score');
  const resultStatus = document.getElementById('result-status');
  const nameField = document.getElementById('name');
  const view = NomnikFieldView.create(canvas, () => {
    if (rules && game) view.draw(rules);
  });

  let rules = null;
  let levelText = '';
  // The level asked for in the address (16 hex digits), or null for the shipped one.
  const askedLevel = (() => {
    const level = new URLSearchParams(window.location.search).get('level');
    return level && /^[0-9a-f]{16}$/.test(level) ? level : null;
  })();
  let game = null;  // as the service issued it: { game, seed, level, expires }
  let running = false;
  let paused = false;
  let pending = '';  // steers taken since the last tick, in order
  let owed = 0;  // milliseconds not yet run as ticks
  let lastFrame = 0;
  let replay = '';
  let finalScore = 0;
  let posting = false;
  let done = false;  // posted, or refused for good: nothing is posted twice

  function showScore() {
    scoreLine.textContent = `Score ${rules.score()} · Lives ${Math.max(rules.lives(), 0)}`;
  }

  async function refusal(reply) {
    try {
      const body = await reply.json();
      if (body && typeof body.error === 'string') return body.error;
    } catch (error) {
      // not JSON: the status says enough
    }
    return `status ${reply.status}`;
  }

  // A game issued by the service on the level this page plays.
  async function newGame() {
    const reply = await fetch('/nomnik/api/games', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(askedLevel ? { level: askedLevel } : {}),
    });
    if (!reply.ok) throw new Error(`The score service cannot start a game now (${await refusal(reply)}).`);
    const issued = await reply.json();
    rules.newGame(levelText, issued.seed);
    if (rules.levelId() !== issued.level) throw new Error('The service chose a level this page does not have.');
    return issued;
  }

  async function begin() {
    try {
      game = await newGame();
    } catch (error) {
      status.textContent = error.message;
      return;
    }
    view.size(rules);
    view.draw(rules);
    showScore();
    status.textContent = 'Playing: Esc or P pauses';
    running = true;
    paused = false;
    pending = '';
    owed = 0;
    lastFrame = performance.now();
    canvas.focus();
    window.requestAnimationFrame(frame);
  }

  // Fixed 1/60 s ticks whatever the screen's rate: the time since the last frame is run as
  // whole ticks, the remainder kept for the next frame.
  function frame(now) {
    if (!running) return;
    if (!paused) {
      owed += Math.max(0, now - lastFrame);
      let ran = 0;
      while (owed >= TICK_MS && ran < MAX_TICKS_PER_FRAME && running) {
        owed -= TICK_MS;
        ++ran;
        tick();
      }
      if (ran === MAX_TICKS_PER_FRAME) owed = Math.min(owed, TICK_MS);
      view.draw(rules);
      showScore();
    }
    lastFrame = now;
    if (running) window.requestAnimationFrame(frame);
  }

  function tick() {
    const outcome = rules.tick(pending);
    pending = '';
    if (outcome === 'restart') {
      // A level cleared too soon is played again, as a new game.
      running = false;
      status.textContent = 'Cleared too soon: a new game';
      begin();
    } else if (outcome !== 'playing') {
      end(outcome);
    }
  }

  function end(outcome) {
    running = false;
    finalScore = rules.score();
    replay = rules.recordedReplay(game.game);
    showScore();
    status.textContent = outcome === 'won' ? 'The maze is cleared' : 'The last life is lost';
    resultTitle.textContent = outcome === 'won' ? 'YOU WIN!' : 'GAME OVER!';
    resultTitle.className = `result-title ${outcome === 'won' ? 'won' : 'lost'}`;
    resultScore.textContent = `Your score: ${finalScore}`;
    result.hidden = false;
    if (Date.now() / 1000 > game.expires) {
      done = true;
      nameField.disabled = true;
      resultStatus.textContent = 'This game expired before it ended: its score cannot be recorded.';
      document.getElementById('menu').focus();
      return;
    }
    nameField.focus();
  }

  async function post() {
    if (posting || done) return;
    posting = true;
    resultStatus.textContent = 'Recording…';
    let reply;
    try {
      reply = await fetch('/nomnik/api/scores', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ name: nameField.value, score: finalScore, replay }),
      });
    } catch (error) {
      posting = false;
      resultStatus.textContent = 'The score service did not answer: press ENTER again.';
      return;
    }
    posting = false;
    if (reply.ok) {
      done = true;
      nameField.disabled = true;
      resultStatus.textContent = 'Recorded.';
      window.location.assign('/nomnik/');
      return;
    }
    const why = REFUSALS[reply.status] || `The score was not recorded (${reply.status})`;
    // Only a busy or unavailable service may take the same game later.
    if (reply.status !== 429 && reply.status !== 503) {
      done = true;
      nameField.disabled = true;
    }
    resultStatus.textContent = `${why}: ${await refusal(reply)}.`;
  }

  function setPaused(on) {
    if (!running || paused === on) return;
    paused = on;
    status.textContent = paused ? 'Paused: Esc or P goes on' : 'Playing: Esc or P pauses';
  }

  function steer(letter) {
    if (running && !paused) pending += letter;
  }

  function wire() {
    document.addEventListener('keydown', (event) => {
      if (event.target === nameField) {
        if (event.key === 'Enter') {
          event.preventDefault();
          post();
        }
        return;
      }
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      const letter = KEYS[event.code];
      if (letter) {
        event.preventDefault();
        // A key held down counts once.
        if (!event.repeat) steer(letter);
      } else if ((event.code === 'Escape' || event.code === 'KeyP') && !event.repeat) {
        event.preventDefault();
        setPaused(!paused);
      }
    });
    let touch = null;
    canvas.addEventListener('touchstart', (event) => {
      const first = event.changedTouches[0];
      touch = { x: first.clientX, y: first.clientY };
    }, { passive: true });
    canvas.addEventListener('touchend', (event) => {
      if (!touch) return;
      const last = event.changedTouches[0];
      const dx = last.clientX - touch.x;
      const dy = last.clientY - touch.y;
      touch = null;
      if (Math.max(Math.abs(dx), Math.abs(dy)) < SWIPE_PIXELS) {
        if (paused) setPaused(false);
        return;
      }
      if (Math.abs(dx) > Math.abs(dy)) steer(dx > 0 ? 'R' : 'L');
      else steer(dy > 0 ? 'D' : 'U');
    });
    // As the game pauses when its window loses the focus: no time passes unseen.
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) setPaused(true);
    });
    window.addEventListener('blur', () => setPaused(true));
  }

  async function start() {
    try {
      // The shipped level is built into the page's files; another comes from the service.
      const [loaded, level] = await Promise.all([
        NomnikRulesView.load(NomnikRules, null, NomnikFieldView.asset('nomnik_rules.wasm')),
        fetch(askedLevel ? `/nomnik/levels/${askedLevel}` : NomnikFieldView.asset('levels/shipped.txt')),
      ]);
      rules = loaded;
      if (level.status === 404 && askedLevel) throw new Error('this service does not play that level');
      if (!level.ok) throw new Error(`no level (${level.status})`);
      levelText = await level.text();
    } catch (error) {
      status.textContent = `The game cannot start: ${error.message}`;
      return;
    }
    wire();
    begin();
  }

  start();
})();
