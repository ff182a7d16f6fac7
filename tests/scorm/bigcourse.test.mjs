// A course of 100 modules of 20 topics, each with a test of 20 questions, walked whole in the
// test LMS in SCORM 1.2: every topic visited and every test taken, the record still fits
// cmi.suspend_data's 4,096 characters (scorm-again refuses a longer one) and brings it all back.
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import * as h from "./harness.mjs";
import { makeCourse } from "./fixture.mjs";

const missing = !h.chromiumPath() ? "chromium is not installed"
  : !fs.existsSync(path.join(h.here, "node_modules", "playwright-core")) ? "the npm packages of tests/scorm are not installed" : "";

test("a record of 100 modules x 20 topics with a test each fits SCORM 1.2", {skip: missing || undefined, timeout: 300000}, async () => {
  const dir = makeCourse({modules: 100, topics: 20, questions: 20});
  const server = await h.startLms(dir);
  const browser = await h.launchBrowser();
  try {
    const {page, frame} = await h.openCourse(browser, server, {version: "scorm12", learner: "Ann Learner", session: 1});
    // Every page in turn; each module test is answered right, question by question.
    const pageCount = await frame.evaluate(() => lumo.pageCount);
    await frame.evaluate(async (count) => {
      for (let n = 2; n <= count; ++n) {
        lumo.showPage(n);
        const run = lumo.engine.run;
        if (run.started && !run.ended && run.kind === "module" && document.querySelector("#QuestionForm")) {
          while (!run.ended) {
            const e = run.answerLog[run.logPosition - 1];
            const right = e.shownAnswers.indexOf("Right");
            document.querySelector(`#Option${right + 1} input`).checked = true;
            lumo.engine.submit();
            lumo.engine.next();
          }
          lumo.engine.leave();
        }
      }
    }, pageCount);
    const text = await frame.evaluate(() => lumo.record());
    const records = await frame.evaluate(() => lumo.state.progress);
    assert.equal(records.length, 100);
    assert.ok(records.every((r) => r.topics.length === 20 && r.highestTest === "1".repeat(20) && r.taken === "1"));
    assert.ok(text.length <= 4096, `record of ${text.length} characters`);
    await frame.click("#Exit_Pic");
    await frame.click("#lumo-ok");
    assert.deepEqual(await page.evaluate(() => window.lmsErrors), []);
    const data = h.lastCommit(server, 1);
    assert.equal(data["cmi.suspend_data"], text);
    assert.equal(data["cmi.core.lesson_status"], "completed", "every topic visited: completed");
    assert.equal(data["cmi.core.score.raw"], "100");

    const again = await h.openCourse(browser, server, {version: "scorm12", learner: "Ann Learner", session: 2, resume: true,
      data: {"cmi.suspend_data": text, "cmi.core.lesson_location": data["cmi.core.lesson_location"], "cmi.core.lesson_status": "completed"}});
    assert.deepEqual(await again.frame.evaluate(() => lumo.state.progress), records);
    assert.equal(await again.frame.evaluate(() => lumo.overallPercent()), 100);
  } finally {
    await browser.close();
    await server.close();
  }
});

// A Director movie cannot play in a browser: its frame shows the player's stand-in with the
// movie's name, where the companion file puts it; one of no size is not shown.
test("Director pages show the player's stand-in; links open the repository or tell their error", {skip: missing || undefined}, async () => {
  const dir = makeCourse({modules: 1, topics: 3, questions: 1, media: {
    1: {html: '<div class="lumo-page"><p>See the <a class="lumo-link" data-link="0" href="#">library</a> or <a class="lumo-link" data-link="1" href="#">nowhere</a>.</p></div>',
        links: [{text: "library", target: "library", kind: "repository"},
                {text: "nowhere", target: "00990001", kind: "error", message: "Unknown Go to error", title: "Go to error"}]},
    2: {movies: [{kind: "director", src: "lumo/files/movies/intro.dcr", name: "intro.dcr", left: 1920, top: 2880, width: 7215, height: 5213}]},
    3: {movies: [{kind: "director", src: "lumo/files/movies/gone.dcr", name: "gone.dcr", left: 1920, top: 2880, width: 0, height: 5213}]}}});
  const server = await h.startLms(dir);
  const browser = await h.launchBrowser();
  try {
    const {frame} = await h.openCourse(browser, server, {version: "scorm12", learner: "Ann Learner", session: 1});
    await frame.click('#RichTextBox1 a[data-link="0"]');
    assert.equal(await frame.isVisible("#Repository"), true, "a repository link opens the repository window");
    await frame.click("#Cancel_Btn");
    await frame.click('#RichTextBox1 a[data-link="1"]');
    assert.equal(await frame.textContent("#lumo-message .lumo-msgtitle"), "Go to error");
    assert.equal(await frame.textContent("#lumo-message .lumo-msgtext"), "Unknown Go to error");
    await frame.press("#lumo-ok", "Enter");
    assert.equal(await frame.evaluate(() => lumo.state.currentPage), 1, "nothing else changes");
    await frame.click("#NextBtn");
    await frame.waitForSelector("#Picture4");
    assert.equal(await frame.textContent("#Picture4"), "This Director movie cannot be played here.intro.dcr");
    assert.equal(await frame.getAttribute("#Picture4", "role"), "img");
    const box = await frame.evaluate(() => { const s = document.querySelector("#Picture4").style; return [s.left, s.top, s.width, s.height]; });
    assert.deepEqual(box, ["128px", "192px", "481px", "347.533px"]);
    await frame.click("#NextBtn");
    await frame.waitForFunction(() => document.querySelector("#RichTextBox1").getAttribute("data-page") === "3");
    assert.equal(await frame.$("#Picture4"), null, "a movie of no size is not shown");
  } finally {
    await browser.close();
    await server.close();
  }
});
