// Opens a rendered report.html in headless Chromium and checks what only a
// browser can tell: the page requests nothing beyond itself, tables are
// tables on a wide sheet and labelled cards on a narrow one, print keeps
// table heads and rows together, and axe finds no serious accessibility
// fault. Screenshots (and a PDF) go to the output directory.
//
//   node check_report.mjs REPORT.html [OUT_DIR]
//
// Chromium is /usr/bin/chromium unless CHROMIUM names another binary.
import { chromium } from "playwright-core";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

const require = createRequire(import.meta.url);
const [reportArg, outArg] = process.argv.slice(2);
if (!reportArg) {
  console.error("usage: node check_report.mjs REPORT.html [OUT_DIR]");
  process.exit(2);
}
const reportUrl = pathToFileURL(path.resolve(reportArg)).href;
const outDir = path.resolve(outArg ?? "report-check");
fs.mkdirSync(outDir, { recursive: true });

const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
};

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tm-chromium-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  offline: true,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
  viewport: { width: 1280, height: 900 },
});

try {
  // Every request is recorded; anything but the report itself is refused.
  const requests = [];
  await context.route("**/*", (route) => {
    const url = route.request().url();
    requests.push(url);
    return url === reportUrl ? route.continue() : route.abort();
  });
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(reportUrl, { waitUntil: "load" });

  // ---- Wide window: real tables. ----
  const wide = await page.evaluate(() => {
    const d = (el, pseudo) => getComputedStyle(el, pseudo).display;
    return {
      tables: [...document.querySelectorAll(".stack-table")].map((t) => d(t)),
      heads: [...document.querySelectorAll(".stack-table thead")].map((t) => d(t)),
      cells: [...new Set([...document.querySelectorAll(".stack-table td")].map((t) => d(t)))],
      grid: getComputedStyle(document.querySelector(".cov-grid")).gridTemplateColumns.split(" ").length,
    };
  });
  check(wide.tables.length > 0 && wide.tables.every((x) => x === "table"), "wide: stack tables display as tables");
  check(wide.heads.every((x) => x === "table-header-group"), "wide: table heads are header groups");
  check(wide.cells.length === 1 && wide.cells[0] === "table-cell", "wide: cells are table cells");
  check(wide.grid === 3, "wide: coverage grid has three columns");

  // The look of each state, the timeline bars.
  const looks = await page.evaluate(() => {
    const v = document.querySelector(".verdict");
    const original = v.className;
    const out = {};
    for (const s of ["ok", "warn", "bad"]) {
      v.className = `verdict ${s}`;
      out[s] = [getComputedStyle(v).borderTopColor, getComputedStyle(v.querySelector(".status-icon")).backgroundColor];
    }
    v.className = original;
    const gap = document.querySelector(".timeline .gap");
    const covered = document.querySelector(".timeline .covered");
    out.gap = gap && [getComputedStyle(gap).fill, getComputedStyle(gap).stroke];
    out.covered = covered && getComputedStyle(covered).fill;
    return out;
  });
  check(looks.ok[0] === "rgb(21, 128, 61)" && looks.ok[1] === "rgb(21, 128, 61)", "ok verdict is green");
  check(looks.warn[0] === "rgb(251, 191, 36)" && looks.warn[1] === "rgb(180, 83, 9)", "warn verdict is amber");
  check(looks.bad[0] === "rgb(220, 38, 38)" && looks.bad[1] === "rgb(220, 38, 38)", "bad verdict is red");
  if (looks.gap) {
    check(/url\("?#gap-hatch"?\)/.test(looks.gap[0]) && looks.gap[1] === "rgb(220, 38, 38)",
      "gap bars are hatched with a red outline");
  }
  check(looks.covered === "rgb(21, 128, 61)", "covered bars are green");

  await page.screenshot({ path: path.join(outDir, "wide-1280.png"), fullPage: true });
  const axeSource = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
  const axe = async (label) => {
    await page.addScriptTag({ content: axeSource });
    const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
    const serious = result.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
    for (const v of result.violations) {
      console.log(`     axe ${label}: ${v.impact} ${v.id} (${v.nodes.length}) ${v.help}`);
      for (const n of v.nodes.slice(0, 5)) console.log(`       ${n.target.join(" ")}: ${n.failureSummary.split("\n").slice(1).join(" ")}`);
    }
    check(serious.length === 0, `${label}: axe reports no serious or critical violation`);
  };
  await axe("wide");

  // ---- A 700px sheet in a wide window: the container rule alone. ----
  await page.evaluate(() => {
    document.querySelector(".sheet").style.width = "700px";
  });
  const narrow = await page.evaluate(() => {
    const rows = [];
    for (const table of document.querySelectorAll(".stack-table")) {
      const head = table.querySelector("thead");
      for (const tr of table.querySelectorAll("tbody tr")) {
        rows.push({
          row: getComputedStyle(tr).display,
          headRight: head.getBoundingClientRect().right,
          cells: [...tr.cells].map((td) => ({
            display: getComputedStyle(td).display,
            label: getComputedStyle(td, "::before").content,
            dataL: td.dataset.l,
          })),
        });
      }
    }
    return {
      rows,
      grid: getComputedStyle(document.querySelector(".cov-grid")).gridTemplateColumns.split(" ").length,
    };
  });
  const labels = narrow.rows.map((r) => r.cells.map((c) => c.dataL).join(","));
  check(narrow.rows.length > 0 && narrow.rows.every((r) => r.row === "block"), "700px sheet: every row is a card");
  check(narrow.rows.every((r) => r.headRight < 0), "700px sheet: table heads are moved off screen");
  check(
    narrow.rows.every((r) => r.cells.every((c) => c.display === "block" && c.label === `"${c.dataL}"`)),
    "700px sheet: every cell is labelled from its data-l",
  );
  check(
    labels.every((l) => l === "Severity,Finding,Object,Evidence" || l === "When,Object,Who,Evidence"),
    "700px sheet: finding and change cards carry their four labels",
  );
  check(narrow.grid === 1, "700px sheet: coverage grid has one column");
  await page.screenshot({ path: path.join(outDir, "sheet-700.png"), fullPage: true });
  await axe("700px sheet");
  await page.evaluate(() => {
    document.querySelector(".sheet").style.width = "";
  });

  // ---- A phone-sized window. ----
  await page.setViewportSize({ width: 390, height: 844 });
  const phone = await page.evaluate(() => ({
    stats: getComputedStyle(document.querySelector(".stats")).gridTemplateColumns.split(" ").length,
    verdict: getComputedStyle(document.querySelector(".verdict")).gridTemplateColumns.split(" ").length,
    overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
  }));
  check(phone.stats === 2, "390px window: summary counts in two columns");
  check(phone.verdict === 1, "390px window: verdict icon above its text");
  check(phone.overflow <= 0, "390px window: nothing wider than the window");
  await page.screenshot({ path: path.join(outDir, "phone-390.png"), fullPage: true });
  await axe("390px window");

  // ---- Print, on a sheet narrow enough for the card layout on screen. ----
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.emulateMedia({ media: "print" });
  await page.evaluate(() => {
    document.querySelector(".sheet").style.width = "700px";
  });
  const print = await page.evaluate(() => {
    const cs = (el, pseudo) => getComputedStyle(el, pseudo);
    const all = (sel) => [...document.querySelectorAll(sel)];
    return {
      tables: all(".stack-table").map((t) => cs(t).display),
      heads: all(".stack-table thead").map((t) => cs(t).display),
      rows: [...new Set(all(".stack-table tr").map((t) => cs(t).breakInside))],
      headings: [...new Set(all(".sec h2, .sec h3, .cov h3").map((t) => cs(t).breakAfter))],
      whole: [...new Set(all(".rep-head, .verdict, .stat").map((t) => cs(t).breakInside))],
      exact: [...new Set(all(".rep-head, caption, .sev, .verdict").map((t) => cs(t).printColorAdjust))],
      skip: cs(document.querySelector(".skip")).display,
      foot: cs(document.querySelector(".foot")).color,
      shadow: cs(document.querySelector(".sheet")).boxShadow,
    };
  });
  check(print.tables.every((x) => x === "table"), "print: tables stay tables");
  check(print.heads.every((x) => x === "table-header-group"), "print: table heads repeat on every page");
  check(print.rows.length === 1 && print.rows[0] === "avoid", "print: rows are not split");
  check(print.headings.every((x) => x === "avoid"), "print: headings stay with what follows");
  check(print.whole.length === 1 && print.whole[0] === "avoid", "print: header, verdict and stats are not split");
  check(print.exact.length === 1 && print.exact[0] === "exact", "print: coloured boxes print their colours");
  check(print.skip === "none", "print: skip link hidden");
  check(print.foot === "rgb(0, 0, 0)", "print: footer prints black");
  check(print.shadow === "none", "print: sheet without shadow");
  await page.evaluate(() => {
    document.querySelector(".sheet").style.width = "";
  });
  await page.pdf({ path: path.join(outDir, "print.pdf"), format: "A4", printBackground: true });

  const outside = requests.filter((u) => u !== reportUrl);
  check(requests.includes(reportUrl) && outside.length === 0, "the page requests nothing beyond itself");
  for (const u of outside) console.log(`     outside request: ${u}`);
} finally {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

console.log(failures.length === 0 ? "report check passed" : `report check failed: ${failures.length} check(s)`);
process.exit(failures.length === 0 ? 0 : 1);
