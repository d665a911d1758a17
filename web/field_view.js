// Draws a game on a canvas from the rules in WebAssembly: the watch and the play page share it.
//   const view = NomnikFieldView.create(canvas, () => redraw());  // redraw: a picture arrived
//   view.size(rules); view.draw(rules);
(function (root) {
  'use strict';

  const WALL = 'rgba(20, 0, 255, 0.59)';
  const YELLOW = '#ff0';
  const GHOSTS = ['#f00', '#ffa500', '#ff0080', '#00f'];
  const SEED_RADIUS = 10;
  const BIG_SEED_RADIUS = 20;
  const CHERRY_RADIUS = 20;
  const GHOST_SIZE = 63;
  const GHOST_IMAGES = ['red_ghost', 'orange_ghost', 'pinck_ghost', 'blue_ghost'];
  const PLAYER_IMAGES = ['nomnik-up', 'nomnik-down', 'nomnik-left', 'nomnik-right'];

  // A file's address as the page names it: the service adds its version (?v=) to the page's
  // preload links, so the file may be cached for good.
  function asset(name) {
    for (const link of document.querySelectorAll('link[rel="preload"]')) {
      const href = link.getAttribute('href');
      if (href.split('?')[0] === `/nomnik/web/${name}`) return href;
    }
    return `/nomnik/web/${name}`;
  }

  function create(canvas, onPicture) {
    const paint = canvas.getContext('2d');
    const pictures = {};
    let walls = [];
    let cell = 64;
    let facing = 'right';  // the way the player was last steered

    // The game's own pictures where the page finds them, else shapes of the same colours.
    for (const name of [...PLAYER_IMAGES, ...GHOST_IMAGES]) {
      const image = new Image();
      image.onload = () => {
        pictures[name] = image;
        if (onPicture) onPicture();
      };
      image.src = asset(`images/${name}.png`);
    }

    // Rules pixels have y upward from the bottom; the canvas's go down from the top.
    const flipY = (y, height) => canvas.height - y - height;

    function circle(x, y, radius, colour) {
      paint.fillStyle = colour;
      paint.beginPath();
      paint.arc(x, canvas.height - y, radius, 0, 2 * Math.PI);
      paint.fill();
    }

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
      const w = GHOST_SIZE;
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

    return {
      // Sizes the canvas to the game's window and reads its walls, which never change.
      size(rules) {
        const window = rules.window();
        cell = window.cell;
        canvas.width = window.columns * cell;
        canvas.height = window.rows * cell;
        walls = rules.walls();
        facing = 'right';
      },
      draw(rules) {
        paint.fillStyle = '#000';
        paint.fillRect(0, 0, canvas.width, canvas.height);
        paint.fillStyle = WALL;
        for (const wall of walls) paint.fillRect(wall.col * cell, flipY(wall.row * cell, cell), cell, cell);
        for (const seed of rules.seeds()) circle(seed.x, seed.y, SEED_RADIUS, YELLOW);
        for (const seed of rules.bigSeeds()) circle(seed.x, seed.y, BIG_SEED_RADIUS, YELLOW);
        const cherry = rules.cherry();
        if (cherry) circle(cherry.x, cherry.y, CHERRY_RADIUS, '#f00');
        const player = rules.player();
        if (player) drawPlayer(player);
        rules.ghosts().forEach(drawGhost);
      },
      resetFacing() {
        facing = 'right';
      },
    };
  }

  root.NomnikFieldView = { create, asset };
})(self);
