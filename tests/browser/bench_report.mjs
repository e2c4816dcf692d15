// Times report pages in headless Chromium, the browser the report checks
// use. A benchmark, not a check: it prints figures and judges nothing.
//
//   node bench_report.mjs [--runs N] LABEL=REPORT.html [LABEL=REPORT.html ...]
//
// Each run opens every page in turn (so that a drift of a shared machine hits
// them all), each measurement in a browser of its own with a new profile:
//   empty   an empty page, opened and captured: the browser's own floor;
//   first   the report opened (its load event) and its first screen captured;
//   last    then the last row of the section with the most rows scrolled to
//           and captured with that row on screen;
//   find    the report opened anew, then a text that stands only in its last
//           section found from the top with the page's own find
//           (window.find, which selects the match and scrolls it into view),
//           and captured with the match on screen.
// A page that draws no row (as the floor page of bench_report.sh, whose
// sections are not displayed) has nothing to scroll to or find: it is only
// opened, twice, and its "last" and "find" are left blank.
// Each is the time from the action (opening, scrolling, finding) to the
// captured screen; "first" is also given less the median of "empty". The
// renderer's peak resident memory (VmHWM) is read when each browser is done.
// The window is 1280 by 2000 pixels. Chromium is /usr/bin/chromium unless
// CHROMIUM names another binary.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "./chromium.mjs";

const args = process.argv.slice(2);
let runs = 3;
const pages = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === "--runs") runs = Number(args[++i]);
  else {
    const eq = args[i].indexOf("=");
    if (eq <= 0) usage();
    pages.push({ label: args[i].slice(0, eq), url: pathToFileURL(path.resolve(args[i].slice(eq + 1))).href });
  }
}
if (pages.length === 0 || !(runs >= 1)) usage();
function usage() {
  console.error("usage: node bench_report.mjs [--runs N] LABEL=REPORT.html [LABEL=REPORT.html ...]");
  process.exit(2);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "tm-bench-"));
const emptyUrl = pathToFileURL(path.join(scratch, "empty.html")).href;
fs.writeFileSync(path.join(scratch, "empty.html"), "<!doctype html><title>empty</title>\n");

// Peak resident memory of the renderers started with this profile, in MiB.
function rendererPeakMiB(profile) {
  let peak = 0;
  for (const pid of fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!cmd.includes(profile) || !cmd.includes("--type=renderer")) continue;
      const hwm = /VmHWM:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, "utf8"));
      if (hwm) peak = Math.max(peak, Number(hwm[1]) / 1024);
    } catch {
      // The process ended meanwhile.
    }
  }
  return peak;
}

// One browser with a new profile, closed and removed whatever happens.
async function withBrowser(body) {
  const profile = fs.mkdtempSync(path.join(scratch, "profile-"));
  const context = await launch(profile, { viewport: { width: 1280, height: 2000 } });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    page.setDefaultTimeout(0);
    const result = await body(page);
    result.peakMiB = rendererPeakMiB(profile);
    return result;
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const seconds = (from) => (performance.now() - from) / 1000;
const fixed = (x) => (Number.isNaN(x) ? "-" : x.toFixed(2));

// Waits until the element (or, without one, the selection) lies within the
// window over two frames in a row and no section in the window is still
// skipped, so that the capture shows it in place and the whole screen
// around it drawn: a section that comes into sight is drawn a frame or more
// after it does, and the time to the screen holds that. Fails if the window
// stops with the element off screen, as a scroll aimed before a section on
// the way was drawn can.
async function settleOnScreen(page) {
  await page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        let last = null;
        let still = 0;
        let y = null;
        const drawn = () =>
          [...document.querySelectorAll("section.sec")].every((s) => {
            const r = s.getBoundingClientRect();
            const seen = r.bottom > 0 && r.top < window.innerHeight;
            return !seen || s.firstElementChild.checkVisibility({ contentVisibilityAuto: true });
          });
        const frame = () => {
          const el = window.__tmTarget;
          const r = el ? el.getBoundingClientRect() : window.getSelection().getRangeAt(0).getBoundingClientRect();
          const inside = r.height > 0 && r.top >= 0 && r.bottom <= window.innerHeight;
          if (inside && last === r.top && drawn()) return resolve();
          still = !inside && y === window.scrollY ? still + 1 : 0;
          y = window.scrollY;
          if (still === 120) {
            return reject(new Error(`left off screen, ${Math.round(r.top)} px from the top of the window`));
          }
          last = inside ? r.top : null;
          requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      }),
  );
}

