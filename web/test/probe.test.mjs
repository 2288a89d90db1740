// The engine's probe program in headless Chromium (Debian's), as a phone: 390 x 844 CSS pixels at
// a pixel ratio of 3 with touch. Usage: node probe.test.mjs BUILT_PROBE_DIR [SCREENSHOT.png]
// Exits 0 when every check passes, 77 when the web build or the browser is not there (skipped;
// a failure with SLOTS_WEB_REQUIRED set).
import fs from 'node:fs';
import assert from 'node:assert/strict';
import { canvasScale as scale, canvasToPage as toPage, chromiumOrSkip, launchPhone, runChecks, skip } from './browser.mjs';
import { serve } from './serve.mjs';

const dir = process.argv[2];
const shot = process.argv[3];
if (!dir || !fs.existsSync(`${dir}/probe.wasm`)) skip('no web build (scripts/web/build.sh)');
const chromium = await chromiumOrSkip();

const server = await serve(fs.realpathSync(dir), {
  '/probe.txt': (req, res) => { res.writeHead(200, { 'Content-Type': 'text/plain' }); res.end('pong'); },
  '/slow': (req, res) => setTimeout(() => { res.writeHead(200); res.end('late'); }, 3000),
  '/support.html': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end('<!doctype html><title>Support</title><p>Help</p><a id="close" href="velkin:close">Close</a>');
  },
});
const origin = `http://127.0.0.1:${server.address().port}`;
const { browser, context, page } = await launchPhone(chromium);
const failures = [];
try {
  const errors = [];
  // The one request meant to fail (/missing) is reported by the browser itself; nothing else may be.
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.location().url.endsWith('/missing')) errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(String(e)));

  const probe = () => page.evaluate(() => window.slotsProbe || null);
  const settled = async (what, check) => {
    try {
      await page.waitForFunction(check, null, { timeout: 15000 });
    } catch (e) {
      throw new Error(`${what}: ${JSON.stringify(await probe())}`);
    }
  };

  const checks = [
    ['the page draws frames', async () => {
      await page.goto(origin + '/');
      await settled('no frames', () => window.slotsProbe && window.slotsProbe.frames > 5);
      const size = await page.evaluate(() => [canvas.width, canvas.height]);
      assert.deepEqual(size, [390 * 3, 844 * 3], 'the canvas is drawn at the pixel ratio');
    }],
    ['HTTP through the browser reaches the page\'s server', async () => {
      await settled('no reply', () => window.slotsProbe.httpStatus !== -1);
      const p = await probe();
      assert.equal(p.httpStatus, 200);
      assert.equal(p.httpBody, 'pong');
      await settled('not every reply', () => window.slotsProbe.replies.split('\n').length === 3);
      const replies = (await probe()).replies.trim().split('\n').sort();
      assert.deepEqual(replies, ['/missing 404', '/slow error: timed out after 300 ms']);
    }],
    ['a touch lands on the canvas point under the finger', async () => {
      const before = (await probe()).kept;
      await page.touchscreen.tap(...toPage(200, 900));
      await settled('no touch', () => window.slotsProbe.touches === 1);
      const p = await probe();
      assert.ok(Math.abs(p.x - 200) < 3 && Math.abs(p.y - 900) < 3, `touched at ${p.x}, ${p.y}`);
      assert.equal(p.kept, before + 1);
      assert.equal(p.saves, 1);
    }],
    ['a mouse click is a touch too', async () => {
      await page.mouse.click(...toPage(500, 300));
      await settled('no click', () => window.slotsProbe.touches === 2);
      const p = await probe();
      assert.ok(Math.abs(p.x - 500) < 3 && Math.abs(p.y - 300) < 3, `clicked at ${p.x}, ${p.y}`);
    }],
    ['the support page opens in a frame over the canvas and its close link closes it', async () => {
      await page.touchscreen.tap(...toPage(360, 50));
      await settled('no frame', () => window.slotsProbe.pageOpen && document.getElementById('slots-page'));
      const box = await page.locator('#slots-page').boundingBox();
      const [x, y] = toPage(60, 200);
      assert.ok(Math.abs(box.x - x) < 2 && Math.abs(box.y - y) < 2 && Math.abs(box.width - 600 * scale) < 2,
        `the frame lies at ${JSON.stringify(box)}`);
      await page.frameLocator('#slots-page').locator('#close').click();
      await settled('not closed', () => !window.slotsProbe.pageOpen && !document.getElementById('slots-page'));
      assert.equal((await probe()).refused, 'velkin:close');
    }],
    ['the count saved and the device survive a reload', async () => {
      const { kept, deviceId } = await probe();
      assert.match(deviceId, /^[0-9a-f]{16}$/);
      // A reload straight after the save: the page's exit and the flush it started must keep it.
      await page.reload();
      await settled('not reloaded', () => window.slotsProbe && window.slotsProbe.frames > 2);
      const p = await probe();
      assert.equal(p.touches, 0);
      assert.equal(p.kept, kept);
      assert.equal(p.deviceId, deviceId);
    }],
    ['a hidden page suspends the app and a shown one resumes it', async () => {
      const turn = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await turn(true);
      await settled('not suspended', () => window.slotsProbe.suspends === 1);
      await turn(false);
      await settled('not resumed', () => window.slotsProbe.resumes === 1);
    }],
    ['the page does not scroll or zoom', async () => {
      const scroll = await page.evaluate(() => [window.scrollX, window.scrollY, document.documentElement.scrollHeight]);
      assert.deepEqual(scroll, [0, 0, 844]);
    }],
  ];
  await runChecks(checks, failures);
  if (shot) await page.screenshot({ path: shot });

  // A browser that keeps nothing (IndexedDB refused, as in some private modes or past the quota):
  // the game goes on, and its saves fail as on a full disk.
  const bare = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true });
  await bare.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new Error('storage refused'); } });
  });
  const refused = await bare.newPage();
  refused.on('pageerror', (e) => errors.push(String(e)));
  try {
    await refused.goto(origin + '/');
    await refused.waitForFunction(() => window.slotsProbe && window.slotsProbe.frames > 2, null, { timeout: 15000 });
    await refused.touchscreen.tap(195, 400);
    await refused.waitForFunction(() => window.slotsProbe.touches === 1, null, { timeout: 15000 });
    const p = await refused.evaluate(() => window.slotsProbe);
    assert.equal(p.saves, 0, 'a save that cannot be kept fails');
    console.log('ok   storage that keeps nothing fails saves and nothing else');
  } catch (e) {
    failures.push('refused storage');
    console.log(`FAIL storage that keeps nothing: ${e.message}`);
  }
  if (errors.length) {
    failures.push('console');
    console.log(`FAIL the console has errors:\n  ${errors.join('\n  ')}`);
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failures.length ? 1 : 0);
