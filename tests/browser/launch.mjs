// Starts Debian's headless Chromium for the page and service tests, with
// WebGL drawn in software (SwiftShader) so that a machine without a GPU
// draws a 3D canvas as well. CHROMIUM names another browser binary.
import { chromium } from 'playwright-core';

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium-headless-shell',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
}
