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
