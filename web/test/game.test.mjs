// The game in headless Chromium as a phone (390 x 844 CSS pixels at a pixel ratio of 3, touch),
// served by slots-server --web on loopback with the game server and the analytics collector on the
// same origin. Usage: node game.test.mjs PACKED_GAME_DIR SLOTS_SERVER [SHOTS_DIR]   (build/web/site:
// hashed names and precompressed forms, as scripts/web/package.sh packs it)
// Exits 0 when every check passes, 77 when the web game, the server or the browser is not there.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { canvasToPage, chromiumOrSkip, launchPhone, runChecks, skip } from './browser.mjs';

const [dir, serverBin, shotsDir] = process.argv.slice(2);
if (!dir || !fs.existsSync(`${dir}/index.html`)) skip('no packed web game (scripts/web/build.sh)');
if (!serverBin || !fs.existsSync(serverBin)) skip('no slots-server');
const chromium = await chromiumOrSkip();

// The server on a free port; its first line names it.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'slots-web-game-'));
const server = spawn(serverBin, ['--port', '0', '--db', `${work}/players.db`, '--web', fs.realpathSync(dir),
  '--requests-per-minute', '0', '--submissions-per-minute', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const origin = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/listening on (http:\/\/[0-9.:]+)/);
    if (m) resolve(m[1]);
  });
  server.on('exit', (code) => reject(new Error(`slots-server ended (${code}) before listening`)));
});

