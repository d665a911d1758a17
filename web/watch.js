// The watch page: plays a recorded game with the rules in WebAssembly and draws it on the
// canvas. The score's id is the last part of the address (/nomnik/watch/ID); its replay comes
// from the service. Play, pause, back to the start, ×1/×2/×4 and a scrubber over every tick;
// #t=TICK in the address opens it at that tick.
(function () {
  'use strict';

  const TICKS_PER_SECOND = 60;
  const WALL = 'rgba(20, 0, 255, 0.59)';
  const YELLOW = '#ff0';
  const GHOSTS = ['#f00', '#ffa500', '#ff0080', '#00f'];
  const SEED_RADIUS = 10;
  const BIG_SEED_RADIUS = 20;
  const CHERRY_RADIUS = 20;
  const ENDINGS = { 'game-over': 'Game over', won: 'Won', restart: 'Cleared too soon: played again', playing: '' };

  const canvas = document.getElementById('field');
  const paint = canvas.getContext('2d');
  const status = document.getElementById('status');
  const playButton = document.getElementById('play');
  const restartButton = document.getElementById('restart');
  const scrubber = document.getElementById('scrubber');
  const clock = document.getElementById('clock');
  const scoreLine = document.getElementById('score');
  const speedButtons = Array.from(document.querySelectorAll('[data-speed]'));

  let rules = null;
  let header = null;
  let walls = [];
  let size = { columns: 18, rows: 12, cell: 64 };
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

  // Rules pixels have y upward from the bottom; the canvas's go down from the top.
  function flipY(y, height) {
    return canvas.height - y - height;
  }

  function circle(x, y, radius, colour) {
    paint.fillStyle = colour;
    paint.beginPath();
    paint.arc(x, canvas.height - y, radius, 0, 2 * Math.PI);
    paint.fill();
  }

  // The game's own pictures where the page finds them, else shapes of the same colours.
  const IMAGES = '/nomnik/web/images/';
  const GHOST_IMAGES = ['red_ghost', 'orange_ghost', 'pinck_ghost', 'blue_ghost'];
  const pictures = {};
  for (const name of ['nomnik-up', 'nomnik-down', 'nomnik-left', 'nomnik-right', ...GHOST_IMAGES]) {
    const image = new Image();
    image.onload = () => {
      pictures[name] = image;
      if (rules && header) draw();
    };
    image.src = `${IMAGES}${name}.png`;
  }
  let facing = 'right';  // the way the player was last steered

  function picture(name, x, y, width, height) {
    if (!pictures[name]) return false;
    paint.drawImage(pictures[name], x, flipY(y, height), width, height);
    return true;
  }

  function facingOf(player) {
    const dx = player.nextDx || player.dx;
    const dy = player.nextDx || player.nextDy ? player.nextDy : player.dy;
    if (dx > 0) return 'right';
    if (dx < 0) return 'left';
    if (dy > 0) return 'up';
    if (dy < 0) return 'down';
    return facing;
  }

  function drawPlayer(player) {
    facing = facingOf(player);
    if (picture(`nomnik-${facing}`, player.x, player.y, player.width, player.height)) return;
    const radius = player.width / 2;
    const cx = player.x + radius;
    const cy = canvas.height - (player.y + radius);
    const angle = { right: 0, up: -Math.PI / 2, left: Math.PI, down: Math.PI / 2 }[facing];
    paint.fillStyle = YELLOW;
    paint.beginPath();
    paint.moveTo(cx, cy);
    paint.arc(cx, cy, radius, angle + 0.6, angle - 0.6 + 2 * Math.PI);
    paint.closePath();
    paint.fill();
  }

  function drawGhost(ghost, i) {
    const w = 63;
    if (picture(GHOST_IMAGES[i % GHOST_IMAGES.length], ghost.x, ghost.y, w, w)) return;
    const x = ghost.x;
    const top = flipY(ghost.y, w);
    paint.fillStyle = GHOSTS[i % GHOSTS.length];
    paint.beginPath();
    paint.arc(x + w / 2, top + w / 2, w / 2, Math.PI, 0);
    paint.lineTo(x + w, top + w);
    for (let k = 3; k >= 0; --k) paint.lineTo(x + (k * w) / 4 + w / 8, top + w - (k % 2 ? 0 : 8));
    paint.lineTo(x, top + w);
    paint.closePath();
    paint.fill();
    for (const eye of [0.32, 0.68]) {
      circle(x + eye * w, ghost.y + w * 0.6, 8, '#fff');
      circle(x + eye * w + 2, ghost.y + w * 0.6, 4, '#000');
    }
  }

  function draw() {
    paint.fillStyle = '#000';
    paint.fillRect(0, 0, canvas.width, canvas.height);
    paint.fillStyle = WALL;
    for (const wall of walls) paint.fillRect(wall.col * size.cell, flipY(wall.row * size.cell, size.cell), size.cell, size.cell);
    for (const seed of rules.seeds()) circle(seed.x, seed.y, SEED_RADIUS, YELLOW);
    for (const seed of rules.bigSeeds()) circle(seed.x, seed.y, BIG_SEED_RADIUS, YELLOW);
    const cherry = rules.cherry();
    if (cherry) circle(cherry.x, cherry.y, CHERRY_RADIUS, '#f00');
    const player = rules.player();
    if (player) drawPlayer(player);
    rules.ghosts().forEach(drawGhost);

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
    if (tick === 0) facing = 'right';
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

  async function start() {
    const id = scoreId();
    if (!id) {
      status.textContent = 'No score named in the address.';
      return;
    }
    try {
      const [loaded, reply] = await Promise.all([
        NomnikRulesView.load(NomnikRules),
        fetch(`/nomnik/api/scores/${encodeURIComponent(id)}/replay`, { headers: { Accept: 'text/plain' } }),
      ]);
      rules = loaded;
      if (!reply.ok) {
        status.textContent = reply.status === 404 ? 'This score has no replay.' : `The replay did not load (${reply.status}).`;
        return;
      }
      header = rules.loadReplay(await reply.text());
    } catch (error) {
      status.textContent = `The replay cannot be played: ${error.message}`;
      return;
    }
    size = rules.window();
    canvas.width = size.columns * size.cell;
    canvas.height = size.rows * size.cell;
    walls = rules.walls();
    scrubber.max = String(header.ticks);
    scrubber.disabled = false;
    playButton.disabled = false;
    status.textContent = `Score ${header.score} in ${minutes(header.ticks)}`;
    wire();
    // #t=TICK in the address opens the game at that tick.
    const at = /^#t=(\d+)$/.exec(window.location.hash);
    if (at) seekTo(Number(at[1]));
    else draw();
  }

  start();
})();
