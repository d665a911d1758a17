// The watch page: plays a recorded game with the rules in WebAssembly and draws it on the
// canvas. The score's id is the last part of the address (/nomnik/watch/ID); its row (who
// played it) and its replay come from the service. Play, pause, back to the start, ×1/×2/×4 and a scrubber over every tick;
// #t=TICK in the address opens it at that tick.
(function () {
  'use strict';

  const TICKS_PER_SECOND = 60;
  const ENDINGS = { 'game-over': 'Game over', won: 'Won', restart: 'Cleared too soon: played again', playing: '' };

  const canvas = document.getElementById('field');
  const status = document.getElementById('status');
  const playButton = document.getElementById('play');
  const restartButton = document.getElementById('restart');
  const scrubber = document.getElementById('scrubber');
  const clock = document.getElementById('clock');
  const scoreLine = document.getElementById('score');
  const playerLine = document.getElementById('player');
  const speedButtons = Array.from(document.querySelectorAll('[data-speed]'));

  let rules = null;
  let header = null;
  let playing = false;
  let speed = 1;
  let lastFrame = 0;
  let owed = 0;  // ticks due but not yet run, below one

  function scoreId() {
    const parts = window.location.pathname.split('/').filter(Boolean);
    const id = parts[parts.length - 1] || '';
    return /^[0-9A-Za-z_-]{1,64}$/.test(id) ? id : null;
  }

  function minutes(ticks) {
    const seconds = Math.floor(ticks / TICKS_PER_SECOND);
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
  }

  const view = NomnikFieldView.create(canvas, () => {
    if (rules && header) draw();
  });

  function draw() {
    view.draw(rules);

    const ticks = rules.ticks();
    scrubber.value = String(ticks);
    clock.textContent = `${minutes(ticks)} / ${minutes(header.ticks)}`;
    const ending = ENDINGS[rules.outcome()];
    scoreLine.textContent = `Score ${rules.score()} · Lives ${Math.max(rules.lives(), 0)}${ending ? ' · ' + ending : ''}`;
  }

  function atEnd() {
    return rules.ticks() >= header.ticks || rules.outcome() !== 'playing';
  }

  function setPlaying(on) {
    playing = on && !atEnd();
    playButton.textContent = playing ? 'Pause' : 'Play';
    owed = 0;
    lastFrame = performance.now();
    if (playing) window.requestAnimationFrame(frame);
  }

  // Runs the ticks the time since the last frame is worth at this speed, then draws.
  function frame(now) {
    if (!playing) return;
    // A frame's time can come from before the click that started play.
    owed += (Math.max(0, now - lastFrame) / 1000) * TICKS_PER_SECOND * speed;
    lastFrame = now;
    // A tab in the background gets no frames: it goes on from where it was, not in one jump.
    owed = Math.min(owed, TICKS_PER_SECOND * speed);
    const whole = Math.floor(owed);
    owed -= whole;
    if (whole > 0) rules.seek(rules.ticks() + whole);
    draw();
    if (atEnd()) setPlaying(false);
    else window.requestAnimationFrame(frame);
  }

  function seekTo(tick) {
    rules.seek(tick);
    owed = 0;
    if (tick === 0) view.resetFacing();
    draw();
    if (atEnd()) setPlaying(false);
  }

  function wire() {
    playButton.addEventListener('click', () => {
      if (!playing && atEnd()) seekTo(0);
      setPlaying(!playing);
    });
    restartButton.addEventListener('click', () => seekTo(0));
    scrubber.addEventListener('input', () => seekTo(Number(scrubber.value)));
    for (const button of speedButtons) {
      button.addEventListener('click', () => {
        speed = Number(button.dataset.speed);
        for (const other of speedButtons) other.setAttribute('aria-pressed', String(other === button));
      });
    }
    document.addEventListener('keydown', (event) => {
      if (event.key === ' ' && event.target === document.body) {
        event.preventDefault();
        playButton.click();
      }
    });
  }

  // The listed row: its player's name and score; null where the service has none to give.
  async function listedRow(id) {
    try {
      const reply = await fetch(`/nomnik/api/scores/${encodeURIComponent(id)}`, { headers: { Accept: 'application/json' } });
      return reply.ok ? await reply.json() : null;
    } catch (error) {
      return null;
    }
  }

  function showPlayer(row) {
    const level = header.levelId ? ` on level ${header.levelId}` : '';
    const ticks = `${header.ticks.toLocaleString('en')} ticks`;
    // Text, never markup: a name is whatever its player typed.
    playerLine.textContent = row && typeof row.player === 'string'
      ? `${row.player}${level}, ${ticks}`
      : `Played${level}, ${ticks}`;
  }

  async function start() {
    const id = scoreId();
    if (!id) {
      status.textContent = 'No score named in the address.';
      return;
    }
    let row = null;
    try {
      const [loaded, reply, listed] = await Promise.all([
        NomnikRulesView.load(NomnikRules, null, NomnikFieldView.asset('nomnik_rules.wasm')),
        fetch(`/nomnik/api/scores/${encodeURIComponent(id)}/replay`, { headers: { Accept: 'text/plain' } }),
        listedRow(id),
      ]);
      rules = loaded;
      row = listed;
      if (!reply.ok) {
        status.textContent = reply.status === 404 ? 'This score has no replay.' : `The replay did not load (${reply.status}).`;
        return;
      }
      header = rules.loadReplay(await reply.text());
    } catch (error) {
      status.textContent = `The replay cannot be played: ${error.message}`;
      return;
    }
    view.size(rules);
    showPlayer(row);
    // A replay that plays to another score than the one listed (or than it claims itself): the
    // rules changed, or it was made up.
    const listed = row && Number.isInteger(row.score) ? row.score : header.score;
    rules.seek(header.ticks);
    const earned = rules.outcome() === 'playing' ? null : rules.score();
    rules.seek(0);
    scrubber.max = String(header.ticks);
    scrubber.disabled = false;
    playButton.disabled = false;
    const honest = earned === listed && header.score === listed;
    const shown = `Score ${listed} in ${minutes(header.ticks)}`;
    if (earned !== listed) {
      status.textContent = `${shown}: this replay no longer earns it (it plays to ${earned === null ? 'no ending' : earned}).`;
    } else if (!honest) {
      status.textContent = `${shown}: this replay claims ${header.score}, not the listed score.`;
    } else {
      status.textContent = shown;
    }
    if (!honest) status.classList.add('unearned');
    wire();
    // #t=TICK in the address opens the game at that tick.
    const at = /^#t=(\d+)$/.exec(window.location.hash);
    if (at) seekTo(Number(at[1]));
    else draw();
    // For the benchmark: the first frame drawn, from the page's request.
    performance.mark('nomnik-first-frame');
  }

  start();
})();
