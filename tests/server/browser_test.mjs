// grovet-server's form in Debian's headless Chromium, as a biologist uses
// it: the bundled example, a gzipped Stockholm family, a supervised job and
// a structure job submitted through the form, each watched to its end, its
// results page opened and its archive downloaded; a long job watched while
// it runs, then cancelled; a name with HTML in it and a refused setting. Everything on 127.0.0.1; every wait is bounded.
//   node browser_test.mjs SERVER SOURCE_DIR [SCREENSHOT.png]
// Exits 77 (skipped) without the browser, its library or a working bubblewrap.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const [server, source, screenshot] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium-headless-shell';
if (!fs.existsSync(chromium) || !fs.existsSync(path.join(source, 'tests/browser/node_modules/playwright-core'))) {
  console.log('skipped: no headless Chromium or playwright-core (scripts/test.sh installs them)');
  process.exit(77);
}
if (spawnSync('bwrap', ['--ro-bind', '/', '/', '--unshare-all', '--', '/bin/true']).status !== 0) {
  console.log('skipped: bubblewrap cannot make a sandbox here');
  process.exit(77);
}
const { launchBrowser } = await import(path.join(source, 'tests/browser/launch.mjs'));

const failures = [];
function check(ok, what) {
  if (!ok) {
    failures.push(what);
    console.log('FAIL', what);
  }
  return ok;
}

async function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// A build with AddressSanitizer cannot start under an address-space limit
// (its shadow memory needs terabytes): its jobs run without one.
const limited = spawnSync('bash', ['-c', 'ulimit -v 4194304 && exec "$0" --version', server]).status === 0;

async function startServer(data) {
  const port = await freePort();
  const options = ['--data', data, '--port', String(port), '--workers', '2'];
  if (!limited) options.push('--memory-limit', '0');
  const child = spawn(server, options, { stdio: 'ignore' });
  for (let k = 0; k < 300; ++k) {
    const up = await new Promise((resolve) => {
      const c = net.connect(port, '127.0.0.1', () => { c.end(); resolve(true); });
      c.on('error', () => resolve(false));
    });
    if (up) return { child, url: `http://127.0.0.1:${port}` };
    await new Promise((r) => setTimeout(r, 100));
  }
  child.kill();
  throw new Error('grovet-server did not listen within 30 s');
}

// The job page refreshes itself; its state is read again after each reload.
async function waitForEnd(page, seconds = 180) {
  for (let k = 0; k < seconds * 4; ++k) {
    try {
      const state = await page.textContent('#state', { timeout: 2000 });
      if (['done', 'failed', 'cancelled'].includes(state)) return state;
    } catch (e) {
      // between two loads of the page
    }
    await page.waitForTimeout(250);
  }
  return 'still running';
}

