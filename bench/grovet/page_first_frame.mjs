// The page benchmark: opens a grovet page in headless Chromium (WebGL in
// software, tests/browser/launch.mjs) and prints its size, the time to the
// first frame of the 3D view (from the page's start, as the page measures
// it) and the time until the load event.
//   node bench/grovet/page_first_frame.mjs PAGE [RUNS]
import { statSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from '../../tests/browser/launch.mjs';

const page = resolve(process.argv[2]);
const runs = Number(process.argv[3] || 3);
const browser = await launchBrowser();
const frames = [], loads = [];
for (let k = 0; k < runs; k++) {
  const tab = await browser.newPage({ viewport: { width: 1280, height: 1000 } });
  await tab.goto(pathToFileURL(page).href, { timeout: 300000 });
  await tab.waitForFunction(() => document.body.getAttribute('data-viewer'), null, { timeout: 300000 });
  const t = await tab.evaluate(() => ({
    frame: window.grovetViewer ? window.grovetViewer.drawnAt : NaN,
    load: performance.getEntriesByType('navigation')[0].loadEventEnd,
  }));
  frames.push(t.frame);
  loads.push(t.load);
  await tab.close();
}
await browser.close();
const best = (v) => Math.min(...v).toFixed(0);
console.log(`${page}: ${statSync(page).size} bytes; first frame ${best(frames)} ms, load ${best(loads)} ms (best of ${runs})`);
