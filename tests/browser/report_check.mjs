// Opens a report.html from the disk in Debian's chromium as a person would:
// every view drawn with no console error and no request leaving the file,
// a box dragged on the dot plot, a block clicked, the matrix shaded both
// ways; screenshots of each view. --no-table: a report of a run without
// trelvik-align's pairs table, whose matrix has no identities.
// Usage: node report_check.mjs REPORT.html SCREENSHOT_FOLDER [--time-only | --no-table]
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [report, shots, mode] = process.argv.slice(2);
if (!report || !shots) {
  console.error("usage: node report_check.mjs REPORT.html SCREENSHOT_FOLDER [--time-only | --no-table]");
  process.exit(2);
}
const problems = [];
const check = (ok, what) => { if (!ok) problems.push(what); };

// The browser on PATH (or CHROMIUM), never one downloaded for the tests.
function browserPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try { return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim(); } catch { /* next */ }
  }
  console.error("no chromium on PATH (scripts/install-deps.sh installs it)");
  process.exit(2);
}

mkdirSync(shots, { recursive: true });
const browser = await chromium.launch({
  executablePath: browserPath(),
  headless: true,
  // Without these, chromium reaches for Google's hosts at every start.
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"],
});
const page = await browser.newPage({ viewport: { width: 1500, height: 1000 } });
page.on("console", (m) => { if (m.type() === "error" || m.type() === "warning") problems.push("console " + m.type() + ": " + m.text()); });
page.on("pageerror", (e) => problems.push("page error: " + e.message));
const url = pathToFileURL(path.resolve(report)).href;
page.on("request", (r) => { if (r.url() !== url) problems.push("request left the file: " + r.url()); });

const opened = Date.now();
await page.goto(url, { waitUntil: "load" });
await page.waitForSelector("body[data-ready]");
const openMs = Date.now() - opened;
const scriptMs = Number(await page.getAttribute("body", "data-ready"));
console.log(`opened in ${openMs} ms (script ${scriptMs} ms)`);
if (mode === "--time-only") {
  const clicked = Date.now();
  await page.click("#tabs button[data-view=matrix]");
  await page.waitForSelector("#matrix[data-draw-ms]");
  console.log(`matrix drawn in ${Date.now() - clicked} ms (script ${await page.getAttribute("#matrix", "data-draw-ms")} ms)`);
  await page.screenshot({ path: path.join(shots, "matrix.png"), fullPage: true });
  await page.screenshot({ path: path.join(shots, "matrix-corner.png"), clip: { x: 0, y: 100, width: 700, height: 360 } });
  // The first pair, its dot plot and blocks.
  const layout = (await page.getAttribute("#matrix", "data-layout")).split(" ").map(Number);
  const m = await page.locator("#matrix").boundingBox();
  const opening = Date.now();
  await page.mouse.click(m.x + layout[0] + 1.5 * layout[2], m.y + layout[1] + 0.5 * layout[2]);
  await page.waitForSelector("body[data-view=pair]");
  console.log(`pair opened in ${Date.now() - opening} ms`);
  await page.screenshot({ path: path.join(shots, "pair.png"), fullPage: true });
  await page.click("#tabs button[data-view=synteny]");
  await page.screenshot({ path: path.join(shots, "synteny.png"), fullPage: true });
  await browser.close();
  if (problems.length) { console.error(problems.join("\n")); process.exit(1); }
  process.exit(0);
}

const shot = (name) => page.screenshot({ path: path.join(shots, name + ".png"), fullPage: true });
const rows = await page.locator("#species-table tbody tr").count();
check(rows >= 2, `overview lists ${rows} species`);
const made = await page.textContent("#made-lines");
await shot("overview");

