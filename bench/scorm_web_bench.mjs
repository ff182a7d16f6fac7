// The exported course in the browser: how long from launch until the first page is shown, and
// how long a page change takes (Next on a text page, Flash pages aside). Headless Chromium in
// the test LMS of tests/scorm, on a course exported by lumo-export from the demo program folder.
//
//   node bench/scorm_web_bench.mjs [runs] [course]      (LUMO_BUILD_DIR: default build)
//
// Goals: the first page under 1 s from launch, a page change under 50 ms. Prints the median and
// the slowest of each, in milliseconds.
import path from "node:path";
import * as h from "../tests/scorm/harness.mjs";

const runs = Number(process.argv[2] || 15);
const courseName = process.argv[3] || "Coffee_Brewing";
const dir = h.exportCourse(courseName, "scorm12");
if (!dir) {
  console.error("scorm_web_bench: build lumo-export and the demo program folder first");
  process.exit(2);
}
const server = await h.startLms(dir);
const browser = await h.launchBrowser();
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const first = [], change = [];
try {
  for (let r = 0; r < runs; ++r) {
    // Launch: the LMS page is opened; the clock runs from its navigation until the course's
    // first page is painted in the frame.
    const {page, frame, context} = await h.openCourse(browser, server, {version: "scorm12", learner: "Ann Learner", session: `b${r}`});
    await frame.waitForFunction(() => window.lumoLastPageShown && window.lumoLastPageShown.painted > 0);
    const launch = await page.evaluate(() => performance.timeOrigin);
    const painted = await frame.evaluate(() => performance.timeOrigin + window.lumoLastPageShown.painted);
    first.push(painted - launch);
    // Page changes by the Next button, on pages whose next page is a text page (no test, no movie).
    const times = await frame.evaluate(async () => {
      const out = [], pages = window.LUMO_COURSE.pages;
      const plain = (n) => pages[n - 1] && !pages[n - 1].test && !pages[n - 1].flash;
      for (let n = 1; n < pages.length; ++n) {
        if (!plain(n) || !plain(n + 1)) continue;
        lumo.showPage(n);
        await new Promise((r) => setTimeout(r, 60));  // its neighbours' page files load meanwhile
        const t0 = performance.now();
        document.querySelector("#NextBtn").click();
        await new Promise((r) => requestAnimationFrame(() => r()));
        const shown = window.lumoLastPageShown;
        if (shown.page === n + 1) out.push((shown.painted || performance.now()) - t0);
      }
      return out;
    });
    change.push(...times);
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
const fmt = (x) => x.toFixed(1);
console.log(`${courseName}: first page shown from launch, ${first.length} launches: median ${fmt(median(first))} ms, slowest ${fmt(Math.max(...first))} ms (goal < 1000)`);
console.log(`${courseName}: page change, ${change.length} changes: median ${fmt(median(change))} ms, slowest ${fmt(Math.max(...change))} ms (goal < 50)`);
