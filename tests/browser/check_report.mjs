// Opens a rendered report.html in headless Chromium and checks what only a
// browser can tell: the page requests nothing beyond itself, tables are
// tables on a wide sheet and labelled cards on a narrow one, print keeps
// table heads and rows together, and axe finds no serious accessibility
// fault; with the sections out of sight skipped on screen, boxes stand where
// they would without it, and find in page, the accessibility tree and print
// still reach every row. Screenshots (and PDFs) go to the output directory.
//
//   node check_report.mjs REPORT.html [OUT_DIR]
//
// Chromium is /usr/bin/chromium unless CHROMIUM names another binary.
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { getDocument } from "pdfjs-dist/legacy/build/pdf.mjs";
import { launch } from "./chromium.mjs";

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
const context = await launch(profile);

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

  // ---- Sections out of sight. ----
  // On screen a section far below is skipped until it comes near; each check
  // below opens the page anew, so that it starts with them skipped, and
  // checks that find in page, the accessibility tree and print still reach
  // every row of every table.
  const openFresh = async (where = context) => {
    const p = await where.newPage();
    await p.goto(reportUrl, { waitUntil: "load" });
    await p.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const skipped = await p.evaluate(
      () =>
        [...document.querySelectorAll("section.sec")].filter(
          (s) => !s.firstElementChild.checkVisibility({ contentVisibilityAuto: true }),
        ).length,
    );
    return [p, skipped];
  };
  // Each body row with texts that stand nowhere else on the page (whitespace
  // aside: the browser collapses it), and its table's column heads.
  const rowsOf = (p) =>
    p.evaluate(() => {
      const squeeze = (t) => t.replace(/\s+/g, "");
      const whole = squeeze(document.body.textContent);
      const once = (t) => t.length > 3 && whole.indexOf(t) === whole.lastIndexOf(t);
      return [...document.querySelectorAll(".stack-table tbody tr")].map((tr) => {
        const texts = [];
        const walk = document.createTreeWalker(tr, NodeFilter.SHOW_TEXT);
        for (let n; (n = walk.nextNode()); ) if (n.data.trim()) texts.push(n.data);
        const unique = texts.map(squeeze).filter(once);
        const words = texts[texts.length - 1].trim().split(/\s+/);
        return {
          last: words[words.length - 1],
          first: unique[0],
          end: unique.length > 1 ? unique[unique.length - 1] : undefined,
          heads: [...tr.closest("table").tHead.rows[0].cells].map((c) => squeeze(c.textContent).toUpperCase()),
        };
      });
    });

  // The look: once every section has been shown, each box of the sheet
  // stands where it stands with the containment switched off.
  {
    const [p] = await openFresh();
    const boxes = () =>
      p.evaluate(() =>
        [...document.querySelectorAll(".sheet *")].map((e) => {
          const r = e.getBoundingClientRect();
          return [r.x, r.y + scrollY, r.width, r.height].map((v) => v.toFixed(2)).join(",");
        }),
      );
    await p.evaluate(async () => {
      for (let y = 0; y < document.documentElement.scrollHeight; y += innerHeight / 2) {
        window.scrollTo({ top: y, behavior: "instant" });
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      }
    });
    const contained = await boxes();
    await p.addStyleTag({ content: ".sec { content-visibility: visible !important; contain: none !important; }" });
    const plain = await boxes();
    const moved = contained.filter((b, i) => b !== plain[i]).length;
    check(moved === 0, `containment moves no box of the sheet (${moved} of ${plain.length} moved)`);
    await p.close();
  }

  // Find in page: for each row, a word of it that stands nowhere else on the
  // page is searched from the top and must be selected inside that row.
  // Most of these searches begin while the row's section is skipped.
  {
    const [p, skipped] = await openFresh();
    p.on("console", (m) => console.log(`     ${m.text()}`));
    check(skipped > 0, `open: sections out of sight are skipped (${skipped})`);
    const found = await p.evaluate(async () => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const whole = document.body.textContent;
      const once = (w) => w.length > 3 && whole.indexOf(w) === whole.lastIndexOf(w);
      const sel = getSelection();
      const rows = [...document.querySelectorAll(".stack-table tbody tr")];
      let missed = 0;
      let searched = 0;
      let intoSkipped = 0;
      for (const tr of rows) {
        const words = [];
        const walk = document.createTreeWalker(tr, NodeFilter.SHOW_TEXT);
        for (let n; (n = walk.nextNode()); ) words.push(...n.data.split(/\s+/));
        const word = words.find(once);
        if (!word) continue;
        searched++;
        if (!tr.checkVisibility({ contentVisibilityAuto: true })) intoSkipped++;
        sel.collapse(document.body, 0);
        const hit = window.find(word, true, false, false, false, false, false);
        if (!hit || !tr.contains(sel.anchorNode)) {
          missed++;
          console.log(`not found in its row: ${word}`);
        }
        await frame();
      }
      return { rows: rows.length, searched, missed, intoSkipped };
    });
    check(
      found.searched > 0 && found.missed === 0 && found.intoSkipped > 0,
      `find in page reaches every row with a word of its own (${found.searched} of ${found.rows}, ` +
        `${found.intoSkipped} in skipped sections, missed ${found.missed})`,
    );
    await p.close();
  }

  // The accessibility tree while the sections are skipped, in a browser
  // with accessibility on from the start, as Chromium runs when a screen
  // reader is active. (Turned on through the DevTools protocol alone, its
  // tree leaves out a skipped section until it has been shown once.)
  {
    const axProfile = fs.mkdtempSync(path.join(os.tmpdir(), "tm-chromium-ax-"));
    const ax = await launch(axProfile, { extraArgs: ["--force-renderer-accessibility"] });
    try {
      const [p, skipped] = await openFresh(ax);
      const rows = await rowsOf(p);
      const domRows = await p.evaluate(() => document.querySelectorAll(".stack-table tr").length);
      const cdp = await ax.newCDPSession(p);
      const { nodes } = await cdp.send("Accessibility.getFullAXTree");
      const live = nodes.filter((n) => !n.ignored);
      const axRows = live.filter((n) => n.role?.value === "row").length;
      const texts = live
        .filter((n) => n.role?.value === "StaticText")
        .map((n) => String(n.name?.value ?? "").replace(/\s+/g, ""))
        .join("\n");
      const stillSkipped = await p.evaluate(
        () =>
          [...document.querySelectorAll("section.sec")].filter(
            (s) => !s.firstElementChild.checkVisibility({ contentVisibilityAuto: true }),
          ).length,
      );
      const unread = rows.filter((r) => !texts.includes(r.last.replace(/\s+/g, ""))).length;
      check(
        skipped > 0 && stillSkipped > 0 && axRows === domRows,
        `accessibility tree holds every row while sections are skipped (${axRows} of ${domRows}, ${stillSkipped} skipped)`,
      );
      check(unread === 0, `accessibility tree holds the text of every row (${unread} missing)`);
    } finally {
      await ax.close();
      fs.rmSync(axProfile, { recursive: true, force: true });
    }
  }

  // Print, begun while sections are skipped: every row is printed, whole, on
  // a page that also shows its table's column heads.
  {
    const [p, skipped] = await openFresh();
    const rows = await rowsOf(p);
    const pdf = await p.pdf({ format: "A4", printBackground: true });
    await p.close();
    const doc = await getDocument({ data: new Uint8Array(pdf), isEvalSupported: false, disableFontFace: true }).promise;
    const sheets = [];
    for (let i = 1; i <= doc.numPages; i++) {
      const content = await (await doc.getPage(i)).getTextContent();
      sheets.push(content.items.map((item) => item.str).join("").replace(/\s+/g, ""));
    }
    const pagesWith = (t) => sheets.flatMap((s, i) => (s.includes(t) ? [i] : []));
    let split = 0;
    let headless = 0;
    let missing = 0;
    let whole = 0;
    for (const r of rows) {
      if (!r.first) continue;
      const at = pagesWith(r.first);
      if (at.length !== 1) {
        missing++;
        continue;
      }
      if (r.end) {
        whole++;
        if (pagesWith(r.end).join() !== at.join()) split++;
      }
      if (!r.heads.every((h) => sheets[at[0]].includes(h))) headless++;
    }
    check(skipped > 0 && missing === 0, `print: every row printed though sections were skipped (${rows.length} rows, ${doc.numPages} pages)`);
    check(whole > 0 && split === 0, `print: no row split across pages (${whole} rows checked, ${split} split)`);
    check(headless === 0, `print: every page with rows shows its table's column heads (${headless} without)`);
    fs.writeFileSync(path.join(outDir, "print-skipped.pdf"), pdf);
  }

  const outside = requests.filter((u) => u !== reportUrl);
  check(requests.includes(reportUrl) && outside.length === 0, "the page requests nothing beyond itself");
  for (const u of outside) console.log(`     outside request: ${u}`);
} finally {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

console.log(failures.length === 0 ? "report check passed" : `report check failed: ${failures.length} check(s)`);
process.exit(failures.length === 0 ? 0 : 1);
