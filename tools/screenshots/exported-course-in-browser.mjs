// Screenshots of an exported course in the browser for review, at 1024 x 768 and 1920 x 1080:
// the first page, the menus, a module test, the progress view, the Flash page, the glossary,
// the repository and the about window. Run by exported-course-in-browser.sh.
import fs from "node:fs";
import path from "node:path";
import * as h from "../../tests/scorm/harness.mjs";

const out = path.resolve(process.argv[2] || path.join(h.buildDir, "screenshots", "scorm-web"));
const course = process.argv[3] || "Coffee_Brewing";
fs.mkdirSync(out, {recursive: true});
const dir = h.exportCourse(course, "scorm12");
if (!dir) {
  console.error("scorm-web: build lumo-export and the demo program folder first");
  process.exit(2);
}
const server = await h.startLms(dir);
const browser = await h.launchBrowser();
try {
  for (const [w, hgt] of [[1024, 768], [1920, 1080]]) {
    const {page, frame, context} = await h.openCourse(browser, server, {version: "scorm12", learner: "Ann Learner", session: `${w}`},
                                                       {width: w, height: hgt});
    const shot = async (name) => {
      await page.waitForTimeout(250);
      const file = path.join(out, `${w}x${hgt}-${name}.png`);
      await page.screenshot({path: file});
      console.log(file);
    };
    await frame.waitForFunction(() => document.querySelector("#RichTextBox1").textContent.length > 0);
    await shot("01-first-page");
    await frame.click("#Modules");
    await frame.hover("#MenuSlice1");
    await frame.waitForSelector("#TopicFrame:not([hidden])");
    await frame.hover("#TopicSlice1");
    await shot("02-module-and-topic-menu");
    await frame.press("#RichTextBox1", "Escape");
    await frame.click("#toolBar_But");
    await frame.hover("#toolBar_Slice1");
    await shot("03-toolbar-menu");
    await frame.press("#RichTextBox1", "Escape");
    const sat = await frame.evaluate(() => { for (let n = 1; n <= lumo.pageCount; ++n) if (window.LUMO_COURSE.pages[n - 1].test === "module") return n; return 0; });
    await frame.evaluate((n) => lumo.showPage(n), sat);
    await frame.click("#Option1 input");
    await frame.click("#Submit_Btn");
    await shot("04-module-test-feedback");
    await frame.click("#QF_Command4");
    await frame.click("#toolBar_But");
    await frame.click("#toolBar_Slice1");
    await frame.hover("#ST_MSFlexGrid1_0 .lumo-row >> nth=0");
    await shot("05-progress-view");
    await frame.click("#ST_Prog_Cancel");
    const flash = await frame.evaluate(() => window.LUMO_COURSE.pages.findIndex((p) => p.flash) + 1);
    if (flash > 0) {
      await frame.evaluate((n) => lumo.showPage(n), flash);
      await frame.waitForFunction(() => window.lumoMovieLog.some((c) => c.startsWith("size")), null, {timeout: 30000}).catch(() => {});
      await page.waitForTimeout(1500);
      await shot("06-flash-page");
    }
    await frame.click("#toolBar_But");
    await frame.click("#toolBar_Slice3");
    await frame.click("#GL_MSFlexGrid2 .lumo-letter >> nth=2");
    await shot("07-glossary");
    await frame.click("#GL_Glos_Close");
    await frame.click("#toolBar_But");
    await frame.click("#toolBar_Slice2");
    await frame.click("#RP_List1 .lumo-row >> nth=0");
    await shot("08-repository");
    await frame.click("#Cancel_Btn");
    await frame.click("#toolBar_But");
    await frame.click("#toolBar_Slice6");
    await shot("09-about");
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
