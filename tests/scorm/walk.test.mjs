// An exported demo course walked in headless Chromium inside the test LMS, in SCORM 1.2 and
// SCORM 2004: pages by keys and clicks, the menus, a page link and Return, the pre-test and a
// module test (graded as the player's own engine grades the same answers), the progress view,
// the Flash page and its commands, the glossary; then the record the LMS holds, and a relaunch
// from it.
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import vm from "node:vm";
import * as h from "./harness.mjs";

const COURSE = "Coffee_Brewing";
const squeeze = (t) => t.replace(/[\s\uFFFC]+/g, "");

function readCourse(dir) {
  const sandbox = {window: {}};
  vm.runInNewContext(fs.readFileSync(path.join(dir, "lumo", "course.js"), "utf8"), sandbox);
  // Through JSON: objects of another context compare unequal to this one's.
  const course = JSON.parse(JSON.stringify(sandbox.window.LUMO_COURSE));
  course.pageData = {};
  for (let n = 1; n <= course.pageCount; ++n) {
    const file = path.join(dir, "lumo", "pages", String(n).padStart(4, "0") + ".js");
    vm.runInNewContext(fs.readFileSync(file, "utf8"), {LUMO_PAGE: (k, d) => { course.pageData[k] = JSON.parse(JSON.stringify(d)); }});
  }
  return course;
}

// Which answers the walk gives: the right ones, except at every third position one wrong one;
// a free-text question gets a typed answer.
function chooseFor(question, position) {
  if (!question.answers.length) return ["no idea"];
  const right = question.answers.slice(0, Math.max(1, question.correctCount));
  if (position % 3 !== 0) return right;
  return [question.answers[question.answers.length - 1]];
}

// Takes the test on show by clicks: the choices of every position, then Finish (pre-test) or
// Submit and Next (module test). Looks back once on the way in a test that allows it.
async function takeTest(frame, course) {
  const run = await frame.evaluate(() => ({kind: lumo.engine.run.kind, slot: lumo.engine.run.slot}));
  const slot = course.tests[run.slot];
  const choices = [];
  for (let p = 1; p <= slot.askCount; ++p) {
    const entry = await frame.evaluate(() => { const r = lumo.engine.run; return r.answerLog[r.logPosition - 1]; });
    const q = slot.questions[entry.questionNumber];
    // The counter is spelt the same at every question, the first one included.
    assert.equal(await frame.textContent("#QF_Label4"), `${course.texts.Question} ${p} ${course.texts.Of} ${slot.askCount}`);
    const chosen = chooseFor(q, p);
    choices.push(chosen);
    if (!entry.shownAnswers.length) {
      await frame.fill("#QF_Text1", chosen[0]);
    } else {
      const multiple = q.correctCount > 0;
      for (const text of chosen) {
        const i = entry.shownAnswers.indexOf(text);
        assert.ok(i >= 0 && i < 8, `answer ${text} is shown`);
        await frame.click(`#${multiple ? "Check" : "Option"}${i + 1} input`);
      }
    }
    if (run.kind === "module") {
      await frame.click("#Submit_Btn");
      assert.equal(await frame.isVisible("#QF_Label3"), true, "the feedback shows after Submit");
      await frame.click("#Next_Btn");
    } else if (p < slot.askCount) {
      await frame.click("#Next_Btn");
      if (p === 3) {
        await frame.click("#Command1");
        assert.equal(await frame.evaluate(() => lumo.engine.run.logPosition), 3);
        await frame.click("#Next_Btn");
        assert.equal(await frame.evaluate(() => lumo.engine.run.logPosition), 4);
      }
    } else {
      await frame.click("#Command2");
    }
  }
  const message = await frame.evaluate(() => document.querySelector("#lumo-result") ? document.querySelector("#lumo-result").innerText : "");
  const results = await frame.evaluate(() => window.lumoLastResults && window.lumoLastResults.results);
  return {run, choices, message, results};
}

// Turns pages by key until the page; a test that opens on the way is left by Escape.
async function pressUntil(frame, page, key = "ArrowRight") {
  for (let i = 0; i < 60; ++i) {
    const at = await frame.evaluate(() => lumo.state.currentPage);
    if (at === page) return;
    if (await frame.isVisible("#QuestionForm")) await frame.press("#RichTextBox1", "Escape");
    else await frame.press("#RichTextBox1", key);
  }
  assert.fail(`page ${page} not reached`);
}

