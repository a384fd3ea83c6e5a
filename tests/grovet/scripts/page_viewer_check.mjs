// The page's 3D view in Debian's headless Chromium (WebGL in software):
// it opens with no request leaving the file, the canvas is drawn in the SDP
// colours, a pointer over a residue names it, a click marks its table rows
// and alignment column, a click on a row turns the view to the row's
// residue, the score selector recolours, and a browser without WebGL says
// so in the viewer's place. Also that the page inlines 3Dmol.js unchanged,
// and that the kept copy is the pinned npm package's file byte for byte.
// LIGAND_PAGE, a page of a structure with a ligand, shows it in magenta;
// ODD_PAGE, of a chain named "</script>" (so read as mmCIF), draws and
// names the residue under the pointer all the same.
//   node page_viewer_check.mjs PAGE LIGAND_PAGE ODD_PAGE THIRD_PARTY_FILE [SCREENSHOT_FOLDER]
// Exits 77 when the browser or the npm packages are missing.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const [pagePath, ligandPagePath, oddPagePath, keptLibrary, shots] = process.argv.slice(2);
const browserDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'browser');
const packaged = join(browserDir, 'node_modules', '3dmol', 'build', '3Dmol-min.js');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium-headless-shell';
if (!existsSync(chromium) || !existsSync(join(browserDir, 'node_modules', 'playwright-core')) || !existsSync(packaged)) {
  console.log('SKIP: no headless Chromium or no npm packages in tests/browser (scripts/test.sh installs them)');
  process.exit(77);
}
const { launchBrowser } = await import(pathToFileURL(join(browserDir, 'launch.mjs')).href);
const { chromium: playwright } = await import(pathToFileURL(join(browserDir, 'node_modules', 'playwright-core', 'index.mjs')).href);

const problems = [];
function check(ok, what) {
  if (!ok) problems.push(what);
}

// The kept file, the package's file and the page's inlined copy.
const kept = readFileSync(keptLibrary);
check(kept.equals(readFileSync(packaged)), `${keptLibrary} differs from the pinned package's build/3Dmol-min.js`);
const html = readFileSync(pagePath, 'utf8');
const inlined = html.match(/<script id="viewer-library">\n([\s\S]*?)\n<\/script>/);
check(inlined && inlined[1] === kept.toString('utf8').replace(/\n+$/, ''), 'the page does not inline 3Dmol.js unchanged');

const data = JSON.parse(html.match(/<script type="application\/json" id="viewer-data">([\s\S]*?)<\/script>/)[1]);
const marked = data.residues.filter((r) => r.sdp || r.top);
const sdp = data.residues.find((r) => r.sdp);
const other = data.residues.find((r) => r.top && !r.sdp && r.column !== sdp.column);

async function open(browser, path = pagePath) {
  const pageUrl = pathToFileURL(path).href;
  const page = await browser.newPage({ viewport: { width: 1280, height: 1000 } });
  const outside = [];
  const errors = [];
  await page.route('**/*', (route) => {
    if (route.request().url() === pageUrl) return route.continue();
    outside.push(route.request().url());
    return route.abort();
  });
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.body.getAttribute('data-viewer'), null, { timeout: 60000 });
  return { page, outside, errors };
}

// Pixels of the viewer's screenshot whose hue is that of a colour (shaded
// lighter or darker), counted in the page itself from the PNG.
async function colourCounts(page, colours) {
  const box = await page.$('#viewer');
  const png = await box.screenshot();
  return page.evaluate(async ({ png, colours }) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const chroma = (r, g, b) => {
      const s = r + g + b;
      return s ? [r / s, g / s, b / s] : [1 / 3, 1 / 3, 1 / 3];
    };
    const wanted = colours.map((c) => chroma(parseInt(c.slice(1, 3), 16), parseInt(c.slice(3, 5), 16), parseInt(c.slice(5, 7), 16)));
    const counts = colours.map(() => 0);
    let drawn = 0, reds = 0, magentas = 0;
    for (let k = 0; k < pixels.length; k += 4) {
      const [r, g, b] = [pixels[k], pixels[k + 1], pixels[k + 2]];
      if (r < 250 || g < 250 || b < 250) drawn++;
      if (r > 80 && r > 1.6 * g && r > 1.6 * b) reds++;
      if (r > 120 && b > 120 && g < 0.6 * Math.min(r, b)) magentas++;
      if (Math.max(r, g, b) - Math.min(r, g, b) < 40) continue;  // greys: the cartoon, the background
      const c = chroma(r, g, b);
      wanted.forEach((w, i) => {
        if (Math.abs(c[0] - w[0]) + Math.abs(c[1] - w[1]) + Math.abs(c[2] - w[2]) < 0.06) counts[i]++;
      });
    }
    return { drawn, reds, magentas, counts, total: pixels.length / 4 };
  }, { png: png.toString('base64'), colours });
}