const { browser, context, page } = await launchPhone(chromium);
const failures = [];
try {
  const errors = [];
  // A new player's restore and a server with no machine configuration answer 404, which the game
  // takes as "nothing there" and the browser reports on its own; nothing else may be.
  const expected404 = /\/get\/slots\/(restore|machineconfigs)\//;
  page.on('console', (m) => {
    if (m.type() === 'error' && !expected404.test(m.location().url)) errors.push(`${m.text()} (${m.location().url})`);
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  const responses = [];
  page.on('response', (r) => responses.push(r));

  const touch = (x, y) => page.touchscreen.tap(...canvasToPage(x, y));
  // A finger pressed at one canvas point, moved over `steps` frames to another and lifted.
  const cdp = await context.newCDPSession(page);
  const swipe = async (x1, y1, x2, y2, steps = 12) => {
    const at = (x, y) => {
      const [px, py] = canvasToPage(x, y);
      return [{ x: px, y: py }];
    };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(x1, y1) });
    for (let i = 1; i <= steps; ++i) {
      await page.waitForTimeout(16);
      await cdp.send('Input.dispatchTouchEvent', {
        type: 'touchMove', touchPoints: at(x1 + ((x2 - x1) * i) / steps, y1 + ((y2 - y1) * i) / steps),
      });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  // The player's record as the game last saved it, from the page's documents (IndexedDB).
  const store = () => page.evaluate(() => {
    try { return JSON.parse(FS.readFile('/documents/gamestore.json', { encoding: 'utf8' })); } catch (e) { return null; }
  });
  const until = async (what, check, ms = 20000) => {
    const end = Date.now() + ms;
    for (;;) {
      const s = await store();
      if (s && check(s)) return s;
      if (Date.now() > end) throw new Error(`${what}: the store reads ${JSON.stringify(s && { credits: s.credits })}`);
      await page.waitForTimeout(100);
    }
  };
  const shot = async (name) => {
    if (shotsDir) await page.screenshot({ path: `${shotsDir}/${name}.png` });
  };

  const checks = [
    ['the page loads, draws and starts the game with no error', async () => {
      const start = Date.now();
      // Seed 4 lands the cut-rope game on the first spin after the welcome, as the desktop's
      // driver finds with the same seed.
      await page.goto(origin + '/?seed=4');
      await until('no first save', (s) => s.credits === 1000);
      console.log(`     the first save ${Date.now() - start} ms after navigation`);
      // The code came compressed and named by its content, to be kept for a year.
      const wasm = responses.find((r) => /\/game\.[0-9a-f]{16}\.wasm$/.test(r.url()));
      assert.ok(wasm, 'the page loaded no hashed game code');
      const headers = await wasm.allHeaders();
      assert.equal(headers['content-encoding'], 'gzip');
      assert.equal(headers['content-type'], 'application/wasm');
      assert.match(headers['cache-control'], /immutable/);
      await shot('web-splash');
    }],
    ['the splash gives way to the welcome, whose touch pays 1,000', async () => {
      await page.waitForTimeout(4500);  // the splash's 3 s and its fade
      await shot('web-welcome');
      assert.equal((await store()).credits, 1000, 'nothing is paid before the touch');
      // On a slow machine the welcome may still be on its way in: touch again until it has paid.
      let paid = null;
      for (let tries = 0; tries < 10 && !paid; ++tries) {
        await touch(362, 975);
        paid = await until('the welcome paid nothing', (s) => s.credits === 2000, 1500).catch(() => null);
      }
      if (!paid) await until('the welcome paid nothing', (s) => s.credits === 2000, 100);
      await page.waitForTimeout(6000);  // the coin celebration runs out
    }],
    ['touches on SPIN spin the reels and change the credits', async () => {
      // As a player would, touch again while the machine is still busy with the celebration.
      let s = null;
      for (let tries = 0; tries < 10 && !s; ++tries) {
        await touch(593, 1155);
        s = await until('the spin took no bet', (s) => s.stats && s.stats.spins === 1, 1500).catch(() => null);
      }
      if (!s) s = await until('the spin took no bet', (s) => s.stats && s.stats.spins === 1, 100);
      assert.ok(s.credits < 2000 || s.credits > 1900, `credits ${s.credits}`);
      await page.waitForTimeout(300);
      await shot('web-spinning');
    }],
    ['the spin opens the cut-rope game, and a swipe across the rope cuts it and pays', async () => {
      const before = (await store()).credits;
      await page.waitForTimeout(9000);  // the reels land, the bonus plays, the game opens
      await shot('web-cut-rope');
      // Across the top of the canvas, where the rope hangs however it swings.
      await swipe(120, 150, 640, 170, 16);
      // The round waits for the game: only a cut rope ends it and pays the spin (and the prize).
      const paid = await until('the rope was not cut', (s) => s.credits > before, 15000);
      console.log(`     the round paid ${paid.credits - before} once the rope was cut`);
      await page.waitForTimeout(8000);  // the prize's screen closes and the round ends
    }],
    ['a reload keeps the credits and shows no welcome again', async () => {
      const before = await store();
      await page.reload();
      await page.waitForTimeout(6000);
      const after = await store();
      assert.equal(after.credits, before.credits);
      assert.equal(after.stats.spins, 1);
      assert.equal(after.deviceID, before.deviceID);
    }],
    ['a finger drags the music slider in settings, and the level is saved', async () => {
      await touch(668, 42);  // the menu
      await page.waitForTimeout(800);
      await touch(508, 481);  // its Settings
      await page.waitForTimeout(800);
      await swipe(560, 482, 300, 484);
      const s = await until('the drag moved nothing', (s) => typeof s.musicVolume === 'number');
      assert.ok(s.musicVolume > 0.2 && s.musicVolume < 0.6, `music at ${s.musicVolume}`);
      await shot('web-settings');
      await touch(592, 75);  // its close button
      await page.waitForTimeout(800);
    }],
    ['the leaderboards open against the same server', async () => {
      const credits = (await store()).credits;
      await touch(450, 990);
      // The button submits the score, then shows the all-time board: the server has the player.
      const end = Date.now() + 15000;
      let board = null;
      while (Date.now() < end) {
        const r = await fetch(`${origin}/get/slots/leaderboard/alltime/`);
        board = await r.json();
        if (board.leaderboardData && board.leaderboardData.some((e) => Number(e.score) === credits)) break;
        await page.waitForTimeout(200);
      }
      assert.ok(board.leaderboardData.some((e) => Number(e.score) === credits),
        `the board ${JSON.stringify(board)} has no player with ${credits}`);
      await page.waitForTimeout(1500);
      await shot('web-leaderboard');
    }],
  ];
  await runChecks(checks, failures);
  if (errors.length) {
    failures.push('console errors');
    console.log(`FAIL the page reported errors:\n  ${errors.join('\n  ')}`);
  } else {
    console.log('ok   no console error');
  }
} finally {
  await browser.close();
  server.kill('SIGTERM');
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failures.length ? 1 : 0);