// Every "cmi." value that is text, in SCORM 1.2 or 2004 names.
function interactions(data, v12) {
  const out = [];
  for (let n = 0; data[`cmi.interactions.${n}.id`] !== undefined; ++n)
    out.push({id: data[`cmi.interactions.${n}.id`], type: data[`cmi.interactions.${n}.type`], result: data[`cmi.interactions.${n}.result`],
              response: data[`cmi.interactions.${n}.${v12 ? "student_response" : "learner_response"}`]});
  return out;
}

// What a real LMS keeps of a session for the next launch.
function keptForRelaunch(data) {
  const kept = {};
  for (const [k, v] of Object.entries(data)) {
    if (typeof v !== "string" || v === "") continue;
    if (/session_time|\.exit$|\.entry$|credit|lesson_mode|_children|_count|mode$|learner_name|student_name|learner_id|student_id/.test(k)) continue;
    kept[k] = v;
  }
  return kept;
}

const prerequisites = () => {
  if (!h.chromiumPath()) return "chromium is not installed";
  if (!fs.existsSync(path.join(h.here, "node_modules", "playwright-core"))) return "the npm packages of tests/scorm are not installed";
  return "";
};

for (const format of ["scorm12", "scorm2004"]) {
  test(`${COURSE} exported as ${format} plays in the LMS and resumes`, {skip: prerequisites() || undefined}, async () => {
    const dir = h.exportCourse(COURSE, format);
    assert.ok(dir, "lumo-export and the demo program folder are built");
    const course = readCourse(dir);
    const v12 = format === "scorm12";
    const server = await h.startLms(dir);
    const browser = await h.launchBrowser();
    try {
      // The SCORM 1.2 LMS sets a mastery score of 50; without one the pass mark is 80.
      const passMark = v12 ? 50 : 80;
      const {page, frame, consoleErrors} = await h.openCourse(browser, server, {version: format, learner: "Ann Learner", session: 1,
                                                                             masteryScore: v12 ? passMark : undefined});
      const at = () => frame.evaluate(() => lumo.state.currentPage);
      const header = () => frame.evaluate(() => document.querySelector("#Label1").textContent);

      // Page 1, then page 2, which leads to the pre-test by a page link.
      assert.equal(await at(), 1);
      assert.equal(await header(), course.pages[0].header);
      // The interface text file's captions, and a name for every button and picture.
      assert.equal(await frame.textContent("#Modules"), course.texts["Form1.ModLabel"]);
      assert.equal(await frame.textContent("#toolBar_But"), course.texts["Form1.ToolLabel"]);
      assert.deepEqual(await frame.evaluate(() => [...document.querySelectorAll("button:not([hidden])")]
        .filter((b) => !b.textContent.trim() && !b.getAttribute("aria-label")).map((b) => b.id)), [], "every button has a name");
      assert.equal(await frame.isDisabled("#Prev"), true, "no page before page 1");
      assert.equal(await frame.evaluate(() => !!document.querySelector("script[src*=ruffle]")), false, "no Ruffle far from a Flash page");
      await frame.waitForFunction(() => document.querySelector("#RichTextBox1").textContent.length > 0);
      const addressLink = course.pageData[1].links.find((l) => l.kind === "address");
      assert.ok(addressLink, "page 1 carries an address link");
      const addressEl = `#RichTextBox1 a[data-link="${course.pageData[1].links.indexOf(addressLink)}"]`;
      assert.equal(await frame.getAttribute(addressEl, "target"), "_blank", "an address opens in a new tab");
      assert.equal(await frame.getAttribute(addressEl, "href"), addressLink.href);
      await frame.press("#RichTextBox1", "ArrowRight");
      assert.equal(await at(), 2);
      assert.equal(await frame.isVisible("#QuestionForm"), false, "page 2 is a page to read");
      const preTest = course.pages.find((p) => p.test === "pretest").number;
      const preLink = course.pageData[2].links.findIndex((l) => l.kind === "page" && l.page === preTest);
      assert.ok(preLink >= 0, "page 2 links to the pre-test");
      await frame.click(`#RichTextBox1 a.lumo-link[data-link="${preLink}"]`);
      assert.equal(await at(), preTest);
      assert.equal(await frame.isVisible("#QuestionForm"), true, "the pre-test opens on its page");
      const pre = await takeTest(frame, course);
      const preReal = h.realEngine(COURSE, "pretest", undefined, pre.choices);
      assert.equal(pre.results, preReal.results, "pre-test results as the player's engine gives them");
      assert.equal(pre.message.replace(/\n/g, "\\r"), preReal.message, "pre-test message as the player's");
      assert.equal(await at(), course.pageCount, "the pre-test's end shows the last page");
      await frame.click("#Exit_Btn");
      assert.equal(await at(), 1, "closing goes on past the last page, to page 1");
      // The link's return point outlives the test: Return goes back to page 2.
      assert.equal(await frame.getAttribute("#Return_Btn", "aria-label"), course.pages[1].returnText);
      await frame.click("#Return_Btn");
      assert.equal(await at(), 2);
      assert.equal(await frame.isDisabled("#Return_Btn"), true);
      await frame.press("#RichTextBox1", "PageDown");
      assert.equal(await at(), 3);

      // The module and topic menus: the second module's second topic, then Return.
      await frame.click("#Modules");
      assert.equal(await frame.isVisible("#MenuFrame"), true);
      await frame.hover("#MenuSlice1");
      await frame.waitForSelector("#TopicFrame:not([hidden])");
      assert.equal((await frame.textContent("#TopicSlice1")).trim(), course.modules[1].topics[1].caption);
      await frame.click("#TopicSlice1");
      assert.equal(await at(), course.modules[1].topics[1].firstPage);
      assert.equal(await frame.isVisible("#MenuFrame"), false, "choosing a topic closes the menus");
      assert.equal(await frame.isEnabled("#Return_Btn"), true);
      assert.equal(await frame.getAttribute("#Return_Btn", "aria-label"), course.pages[2].returnText);
      await frame.click("#Return_Btn");
      assert.equal(await at(), 3);
      assert.equal(await frame.isDisabled("#Return_Btn"), true);
      // The profile entry shows the learner the LMS names.
      await frame.click("#toolBar_But");
      await frame.click("#toolBar_Slice4");
      assert.equal(await frame.textContent("#lumo-message .lumo-msgtext"), "Ann Learner");
      await frame.click("#lumo-ok");
      // Escape closes an open menu.
      await frame.click("#toolBar_But");
      assert.equal(await frame.isVisible("#toolBar_Frame"), true);
      await frame.press("#RichTextBox1", "Escape");
      assert.equal(await frame.isVisible("#toolBar_Frame"), false);

      // The module test of module 0 on its page.
      const sat = course.pages.find((p) => p.test === "module").number;
      await pressUntil(frame, sat);
      assert.equal(await frame.isVisible("#QuestionForm"), true, "the module test opens on its page");
      const mod = await takeTest(frame, course);
      const modReal = h.realEngine(COURSE, "module", course.pages[sat - 1].module, mod.choices);
      assert.equal(mod.results, modReal.results, "module test results as the player's engine gives them");
      assert.equal(mod.message.replace(/\n/g, "\\r"), modReal.message, "module test message as the player's");
      const record = await frame.evaluate(() => lumo.state.progress[0]);
      assert.equal(`${record.complete} ${record.currentTest} ${record.highestTest} ${record.taken}`, modReal.record);
      await frame.click("#Exit_Btn");
      assert.equal(await at(), sat + 1);

      // The progress view from the toolbar: the overall percent and the scores of module 0.
      await frame.click("#toolBar_But");
      await frame.click("#toolBar_Slice1");
      assert.equal(await frame.isVisible("#Status"), true);
      const visited = await frame.evaluate(() => lumo.state.progress);
      let n = 0, v = 0;
      for (const m of course.modules) {
        const r = visited.find((x) => x.name === "module" + m.number);
        for (const t of m.topics) { ++n; if (r && r.topics.includes(t.index)) ++v; }
      }
      const q = Math.floor(v * 100 / n), rest = (v * 100 % n) * 2;
      const percent = rest > n || (rest === n && q % 2) ? q + 1 : q;
      assert.equal((await frame.textContent("#ST_ccrpProgressBar1")).trim(), `${percent}%`);
      await frame.hover("#ST_MSFlexGrid1_0 .lumo-row >> nth=0");
      const correct = modReal.results.split("").filter((c) => c === "1").length;
      assert.equal(await frame.textContent("#ST_Text2"), `${correct} ${course.texts.Of} ${modReal.results.length}`);
      await frame.hover("#ST_MSFlexGrid1_0 .lumo-row >> nth=2");
      assert.equal(await frame.textContent("#ST_Text1"), "--");
      // Its help button shows the progress view's help page over it.
      await frame.click("#ST_Prog_Help");
      assert.equal(await frame.isVisible("#Help"), true);
      assert.equal(squeeze(await frame.textContent("#lumo-helptext")), squeeze(course.help.status.replace(/<[^>]*>/g, "")
        .replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, "&")));
      await frame.press("#HL_Help_Command1", "Escape");
      assert.equal(await frame.isVisible("#Help"), false);
      assert.equal(await frame.isVisible("#Status"), true, "Escape closes the window on top only");
      await frame.click("#ST_Prog_Cancel");
      assert.equal(await frame.isVisible("#Status"), false);

      // The Flash page: Ruffle loads near it, the movie sizes itself and names its module, and
      // its Glossary button opens the glossary; the movie waits while it is up.
      const flashPage = course.pages.find((p) => p.flash).number;
      await pressUntil(frame, flashPage);
      await frame.waitForFunction(() => window.lumoMovieLog.some((c) => c.startsWith("ModuleCode")), null, {timeout: 30000});
      const log = await frame.evaluate(() => window.lumoMovieLog.slice());
      assert.ok(log.includes("size 640x480"), `the movie sends its size (${log})`);
      assert.equal(await frame.evaluate(() => document.querySelector("#ShockwaveFlash1").style.width), "640px");
      // The movie's Glossary button (Ruffle takes the first press on a movie for itself).
      const box = await (await frame.$("#ShockwaveFlash1")).boundingBox();
      for (let tries = 0; tries < 4 && !(await frame.isVisible("#Glossary")); ++tries) {
        await page.mouse.move(box.x + 528, box.y + 442, {steps: 3});
        await page.waitForTimeout(200);
        await page.mouse.down();
        await page.waitForTimeout(150);
        await page.mouse.up();
        await frame.waitForSelector("#Glossary", {timeout: 1500}).catch(() => {});
      }
      assert.equal(await frame.isVisible("#Glossary"), true, "the movie's button opens the glossary");
      assert.equal(await frame.evaluate(() => window.lumoMovieLog.filter((c) => c === "glossary ").length), 1);
      // While the glossary is up the movie waits: a command it sends now runs once it is closed.
      await frame.evaluate(() => lumo.movieCommand("progressOpen", ""));
      assert.equal(await frame.isVisible("#Status"), false, "a later command waits for the window before it");
      // The glossary: its letter index scrolls the list to the letter.
      const letters = await frame.$$eval("#GL_MSFlexGrid2 .lumo-letter", (b) => b.map((x) => x.textContent));
      assert.deepEqual(letters, course.glossary.map((g) => g.heading));
      await frame.click("#GL_MSFlexGrid2 .lumo-letter >> nth=2");
      const scrolled = await frame.evaluate(() => {
        const list = document.querySelector("#GL_MSFlexGrid1"), row = document.querySelector("#lumo-letter-2");
        return Math.abs(row.offsetTop - list.offsetTop - list.scrollTop) <= 1 || list.scrollTop + list.clientHeight >= list.scrollHeight - 1;
      });
      assert.ok(scrolled, "the third letter's heading is at the top of the list");
      await frame.click("#GL_Glos_Close");
      assert.equal(await frame.isVisible("#Glossary"), false);
      assert.equal(await frame.isVisible("#Status"), true, "the waiting command runs once the glossary is closed");
      await frame.click("#ST_Prog_Cancel");

      // The module menu by keyboard: Enter opens it and moves into it, Enter on a module opens
      // its topics, Enter on a topic jumps there; Return goes back.
      const before = await at();
      await frame.focus("#Modules");
      await frame.press("#Modules", "Enter");
      assert.equal(await frame.evaluate(() => document.activeElement.id), "MenuSlice0");
      await frame.focus("#MenuSlice2");
      await frame.press("#MenuSlice2", "Enter");
      assert.equal(await frame.evaluate(() => document.activeElement.id), "TopicSlice0");
      await frame.press("#TopicSlice0", "Enter");
      assert.equal(await at(), course.modules[2].firstPage);
      await frame.press("#RichTextBox1", "Escape");
      await frame.click("#Return_Btn");
      assert.equal(await at(), before);

      // A document link downloads the document.
      const docPage = Number(Object.keys(course.pageData).find((n) => course.pageData[n].links.some((l) => l.kind === "document")));
      const docLink = course.pageData[docPage].links.findIndex((l) => l.kind === "document");
      await pressUntil(frame, docPage);
      const [download] = await Promise.all([page.waitForEvent("download"), frame.click(`#RichTextBox1 a[data-link="${docLink}"]`)]);
      assert.equal(download.suggestedFilename(), course.pageData[docPage].links[docLink].href.split("/").pop());
      assert.equal(await at(), docPage, "a download leaves the page as it is");

      // A page link that jumps to a page to read, then Return.
      const toReading = (l) => l.kind === "page" && !course.pages[l.page - 1].test;
      const from = await at();
      const linkPage = Object.keys(course.pageData).map(Number).find((n) => n > from && course.pageData[n].links.some(toReading));
      assert.ok(linkPage, "a page further on carries a page link");
      await pressUntil(frame, linkPage);
      const li = course.pageData[linkPage].links.findIndex(toReading);
      await frame.click(`#RichTextBox1 a.lumo-link[data-link="${li}"]`);
      assert.equal(await at(), course.pageData[linkPage].links[li].page, "the link jumps to its page");
      await frame.click("#Return_Btn");
      assert.equal(await at(), linkPage, "Return goes back to the link's page");

      // The final assessment: graded here for the LMS, passed or failed by the share of right
      // answers against the pass mark.
      const fin = course.pages.find((p) => p.test === "final").number;
      await pressUntil(frame, fin - 1);
      await frame.press("#RichTextBox1", "ArrowRight");
      assert.equal(await frame.isVisible("#QuestionForm"), true, "the final assessment opens on its page");
      const final = await takeTest(frame, course);
      assert.equal(final.results, h.realEngine(COURSE, "final", undefined, final.choices).results, "final graded as the player's engine grades it");
      assert.equal(await frame.isVisible("#QuestionForm"), false);
      assert.equal(await at(), course.pageCount, "the final's end shows the last page");
      const correctShare = final.results.split("").filter((c) => c === "1").length * 100 / final.results.length;
      const success = Math.trunc(correctShare) >= passMark ? "passed" : "failed";

      // Going back passes over the pre-test page; paging forward onto it starts it again, and
      // Escape leaves it for the page after.
      assert.equal(preTest, course.pageCount - 1, "the pre-test is the page before the last");
      await frame.press("#RichTextBox1", "ArrowLeft");
      assert.equal(await at(), preTest - 1, "back from the last page passes over the pre-test page");
      await frame.click("#NextBtn");
      assert.equal(await at(), preTest);
      assert.equal(await frame.isVisible("#QuestionForm"), true, "paging onto the pre-test starts it again");
      await frame.press("#RichTextBox1", "Escape");
      assert.equal(await frame.isVisible("#QuestionForm"), false);
      assert.equal(await at(), course.pageCount);

      // The record in the LMS: committed, with the page, the progress, the status and the score.
      await frame.press("#RichTextBox1", "ArrowLeft");
      const lastPage = await at();
      const progressBefore = await frame.evaluate(() => lumo.state.progress);
      const overall = await frame.evaluate(() => lumo.overallPercent());
      await frame.click("#Exit_Pic");
      await frame.click("#lumo-ok");
      await frame.waitForSelector("#lumo-ended");
      const data = h.lastCommit(server, 1);
      const first = server.commits.find((c) => c.session === "1").data;
      assert.equal(first[v12 ? "cmi.core.lesson_status" : "cmi.completion_status"], "incomplete", "incomplete at first");
      const errors = await page.evaluate(() => window.lmsErrors);
      assert.deepEqual(errors, [], "no SCORM API error in the whole walk");
      assert.deepEqual(consoleErrors, [], "no script error in the course");
      assert.equal(data[v12 ? "cmi.core.lesson_location" : "cmi.location"], String(lastPage));
      const suspend = data["cmi.suspend_data"];
      assert.ok(suspend.length > 0 && suspend.length <= course.record.maxLength, `suspend_data ${suspend.length} within ${course.record.maxLength}`);
      assert.ok(suspend.startsWith(`1|${lastPage.toString(36)}|`));
      if (v12) {
        assert.equal(data["cmi.core.lesson_status"], success);
        assert.equal(data["cmi.core.score.max"], "100");
        assert.equal(data["cmi.core.exit"], "suspend");
      } else {
        assert.equal(data["cmi.completion_status"], overall >= 100 ? "completed" : "incomplete");
        assert.equal(data["cmi.success_status"], success);
        assert.equal(data["cmi.exit"], "suspend");
        assert.equal(Number(data["cmi.score.scaled"]), overall / 100);
      }
      const inter = interactions(data, v12);
      const expected = [...pre.results, ...mod.results, ...final.results];
      assert.equal(inter.length, expected.length, "one interaction a graded answer");
      inter.forEach((x, i) => {
        assert.equal(x.result, expected[i] === "1" ? "correct" : (v12 ? "wrong" : "incorrect"));
        assert.ok(x.type === "choice" || x.type === "fill-in");
      });
      const score = Number(data[v12 ? "cmi.core.score.raw" : "cmi.score.raw"]);
      assert.equal(score, overall, "the score is the progress view's overall percent");

      // A relaunch from what the LMS keeps resumes on the same page with the same progress.
      const again = await h.openCourse(browser, server, {version: format, learner: "Ann Learner", session: 2, resume: true, data: keptForRelaunch(data)});
      assert.equal(await again.frame.evaluate(() => lumo.state.currentPage), lastPage);
      assert.equal(await again.frame.evaluate(() => lumo.overallPercent()), score);
      // The same records in the same order; the visited topics as a set.
      const sorted = (list) => list.map((r) => ({...r, topics: [...r.topics].sort((a, b) => a - b)}));
      assert.deepEqual(sorted(await again.frame.evaluate(() => lumo.state.progress)), sorted(progressBefore), "every module's record as it was");
      await again.frame.click("#toolBar_But");
      await again.frame.click("#toolBar_Slice1");
      assert.equal((await again.frame.textContent("#ST_ccrpProgressBar1")).trim(), `${score}%`);
      await again.frame.hover("#ST_MSFlexGrid1_0 .lumo-row >> nth=0");
      assert.equal(await again.frame.textContent("#ST_Text2"), `${correct} ${course.texts.Of} ${modReal.results.length}`);
      assert.deepEqual(await again.page.evaluate(() => window.lmsErrors), []);
      // Leaving the page ends the session too: the record committed, the session finished.
      await again.frame.press("#RichTextBox1", "Escape");
      await again.page.evaluate(() => { document.getElementById("course").src = "about:blank"; });
      await again.page.waitForFunction((v) => window.lmsCalls.some((c) => c[0] === (v ? "LMSFinish" : "Terminate")), v12);
      assert.deepEqual(await again.page.evaluate(() => window.lmsErrors), [], "no API error when the page is left");
      // The last commit may come by the browser's beacon, a moment later.
      const exitKey = v12 ? "cmi.core.exit" : "cmi.exit";
      for (let i = 0; i < 100 && (h.lastCommit(server, 2) || {})[exitKey] !== "suspend"; ++i) await new Promise((r) => setTimeout(r, 50));
      const left = h.lastCommit(server, 2);
      assert.equal(left[exitKey], "suspend");
      assert.equal(left["cmi.suspend_data"], suspend);
    } finally {
      await browser.close();
      await server.close();
    }
  });
}

