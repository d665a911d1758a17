// The watch page in headless Chromium, served as docs/replays.md says (its files under /nomnik/web/,
// the replay from /nomnik/api/scores/ID/replay, under the Content-Security-Policy given there)
// by a small server of this test on 127.0.0.1: opened at a tick, it shows the score, lives and
// clock the rules give there under node; a score without a replay says so; the browser refuses
// nothing.
//   node tests/web/watch_page_test.js BUILD/web/nomnik_rules.js
'use strict';
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const view = require('../../web/rules.js');

const SOURCE = path.join(__dirname, '../..');
const REPLAY = path.join(SOURCE, 'tests/data/replays/shipped-1.replay');
const TICK = 3000;
const POLICY =
  "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; style-src 'self'; " +
  "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.replay': 'text/plain; charset=utf-8' };

function fileFor(url, built) {
  const name = path.basename(url);
  if (url.startsWith('/nomnik/watch/')) return path.join(SOURCE, 'web/watch.html');
  if (url.startsWith('/nomnik/web/images/')) return path.join(SOURCE, 'src/images', name);
  if (url.startsWith('/nomnik/web/')) {
    return name.startsWith('nomnik_rules.') ? path.join(built, name) : path.join(SOURCE, 'web', name);
  }
  if (url === '/nomnik/api/scores/7/replay') return REPLAY;
  return null;
}

function serve(built) {
  const server = http.createServer((request, reply) => {
    const file = fileFor(request.url.split('?')[0], built);
    if (!file || !fs.existsSync(file)) {
      reply.writeHead(404, { 'Content-Type': 'text/plain' });
      reply.end('not found');
      return;
    }
    reply.writeHead(200, { 'Content-Type': TYPES[path.extname(file)], 'Content-Security-Policy': POLICY });
    reply.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The page's DOM once its scripts have run, and Chromium's log.
function chromium(url, folder) {
  const sandbox = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const args = ['--headless', ...sandbox, '--disable-gpu', '--no-first-run', `--user-data-dir=${folder}`,
    '--enable-logging=stderr', '--v=0', '--virtual-time-budget=10000', '--dump-dom', url];
  return new Promise((resolve, reject) => {
    const child = spawn('timeout', ['120', 'chromium', ...args]);
    let dom = '';
    let log = '';
    child.stdout.on('data', (chunk) => (dom += chunk));
    child.stderr.on('data', (chunk) => (log += chunk));
    child.on('error', reject);
    child.on('close', (status) => (status === 0 ? resolve({ dom, log }) : reject(new Error(`chromium: ${status}\n${log}`))));
  });
}

function text(dom, id) {
  const found = new RegExp(`id="${id}"[^>]*>([^<]*)<`).exec(dom);
  assert.ok(found, `no #${id} in the page:\n${dom}`);
  return found[1];
}

async function main() {
  const glue = path.resolve(process.argv[2] || '');
  assert.ok(fs.existsSync(glue), `${glue} is missing: build the target nomnik_rules_wasm`);
  const rules = await view.load(require(glue), fs.readFileSync(glue.replace(/\.js$/, '.wasm')));
  const header = rules.loadReplay(fs.readFileSync(REPLAY, 'utf8'));
  rules.seek(TICK);
  const minutes = (ticks) => `${Math.floor(ticks / 3600)}:${String(Math.floor(ticks / 60) % 60).padStart(2, '0')}`;

  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'nomnik-watch-page-'));
  const server = await serve(path.dirname(glue));
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    const opened = await chromium(`${base}/nomnik/watch/7#t=${TICK}`, path.join(folder, 'one'));
    assert.doesNotMatch(opened.log, /Refused to|Content Security Policy/, 'the policy refused something');
    assert.equal(text(opened.dom, 'status'), `Score ${header.score} in ${minutes(header.ticks)}`);
    assert.equal(text(opened.dom, 'score'), `Score ${rules.score()} · Lives ${rules.lives()}`);
    assert.equal(text(opened.dom, 'clock'), `${minutes(TICK)} / ${minutes(header.ticks)}`);

    const missing = await chromium(`${base}/nomnik/watch/8`, path.join(folder, 'two'));
    assert.equal(text(missing.dom, 'status'), 'This score has no replay.');
  } finally {
    server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log('watch page: opens a replay at a tick and says when a score has none');
}

main().catch((error) => {
  console.error(`FAIL: ${error.message}`);
  process.exit(1);
});
