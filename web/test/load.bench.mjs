// Figures of the web build, not a test: the download (raw and gzip -9), the time from navigation to
// the first frame on loopback, and the time the program's frames take, in headless Chromium
// (SwiftShader) as a 390 x 844 phone at a pixel ratio of 3.
// Usage: node load.bench.mjs BUILD_WEB_DIR   (build/web/web: each program's folder in it)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const root = process.argv[2];
const browser = await chromium.launch({
  executablePath: process.env.SLOTS_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

// What is measured in each program, in turn: a touch on a canvas point, then 2.5 s of frames. The
// game: the welcome's COLLECT (the coin celebration), then SPIN (the reels turning).
const plays = { game: [['the coin celebration', 362, 975], ['the reels turning', 593, 1155]] };

for (const name of fs.readdirSync(root).sort()) {
  const dir = path.join(root, name);
  if (!fs.existsSync(path.join(dir, `${name}.wasm`))) continue;
  let raw = 0, packed = 0;
  const parts = [];
  for (const ext of ['wasm', 'js', 'data']) {
    const file = path.join(dir, `${name}.${ext}`);
    if (!fs.existsSync(file)) continue;
    const bytes = fs.readFileSync(file);
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length, packed += gz;
    parts.push(`${ext} ${kb(bytes.length)} (${kb(gz)})`);
  }
  const server = await serve(fs.realpathSync(dir));
  const page = await (await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
  })).newPage();
  // Each frame of the program's main loop, timed from inside the page.
  await page.addInitScript(() => {
    window.frameTimes = [];
    const watch = setInterval(() => {
      if (typeof Browser === 'undefined' || !Browser.mainLoop || !Browser.mainLoop.runIter) return;
      clearInterval(watch);
      const run = Browser.mainLoop.runIter.bind(Browser.mainLoop);
      Browser.mainLoop.runIter = (f) => {
        const t = performance.now();
        run(f);
        window.frameTimes.push(performance.now() - t);
        if (window.frameTimes.length === 1) window.firstFrameAt = performance.now();
      };
    }, 1);
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.firstFrameAt !== undefined, null, { timeout: 30000 });
  const firstFrame = await page.evaluate(() => window.firstFrameAt);
  await page.waitForTimeout(4500);  // the splash and its fade
  const scale = 390 / 720;
  const memory = await page.evaluate(() => (typeof HEAP8 !== 'undefined' ? HEAP8.length : 0));
  console.log(`${name}: download ${kb(raw)} (gzip ${kb(packed)}): ${parts.join(', ')}`);
  console.log(`${name}: first frame ${firstFrame.toFixed(0)} ms after navigation; wasm memory ${kb(memory)}`);
  for (const [what, x, y] of plays[name] || [['idle']]) {
    await page.evaluate(() => { window.frameTimes = []; });
    if (x !== undefined) await page.touchscreen.tap(x * scale, y * scale);
    await page.waitForTimeout(2500);
    const times = (await page.evaluate(() => window.frameTimes)).sort((a, b) => a - b);
    const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))] || 0;
    console.log(`${name}: frames during ${what}: median ${at(0.5).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms, ` +
      `max ${at(1).toFixed(2)} ms over ${times.length} (${(times.length / 2.5).toFixed(0)} frames/s)`);
    await page.waitForTimeout(4000);  // what it started settles before the next
  }
  await page.context().close();
  server.close();
}
await browser.close();