await page.click("#tabs button[data-view=matrix]");
const cells = await page.getAttribute("#matrix", "data-cells");
check(cells === String(rows * rows), `matrix draws ${cells} cells for ${rows} species`);
const matrix = await page.locator("#matrix").boundingBox();
const [left, top, cell] = (await page.getAttribute("#matrix", "data-layout")).split(" ").map(Number);
// The colour of the cell in row r, column c, as drawn.
const cellColour = (r, c) => page.evaluate(([x, y]) => {
  const canvas = document.getElementById("matrix"), ratio = canvas.width / canvas.getBoundingClientRect().width;
  // Read through a copy, so that the page's canvas is never read back.
  const copy = document.createElement("canvas");
  copy.width = copy.height = 1;
  const g = copy.getContext("2d", { willReadFrequently: true });
  g.drawImage(canvas, Math.round(x * ratio), Math.round(y * ratio), 1, 1, 0, 0, 1, 1);
  return Array.from(g.getImageData(0, 0, 1, 1).data).join(",");
}, [left + (c + 0.2) * cell, top + (r + 0.2) * cell]);
const identityInput = page.locator("#identity-choice input");
const note = () => page.textContent("#matrix-note");
if (mode === "--no-table") {
  // Without identities: shaded by share, the switch off, the page saying why.
  check(await identityInput.isDisabled(), "the identity switch is on without a pairs table");
  check((await page.getAttribute("#matrix", "data-shade")) === "share", "not shaded by aligned share without identities");
  check(/average linkage \(UPGMA\) on 1 \u2212 aligned share, since the run has no pairs table/.test(await note()),
    `the matrix does not say that its tree falls back on the shares: ${await note()}`);
  check(/not known/.test(made), `the overview claims minimap2's version without a pairs table: ${made}`);
  await page.mouse.move(matrix.x + left + (rows - 0.5) * cell, matrix.y + top + 0.5 * cell);
  check(/identity not known/.test(await page.textContent("#tip")), "a cell's figures give an identity without a pairs table");
  await shot("matrix-no-table");
  await browser.close();
  if (problems.length) { console.error(problems.join("\n")); process.exit(1); }
  console.log("the matrix without a pairs table drawn; screenshots in " + shots);
  process.exit(0);
}
// With trelvik-align's pairs table: minimap2's version and the options in
// the overview, shaded by identity first, the tree of trelvik-view tree.
check(/Aligner: minimap2 \S+/.test(made) && /Alignment options: minimap2 .*-x /.test(made), `the overview names no minimap2 or options: ${made}`);
check(!(await identityInput.isDisabled()) && (await page.getAttribute("#matrix", "data-shade")) === "identity",
  "the matrix is not shaded by identity at first");
check(/neighbour-joining on 1 \u2212 identity.*midpoint/.test(await note()), `the matrix names no neighbour-joining tree: ${await note()}`);
if (rows === 4) {
  // The bundled genomes evolved along ((sima,simb),(simc,simd)); trelvik-view tree gives
  // ((sima,simb),simc,simd), which its midpoint roots between the two pairs.
  const leaves = await page.getAttribute("#matrix", "data-tree-order");
  check(leaves === "sima,simb,simc,simd", `the tree's leaves in the order ${leaves}`);
  const drawn = await page.getAttribute("#matrix", "data-tree");
  check(drawn === "((sima,simb),(simc,simd))", `the tree drawn is ${drawn}, rooted at its midpoint ((sima,simb),(simc,simd))`);
}
// The switch changes the shading: identities span other values than shares.
const byIdentity = [await cellColour(0, 1), await cellColour(0, rows - 1)];
await page.check("input[name=shade][value=share]");
check((await page.getAttribute("#matrix", "data-shade")) === "share", "the switch to aligned share does not take");
const byShare = [await cellColour(0, 1), await cellColour(0, rows - 1)];
check(byShare.join() !== byIdentity.join(), `the shading stays ${byShare.join(" ")} when switched to aligned share`);
check(/^Aligned share/.test(await note()), "the note does not follow the switch");
await shot("matrix-share");
await page.check("input[name=shade][value=identity]");
check([await cellColour(0, 1), await cellColour(0, rows - 1)].join() === byIdentity.join(), "switched back, the shading differs");
// Pointing at the last cell of the first row shows its figures.
const cellX = matrix.x + left + (rows - 0.5) * cell, cellY = matrix.y + top + 0.5 * cell;
await page.mouse.move(cellX, cellY);
check(await page.isVisible("#tip"), "no figures shown on pointing at a cell");
const tipText = await page.textContent("#tip");
check(/aligned share/.test(tipText), "the cell's figures name no aligned share");
check(/identity \d+\.\d\d %/.test(tipText), `the cell's figures give no identity: ${tipText}`);
await shot("matrix");
await page.mouse.click(cellX, cellY);
check((await page.getAttribute("body", "data-view")) === "pair", "a click on a cell opens no pair");