// Every page of both demo courses shows the player's page text, character for character (the
// layout's white space aside).
test("every page of the demo courses shows the player's page text", {skip: prerequisites() || undefined}, async () => {
  const browser = await h.launchBrowser();
  try {
    for (const name of ["Coffee_Brewing", "Tea_Brewing"]) {
      const dir = h.exportCourse(name, "scorm12");
      assert.ok(dir, "lumo-export and the demo program folder are built");
      const course = readCourse(dir);
      const server = await h.startLms(dir);
      const {frame, context} = await h.openCourse(browser, server, {version: "scorm12", learner: "Ann Learner", session: 1});
      for (let n = 1; n <= course.pageCount; ++n) {
        const shown = await frame.evaluate(async (k) => {
          lumo.showPage(k);
          while (document.querySelector("#RichTextBox1").getAttribute("data-page") !== String(k)) await new Promise((r) => setTimeout(r, 10));
          document.querySelectorAll(".lumo-veil").forEach((v) => v.remove());
          const unnamed = [...document.querySelectorAll("#RichTextBox1 img, #lumo-media img")].filter((i) => !i.hasAttribute("alt"));
          return unnamed.length ? "picture without text" : document.querySelector("#RichTextBox1").textContent;
        }, n);
        assert.equal(squeeze(shown), squeeze(course.pageData[n].text), `${name} page ${n}`);
      }
      await context.close();
      await server.close();
    }
  } finally {
    await browser.close();
  }
});

