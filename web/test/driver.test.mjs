// A seeded driver script plays the same game in the page (?script=, headless, on the virtual clock)
// as the desktop program's headless run: the same store, and screenshots that match closely (both
// are drawn by the same software renderer; the browser build decodes pictures with stb_image and
// computes with musl's maths, the desktop with libpng and glibc's, so a few pixels round apart).
// Usage: node driver.test.mjs BUILT_GAME_DIR NATIVE_SLOTS RESOURCES
// Exits 77 (skipped) when the web game, the native program or chromium is not there.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { browserPath, chromiumOrSkip, skip } from './browser.mjs';
import { serve } from './serve.mjs';

const [dir, slots, resources] = process.argv.slice(2);
if (!dir || !fs.existsSync(`${dir}/game.wasm`) || !slots || !fs.existsSync(slots))
  skip('no web game (scripts/web/build.sh) or no native program');
const chromium = await chromiumOrSkip();
const script = fs.readFileSync(new URL('./first-collect.script', import.meta.url), 'utf8');
const shots = ['welcome', 'collected'];

// The desktop program, headless.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'slots-driver-'));
fs.writeFileSync(`${work}/native.script`, script.replaceAll('SHOTS', work));
const nativeOut = execFileSync(slots, ['--headless', '--script', `${work}/native.script`, '--documents',
  `${work}/documents`, '--resources', resources], { encoding: 'utf8' });

// The same in the page.
const server = await serve(fs.realpathSync(dir), {
  '/first-collect.script': (req, res) => { res.writeHead(200); res.end(script.replaceAll('SHOTS', '/shots')); },
});
const browser = await chromium.launch({ executablePath: browserPath, args: ['--no-sandbox'] });
let failed = false;
try {
  const page = await browser.newPage();
  const printed = [];
  page.on('console', (m) => { if (m.type() === 'log') printed.push(m.text()); });
  await page.goto(`http://127.0.0.1:${server.address().port}/?script=first-collect.script`);
  await page.waitForFunction(() => {
    try { return FS.stat('/shots/collected.png').size > 0; } catch (e) { return false; }
  }, null, { timeout: 60000 });
  // The device identifier is each platform's own; everything else of the store is the game's.
  const store = (text) => JSON.parse(text.slice(text.indexOf('{'), text.lastIndexOf('}') + 1));
  const same = (s) => { delete s.deviceID; return JSON.stringify(s); };
  const webStore = same(store(printed.join('\n')));
  const nativeStore = same(store(nativeOut));
  if (webStore !== nativeStore) {
    failed = true;
    console.log(`FAIL the stores differ:\n  web    ${webStore}\n  native ${nativeStore}`);
  } else {
    console.log('ok   the same store');
  }
  for (const name of shots) {
    const web = await page.evaluate((n) => Array.from(FS.readFile(`/shots/${n}.png`)), name);
    const native = [...fs.readFileSync(`${work}/${name}.png`)];
    const r = await page.evaluate(async ([a, b]) => {
      const load = (bytes) => createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
      const pixels = (img) => {
        const c = new OffscreenCanvas(img.width, img.height);
        const x = c.getContext('2d');
        x.drawImage(img, 0, 0);
        return x.getImageData(0, 0, img.width, img.height).data;
      };
      const [ia, ib] = [await load(a), await load(b)];
      if (ia.width !== ib.width || ia.height !== ib.height) return { size: false };
      const pa = pixels(ia), pb = pixels(ib);
      let sum = 0, far = 0;
      for (let i = 0; i < pa.length; i += 4) {
        const d = Math.max(Math.abs(pa[i] - pb[i]), Math.abs(pa[i + 1] - pb[i + 1]), Math.abs(pa[i + 2] - pb[i + 2]));
        sum += d;
        if (d > 32) far++;
      }
      const n = pa.length / 4;
      return { size: true, mean: sum / n, far: (100 * far) / n };
    }, [web, native]);
    // Measured: mean 0.3 and 1.0 (of 255), 0.02 % and 0.26 % of the pixels off by more than 32.
    const close = r.size && r.mean < 2 && r.far < 1;
    failed ||= !close;
    console.log(`${close ? 'ok  ' : 'FAIL'} the ${name} screenshot matches the native one: ${JSON.stringify(r)}`);
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