const dot = page.locator("#dotplot");
const ticksBefore = await dot.getAttribute("data-ticks-x");
const windowBefore = await dot.getAttribute("data-window");
check(ticksBefore && ticksBefore.split("|").length >= 3, `dot plot ticks: ${ticksBefore}`);
await shot("pair");
// A box around the start of the diagonal, where the first sequences of both genomes align.
const box = await dot.boundingBox();
await page.mouse.move(box.x + 95, box.y + 640);
await page.mouse.down();
await page.mouse.move(box.x + 260, box.y + 470, { steps: 5 });
await page.mouse.up();
const ticksAfter = await dot.getAttribute("data-ticks-x");
check(ticksAfter !== ticksBefore, `ticks unchanged by a dragged box: ${ticksAfter}`);
check(/kb|bp/.test(ticksAfter), `zoomed ticks not in kb or bp: ${ticksAfter}`);
check(/Pointer: /.test(await page.textContent("#dot-hover")), "pointing at the dot plot shows no coordinates");
await shot("pair-zoomed");
await page.dblclick("#dotplot");
check((await dot.getAttribute("data-window")) === windowBefore, "a double click does not show the whole genomes again");

// Sorted by letters, largest first; the second block is clicked.
await page.click("#blocks-table th[data-key=letters]");
await page.click("#blocks-table th[data-key=letters]");
const blockRows = page.locator("#blocks-table tbody tr");
check((await blockRows.count()) >= 2, "the pair has fewer than two blocks");
const letters = await page.locator("#blocks-table tbody tr td:nth-child(9)").allTextContents();
const values = letters.map((t) => Number(t.replace(/,/g, "")));
check(values.every((v, i) => i === 0 || values[i - 1] >= v), "blocks not sorted by letters");
const row = blockRows.nth(1);
const cellsOf = await row.locator("td").allTextContents();
await row.click();
const [x0, x1] = (await dot.getAttribute("data-window")).split(" ").map(Number);
const start = Number(cellsOf[2].replace(/,/g, "")), end = Number(cellsOf[3].replace(/,/g, ""));
const view = await page.textContent("#dot-window");
check(x1 - x0 < (end - start) * 2 && view.includes(cellsOf[1]), `the dot plot did not move to block ${cellsOf.join(" ")}: ${view}`);
const ticksBlock = await dot.getAttribute("data-ticks-x");
check(ticksBlock !== ticksBefore, "ticks unchanged after a click on a block");
await shot("pair-block");
// The strand filter keeps only that strand.
await page.selectOption("#block-strand", "-1");
const strands = await page.locator("#blocks-table tbody tr td:nth-child(8)").allTextContents();
check(strands.every((s) => s === "\u2212"), "the strand filter let other strands through");
await page.selectOption("#block-strand", "all");
// The bundled simd carries sima's third chromosome inverted: sima is a
// complete genome of three chromosomes, so along simd that sequence keeps
// its file's strand, and the inversion is drawn as one.
if (rows === 4) {
  await page.selectOption("#pair-x", "3");
  await page.selectOption("#pair-y", "0");
  check(!(await page.textContent("#dot-window")).includes("\u2212"), "a chromosome of a complete genome turned along simd");
  await shot("pair-along");
}

await page.click("#tabs button[data-view=synteny]");
const syn = page.locator("#synteny");
const genomes = (await syn.getAttribute("data-genomes")).split(",");
check(genomes.length >= 2, "synteny view draws fewer than two genomes");
const synBefore = await syn.getAttribute("data-window");
const sbox = await syn.boundingBox();
await page.mouse.move(sbox.x + 500, sbox.y + 100);
await page.mouse.wheel(0, -400);
await page.waitForTimeout(100);
check((await syn.getAttribute("data-window")) !== synBefore, "the wheel does not zoom the synteny view");
await shot("synteny");

await page.click("#tabs button[data-view=files]");
const links = await page.locator("#files-table a").count();
check(links >= 3, `only ${links} files linked`);
// The identities' files, each with what reads it.
const fileRows = await page.locator("#files-table tbody tr").allTextContents();
for (const [name, reader] of [["hits.pairs.tsv", "trelvik-view pairs, tree, summary and report read it"],
  ["pairs.tsv", "(trelvik-view pairs)"], ["tree.nwk", "(trelvik-view tree)"]]) {
  check(fileRows.some((r) => r.includes(name) && r.includes(reader)), `the files view lists no ${name} with "${reader}"`);
}
await shot("files");

await browser.close();
if (problems.length) {
  console.error(problems.join("\n"));
  process.exit(1);
}
console.log("every view drawn; screenshots in " + shots);