// Opened from a plain folder (file://) without an LMS, the course plays and keeps its record in
// the browser's local storage.
test("a course opened from a folder keeps its place in local storage", {skip: prerequisites() || undefined}, async () => {
  const dir = h.exportCourse(COURSE, "scorm12");
  assert.ok(dir);
  const browser = await h.launchBrowser();
  try {
    const context = await browser.newContext({viewport: {width: 1280, height: 800}});
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto("file://" + path.join(dir, "index.html"));
    await page.waitForFunction(() => window.lumo && document.querySelector("#RichTextBox1").textContent.length > 0);
    assert.equal(await page.evaluate(() => lumo.store.kind), "local");
    await page.click("#NextBtn");
    await page.press("#RichTextBox1", "ArrowRight");
    assert.equal(await page.evaluate(() => lumo.state.currentPage), 3);
    // Scaled whole to the window: 800 / 768 of the design, centred across.
    const box = await page.evaluate(() => document.querySelector("#lumo-stage").getBoundingClientRect().toJSON());
    assert.ok(Math.abs(box.height - 800) < 1 && Math.abs(box.x - (1280 - 1024 * 800 / 768) / 2) < 1, JSON.stringify(box));
    await page.evaluate(() => lumo.showPage(4));
    await page.reload();
    await page.waitForFunction(() => window.lumo && lumo.state.currentPage > 0);
    assert.equal(await page.evaluate(() => lumo.state.currentPage), 4, "the reloaded course resumes on its page");
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

// An LMS that opens the course in a window of its own: the course finds the API through its
// opener, in SCORM 2004.
test("a course in a window of its own finds the LMS through its opener", {skip: prerequisites() || undefined}, async () => {
  const dir = h.exportCourse(COURSE, "scorm2004");
  assert.ok(dir);
  const server = await h.startLms(dir);
  const browser = await h.launchBrowser();
  try {
    const context = await browser.newContext();
    const lms = await context.newPage();
    await lms.addInitScript((i) => { if (!window.opener) window.LMS_INIT = i; }, {version: "scorm2004", learner: "Ann Learner", session: 7, popup: true});
    const [course] = await Promise.all([context.waitForEvent("page"), lms.goto(`${server.base}/lms/lms.html`)]);
    await course.waitForFunction(() => window.lumo && lumo.state.currentPage > 0);
    assert.equal(await course.evaluate(() => lumo.store.kind), "scorm2004");
    await course.click("#NextBtn");
    await course.press("#RichTextBox1", "ArrowRight");
    await course.click("#Exit_Pic");
    await course.click("#lumo-ok");
    assert.equal(h.lastCommit(server, 7)["cmi.location"], "3");
    assert.deepEqual(await lms.evaluate(() => window.lmsErrors), []);
  } finally {
    await browser.close();
    await server.close();
  }
});

// The tea course's movie is ActionScript 3: it too sizes itself and names its module in Ruffle,
// and marks the module complete once its bar is full.
test("an ActionScript 3 movie sends its commands", {skip: prerequisites() || undefined}, async () => {
  const dir = h.exportCourse("Tea_Brewing", "scorm2004");
  assert.ok(dir);
  const course = readCourse(dir);
  const flash = course.pages.find((p) => p.flash);
  assert.ok(flash, "the tea course has a Flash page");
  const server = await h.startLms(dir);
  const browser = await h.launchBrowser();
  try {
    const {frame, page} = await h.openCourse(browser, server, {version: "scorm2004", learner: "Ann Learner", session: 1});
    await frame.evaluate((n) => lumo.showPage(n), flash.number);
    await frame.waitForFunction(() => window.lumoMovieLog.includes("compleFlag "), null, {timeout: 30000});
    const log = await frame.evaluate(() => window.lumoMovieLog.slice());
    assert.deepEqual(log.slice(0, 2), ["size 640x480", `ModuleCode module${flash.module}`]);
    assert.equal(await frame.evaluate(() => lumo.state.progress[0].taken), "-1", "compleFlag on a module never tested");
    assert.deepEqual(await page.evaluate(() => window.lmsErrors), []);
  } finally {
    await browser.close();
    await server.close();
  }
});
