// What a browser test needs besides the build: Debian's chromium and the driver library from npm
// (scripts/web/install-test-deps.sh). Without one the test reports itself skipped (exit 77), unless
// SLOTS_WEB_REQUIRED says CI has installed both, where their absence is a failure.
import fs from 'node:fs';

export const browserPath = process.env.SLOTS_CHROMIUM || '/usr/bin/chromium';

export function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(process.env.SLOTS_WEB_REQUIRED ? 1 : 77);
}

// The driver library's chromium, loaded only once the browser is known to be there.
export async function chromiumOrSkip() {
  if (!fs.existsSync(browserPath)) skip(`no chromium at ${browserPath}`);
  try {
    return (await import('playwright-core')).chromium;
  } catch {
    skip('no browser driver: run scripts/web/install-test-deps.sh');
  }
}

// A phone for the tests: 390 x 844 CSS pixels at a pixel ratio of 3, with touch, in headless
// chromium drawing WebGL in software (SwiftShader).
export const phoneViewport = { width: 390, height: 844 };
export async function launchPhone(chromium) {
  const browser = await chromium.launch({
    executablePath: browserPath,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  const context = await browser.newContext({
    viewport: phoneViewport, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
  });
  return { browser, context, page: await context.newPage() };
}

// A point of the 720 x 1280 canvas in the phone's CSS pixels: the canvas letterboxed into the
// viewport, at its top when the room below holds the banner (100 canvas units), as on the desktop.
export const canvasScale = Math.min(phoneViewport.width / 720, phoneViewport.height / 1280);
export function canvasToPage(x, y) {
  const left = (phoneViewport.width - 720 * canvasScale) / 2;
  const top = phoneViewport.height / canvasScale - 1280 >= 100 ? 0 : (phoneViewport.height - 1280 * canvasScale) / 2;
  return [left + x * canvasScale, top + y * canvasScale];
}

// Runs the checks in turn, [name, async function] each, a line for each; the names of those that
// failed go into `failures`. A failed check does not stop the ones after it.
export async function runChecks(checks, failures) {
  for (const [name, run] of checks) {
    try {
      await run();
      console.log(`ok   ${name}`);
    } catch (e) {
      failures.push(name);
      console.log(`FAIL ${name}: ${e.message}`);
    }
  }
}