const browser = await launchBrowser();
try {
  const { page, outside, errors } = await open(browser);
  check(outside.length === 0, `requests left the file: ${outside.join(' ')}`);
  check(errors.length === 0, `script errors: ${errors.join('; ')}`);
  check((await page.getAttribute('body', 'data-viewer')) === 'drawn', 'the viewer was not drawn');
  await page.locator('#viewer').scrollIntoViewIfNeeded();
  await page.waitForTimeout(300);

  const groupColours = [...new Set(marked.map((r) => data.groups[r.group].colour))];
  const byGroup = await colourCounts(page, groupColours);
  check(byGroup.drawn > byGroup.total / 50, `the canvas looks blank (${byGroup.drawn} drawn pixels)`);
  groupColours.forEach((c, i) =>
    check(byGroup.counts[i] > 20, `the group colour ${c} of the marked residues is not drawn (${byGroup.counts[i]} pixels)`));
  if (shots) writeFileSync(join(shots, 'viewer_groups.png'), await page.locator('.viewer3d').screenshot());

  // A pointer over the SDP's CA names it in the card; a click marks it.
  const at = await page.evaluate((column) => window.grovetViewer.screenPosition(column), sdp.column);
  await page.mouse.move(at.x, at.y);
  await page.waitForFunction((c) => document.body.getAttribute('data-hovered-column') === String(c), sdp.column,
    { timeout: 20000 }).catch(() => {});
  check((await page.getAttribute('body', 'data-hovered-column')) === String(sdp.column),
    `a pointer over column ${sdp.column}'s residue did not name it`);
  const card = await page.textContent('#viewer-card');
  check(card.includes(`column ${sdp.column}`) && card.includes(`${sdp.name} ${sdp.number}${sdp.insertion}`),
    `the card says "${card}"`);
  check((await page.$$('#viewer-card svg')).length > 0, 'the card shows no logo');
  // The fixture's model gives column 2 a pLDDT below 70.
  if (sdp.confidence !== undefined && sdp.confidence < 70)
    check(card.includes(`pLDDT ${sdp.confidence.toFixed(1)} (low)`), `the card of a low-confidence residue says "${card}"`);
  check(sdp.confidence !== undefined, 'the viewer\'s data hold no confidence for a predicted model');
  if (shots) writeFileSync(join(shots, 'viewer_hover.png'), await page.locator('.viewer3d').screenshot());
  await page.mouse.click(at.x, at.y);
  await page.waitForFunction((c) => document.body.getAttribute('data-picked-column') === String(c), sdp.column,
    { timeout: 20000 }).catch(() => {});
  const rows = await page.$$eval(`tr[data-column="${sdp.column}"]`, (e) => e.map((r) => r.classList.contains('picked')));
  check(rows.length >= 2 && rows.every(Boolean), `clicking column ${sdp.column}'s residue marked rows ${JSON.stringify(rows)}`);
  const cells = await page.$$eval('.aln td.picked', (e) => e.length);
  const alignmentRows = await page.$$eval('.aln tr', (e) => e.length - 1);
  check(cells === alignmentRows, `${cells} alignment cells marked, expected ${alignmentRows}`);

  // A click on another column's row turns the view to its residue.
  await page.click(`table.structure tr[data-column="${other.column}"]`);
  const fromCentre = (column) => {
    const p = window.grovetViewer.screenPosition(column);
    const r = document.getElementById('viewer').getBoundingClientRect();
    return Math.hypot(p.x - (r.left + r.width / 2), p.y - (r.top + r.height / 2));
  };
  // The view turns in an animation of 0.4 s; a busy machine draws it later.
  await page.waitForFunction(`(${fromCentre})(${other.column}) < 60`, null, { timeout: 20000 }).catch(() => {});
  const turned = await page.evaluate(`(${fromCentre})(${other.column})`);
  check((await page.getAttribute('body', 'data-picked-column')) === String(other.column), 'a row click picked nothing');
  check(turned < 60, `after a row click the residue is ${turned.toFixed(0)} px from the view's centre`);

  // The selector recolours: by specificity rank the group colours give way
  // to the reds of the best ranks.
  await page.locator('#viewer').scrollIntoViewIfNeeded();
  await page.selectOption('#viewer-colour', 'specificity_rank');
  await page.waitForTimeout(300);
  check((await page.getAttribute('body', 'data-viewer-colour')) === 'specificity_rank', 'the selector did not recolour');
  const byScore = await colourCounts(page, groupColours);
  const blue = groupColours.indexOf('#1f77b4');
  if (blue >= 0)
    check(byScore.counts[blue] * 4 < byGroup.counts[blue], `by specificity rank the group colour #1f77b4 stays (${byScore.counts[blue]} pixels)`);
  check(byScore.reds > 20 && byScore.reds > 4 * byGroup.reds, `by specificity rank the reds are not drawn (${byScore.reds} pixels, ${byGroup.reds} before)`);
  if (shots) writeFileSync(join(shots, 'viewer_rank.png'), await page.locator('.viewer3d').screenshot());
  await page.close();

  // The ligand as sticks with magenta carbons, on a page whose model has none.
  check(byGroup.magentas < 20, `magenta drawn without a ligand (${byGroup.magentas} pixels)`);
  const withLigand = await open(browser, ligandPagePath);
  await withLigand.page.locator('#viewer').scrollIntoViewIfNeeded();
  await withLigand.page.evaluate(() => {
    window.grovetViewer.viewer.zoomTo({ resn: 'LIG' });
    window.grovetViewer.viewer.zoom(0.3);
    window.grovetViewer.viewer.render();
  });
  const ligand = await colourCounts(withLigand.page, []);
  check(ligand.magentas > 20, `the ligand is not drawn (${ligand.magentas} magenta pixels)`);
  check(withLigand.outside.length === 0 && withLigand.errors.length === 0, 'the ligand page fetched or failed');
  if (shots) writeFileSync(join(shots, 'viewer_ligand.png'), await withLigand.page.locator('.viewer3d').screenshot());
  await withLigand.page.close();

  const odd = await open(browser, oddPagePath);
  check(odd.outside.length === 0 && odd.errors.length === 0, `the page of chain </script> fetched or failed: ${odd.errors}`);
  check((await odd.page.getAttribute('body', 'data-viewer')) === 'drawn', 'the page of chain </script> is not drawn');
  await odd.page.locator('#viewer').scrollIntoViewIfNeeded();
  const oddAt = await odd.page.evaluate((column) => window.grovetViewer.screenPosition(column), sdp.column);
  await odd.page.mouse.move(oddAt.x, oddAt.y);
  await odd.page.waitForFunction((c) => document.body.getAttribute('data-hovered-column') === String(c), sdp.column,
    { timeout: 20000 }).catch(() => {});
  check((await odd.page.textContent('#viewer-card')).startsWith('chain </script> '), 'the card does not name chain </script>');
  await odd.page.close();
} finally {
  await browser.close();
}

// Without WebGL the viewer's place says so and points to the tables.
const plain = await playwright.launch({ executablePath: chromium, args: ['--disable-webgl', '--disable-3d-apis'] });
try {
  const { page, errors } = await open(plain);
  check((await page.getAttribute('body', 'data-viewer')) === 'absent', 'without WebGL the viewer claims to be drawn');
  const message = await page.textContent('#viewer-message');
  check(/no WebGL/.test(message) && /tables/.test(message), `without WebGL the message says "${message}"`);
  check(errors.length === 0, `script errors without WebGL: ${errors.join('; ')}`);
} finally {
  await plain.close();
}

if (problems.length) {
  for (const p of problems) console.log('FAIL: ' + p);
  process.exit(1);
}
console.log('ok');