async function open(page, url) {
  const t = performance.now();
  await page.goto(url, { waitUntil: "load", timeout: 0 });
  await page.screenshot({ timeout: 0 });
  return seconds(t);
}

const measures = {
  empty: (url) => withBrowser(async (page) => ({ empty: await open(page, emptyUrl) })),
  open: (url) => withBrowser(async (page) => ({ first: await open(page, url), find: NaN })),
  last: (url) =>
    withBrowser(async (page) => {
      const first = await open(page, url);
      const rows = await page.evaluate(() => {
        let best = null;
        let most = -1;
        for (const body of document.querySelectorAll("section.sec tbody")) {
          if (body.rows.length > most) [best, most] = [body, body.rows.length];
        }
        window.__tmTarget = best.rows[most - 1];
        return window.__tmTarget.getClientRects().length ? most : 0;
      });
      if (rows === 0) return { first, last: NaN, rows };
      const t = performance.now();
      await page.evaluate(() => window.__tmTarget.scrollIntoView({ block: "center", behavior: "instant" }));
      await settleOnScreen(page);
      await page.screenshot({ timeout: 0 });
      return { first, last: seconds(t), rows };
    }),
  find: (url) =>
    withBrowser(async (page) => {
      const first = await open(page, url);
      // The journal reference of the last section's last row that no other
      // section holds (a finding may quote the same event).
      const text = await page.evaluate(() => {
        const sections = [...document.querySelectorAll("section.sec")];
        const last = sections[sections.length - 1];
        const before = sections
          .slice(0, -1)
          .map((s) => s.textContent)
          .join("\n");
        const rows = last.querySelector("tbody").rows;
        for (let i = rows.length - 1; i >= 0; i--) {
          const ref = rows[i].cells[rows[i].cells.length - 1].lastChild.textContent;
          if (!before.includes(ref) && last.textContent.indexOf(ref) === last.textContent.lastIndexOf(ref)) return ref;
        }
        throw new Error("no text stands only in the last section");
      });
      const t = performance.now();
      const found = await page.evaluate((s) => window.find(s, true, false, false, false, false, false), text);
      if (!found) throw new Error(`window.find did not find ${text}`);
      await settleOnScreen(page);
      await page.screenshot({ timeout: 0 });
      return { first, find: seconds(t) };
    }),
};

const results = pages.map(() => []);
const emptyRuns = [];
try {
  for (let run = 1; run <= runs; run++) {
    const e = await measures.empty();
    emptyRuns.push(e);
    console.log(`run ${run} empty page: ${e.empty.toFixed(2)} s`);
    for (const [i, p] of pages.entries()) {
      const a = await measures.last(p.url);
      const b = await (a.rows === 0 ? measures.open : measures.find)(p.url);
      const r = { first: [a.first, b.first], last: a.last, find: b.find, rows: a.rows, peakMiB: Math.max(a.peakMiB, b.peakMiB) };
      results[i].push(r);
      console.log(
        `run ${run} ${p.label}: first ${a.first.toFixed(2)} s, ${b.first.toFixed(2)} s; last row (of ${a.rows}) ` +
          `${fixed(a.last)} s; find ${fixed(b.find)} s; renderer peak ${r.peakMiB.toFixed(0)} MiB`,
      );
    }
  }
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const empty = median(emptyRuns.map((e) => e.empty));
console.log(`\nmedians over ${runs} run(s); empty page ${empty.toFixed(2)} s`);
console.log("page\tfirst_s\tfirst-empty_s\tlast_row_s\tfind_s\tpeak_MiB");
for (const [i, p] of pages.entries()) {
  const rs = results[i];
  const first = median(rs.flatMap((r) => r.first));
  console.log(
    [p.label, first, first - empty, median(rs.map((r) => r.last)), median(rs.map((r) => r.find)), median(rs.map((r) => r.peakMiB))]
      .map((x, k) => (k === 0 ? x : k === 5 ? x.toFixed(0) : fixed(x)))
      .join("\t"),
  );
}
// Pairs: each page against the first one, run by run.
for (const [i, p] of pages.entries()) {
  if (i === 0) continue;
  const ratio = (key) =>
    results[i].map((r, run) => {
      const mine = Array.isArray(r[key]) ? median(r[key]) : r[key];
      const theirs = Array.isArray(results[0][run][key]) ? median(results[0][run][key]) : results[0][run][key];
      return fixed(mine / theirs);
    });
  console.log(
    `${p.label} / ${pages[0].label}, run by run: first ${ratio("first").join(" ")}; last row ${ratio("last").join(" ")}; ` +
      `find ${ratio("find").join(" ")}; peak ${ratio("peakMiB").join(" ")}`,
  );
}