async function submit(page, url, files, settings = {}) {
  await page.goto(url + '/');
  for (const [name, file] of Object.entries(files)) await page.setInputFiles(`input[name=${name}]`, file);
  for (const [name, value] of Object.entries(settings)) {
    if (name === 'mode') await page.check(`input[name=mode][value=${value}]`);
    else await page.fill(`input[name=${name}]`, value);
  }
  await Promise.all([page.waitForNavigation(), page.click('button[type=submit]')]);
}

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'server-browser.'));
const { child, url } = await startServer(path.join(tmp, 'data'));
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ acceptDownloads: true });
  let dialogs = 0;
  page.on('dialog', async (d) => { dialogs += 1; await d.dismiss(); });
  const example = path.join(source, 'examples/subfamilies.fasta');

  // The bundled example: progress, the estimate, grovet's page, the archive.
  await submit(page, url, { family: example }, { seed: '1' });
  check(/\/jobs\/[0-9a-f]{32}$/.test(page.url()), `the form leads to the job's page (${page.url()})`);
  check(await waitForEnd(page) === 'done', 'the example job ends done');
  const progress = await page.textContent('#progress');
  check(/k-means: \d+ groups/.test(progress), 'the page shows grovet\'s progress lines');
  check((await page.textContent('.estimate')).startsWith('Estimated search:'), 'the page shows the estimate');
  check((await page.textContent('#outcome')).includes('alignment columns 10, 25, 33, 47, 61, 78'),
    'the page says which SDPs grovet found');
  if (screenshot) await page.screenshot({ path: screenshot, fullPage: true });
  const jobPage = page.url();
  await Promise.all([page.waitForNavigation(), page.click('text=Open the results page')]);
  check(/\/files\/family\.html$/.test(page.url()), 'the results page opens');
  check((await page.content()).includes('SDP'), 'grovet\'s page shows the SDPs');
  await page.goto(jobPage);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('text=Download every result')]);
  const archive = path.join(tmp, 'archive.tar.gz');
  await download.saveAs(archive);
  const listing = spawnSync('tar', ['-tzf', archive], { encoding: 'utf8' }).stdout;
  check(listing.includes('results/family.report') && listing.includes('results/family.html'),
    'the archive holds the report and the page');

  // A long search: its progress while it runs, then the cancel button.
  await submit(page, url, { family: example }, { passes: '100000000' });
  let live = '';
  for (let k = 0; k < 240 && !live.includes('Estimated search:'); ++k) {
    try {
      if (await page.textContent('#state', { timeout: 2000 }) === 'running')
        live = (await page.textContent('.estimate', { timeout: 500 })) || '';
    } catch (e) {
      // between two loads of the page, or no estimate yet
    }
    if (!live) await page.waitForTimeout(250);
  }
  check(live.startsWith('Estimated search: about'), `the running job shows grovet's estimate (${live})`);
  await Promise.all([page.waitForNavigation(), page.click('text=Cancel the job')]);
  check(await waitForEnd(page, 60) === 'cancelled', 'the cancel button stops the job');

  // A gzipped Stockholm family, named with HTML and script.
  const fasta = fs.readFileSync(example, 'utf8').split('>').slice(1);
  const stockholm = '# STOCKHOLM 1.0\n' + fasta.map((r) => {
    const [name, ...rest] = r.split('\n');
    return `${name} ${rest.join('')}`;
  }).join('\n') + '\n//\n';
  const evil = '<img src=x onerror=alert(1)>.sto.gz';
  await submit(page, url, { family: { name: evil, mimeType: 'application/gzip', buffer: zlib.gzipSync(stockholm) } },
    { seed: '2' });
  check(await waitForEnd(page) === 'done', 'the gzipped Stockholm job ends done');
  check((await page.content()).includes('&lt;img src=x onerror=alert(1)&gt;.sto.gz'), 'its name is shown escaped');
  check(await page.$('img') === null && dialogs === 0, 'no element and no script came from the name');

  // Supervised: the groups from a function-coding file.
  await submit(page, url, { family: example, functions: path.join(source, 'examples/subfamilies.functions.tsv') },
    { mode: 'supervised', seed: '3' });
  check(await waitForEnd(page) === 'done', 'the supervised job ends done');
  check((await page.content()).includes('from the function-coding file subfamilies.functions.tsv'),
    'the page says where its groups came from');

  // A structure: its chain mapped, the structure written with scores.
  const fixtures = path.join(source, 'tests/grovet/data/structure');
  await submit(page, url, {
    family: path.join(fixtures, 'structure.fasta'), functions: path.join(fixtures, 'structure.tsv'),
    structure: path.join(fixtures, 'structure.pdb'),
  }, { mode: 'supervised' });
  check(await waitForEnd(page) === 'done', 'the structure job ends done');
  check(await page.$('a[href$="/files/family.structure.pdb"]') !== null, 'it links the coloured structure');

  // A refused setting: a page that says which and why, status 400.
  await page.goto(url + '/');
  await page.setInputFiles('input[name=family]', example);
  await page.fill('input[name=seed]', 'twelve');
  const [answer] = await Promise.all([page.waitForNavigation(), page.click('button[type=submit]')]);
  check(answer.status() === 400 && (await page.textContent('#message')).includes('seed must be a whole number'),
    'a bad seed is refused with a page saying why');
} finally {
  await browser.close();
  child.kill('SIGTERM');
  await new Promise((r) => child.once('exit', r));
  fs.rmSync(tmp, { recursive: true, force: true });
}
console.log(`${failures.length} failure(s)`);
process.exit(failures.length ? 1 : 0);
