// Flash pages of an exported course opened from a plain folder (file://), where the browser
// refuses fetch() of the folder's files: Ruffle's engine and the movie come from their scripts
// and the movie's commands arrive as in the LMS. And in the LMS (http) Ruffle fetches its files
// as they are, without those scripts.
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import * as h from "./harness.mjs";

const missing = !h.chromiumPath() ? "chromium is not installed"
  : !fs.existsSync(path.join(h.here, "node_modules", "playwright-core")) ? "the npm packages of tests/scorm are not installed" : "";

// Every address the pages of a browser context ask for; loaded(ending) those that end so.
function watchRequests(context) {
  const urls = [];
  context.on("request", (r) => urls.push(r.url()));
  return (ending) => urls.filter((u) => u.endsWith(ending));
}

async function openFolder(browser, dir) {
  const context = await browser.newContext({viewport: {width: 1024, height: 768}});
  const loaded = watchRequests(context);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto("file://" + path.join(dir, "index.html"));
  await page.waitForFunction(() => window.lumo && lumo.state.currentPage > 0);
  const flash = await page.evaluate(() => window.LUMO_COURSE.pages.find((p) => p.flash));
  assert.ok(flash, "the course has a Flash page");
  return {page, errors, flash, loaded};
}

const moduleCodes = (page) => page.evaluate(() => window.lumoMovieLog.filter((c) => c.startsWith("ModuleCode")).length);

test("an ActionScript 2 movie opened from a folder plays and sends its commands", {skip: missing || undefined, timeout: 180000}, async () => {
  const dir = h.exportCourse("Coffee_Brewing", "scorm12");
  assert.ok(dir, "lumo-export and the demo program folder are built");
  assert.ok(fs.existsSync(path.join(dir, "lumo", "ruffle", "ruffle.js")), "the package holds Ruffle (scripts/fetch-ruffle.sh)");
  const browser = await h.launchBrowser();
  try {
    const {page, errors, flash, loaded} = await openFolder(browser, dir);
    assert.equal(await page.evaluate(() => lumo.store.kind), "local");
    await page.evaluate((n) => lumo.showPage(n), flash.number);
    await page.waitForFunction(() => window.lumoMovieLog.some((c) => c.startsWith("ModuleCode")), null, {timeout: 60000});
    const log = await page.evaluate(() => window.lumoMovieLog.slice());
    assert.deepEqual(log.slice(0, 2), ["size 640x480", `ModuleCode module${flash.module}`]);
    assert.equal(await page.evaluate(() => document.querySelector("#ShockwaveFlash1").style.width), "640px");
    assert.equal(await page.$("#ShockwaveFlash1 .lumo-standin"), null, "no notice in place of the movie");
    // One engine of Ruffle's two is asked for, and its script loaded once.
    assert.equal(loaded(".wasm.js").length, 1);

    // The movie's Glossary button opens the glossary (Ruffle takes the first press for itself).
    const box = await (await page.$("#ShockwaveFlash1")).boundingBox();
    const scale = box.width / 640;
    for (let tries = 0; tries < 4 && !(await page.isVisible("#Glossary")); ++tries) {
      await page.mouse.move(box.x + 528 * scale, box.y + 442 * scale, {steps: 3});
      await page.waitForTimeout(200);
      await page.mouse.down();
      await page.waitForTimeout(150);
      await page.mouse.up();
      await page.waitForSelector("#Glossary", {timeout: 1500}).catch(() => {});
    }
    assert.equal(await page.isVisible("#Glossary"), true, "the movie's button opens the glossary");
    await page.click("#GL_Glos_Close");
    assert.equal(await page.isVisible("#Glossary"), false);

    // Shown again after another page, the movie plays again from what was loaded already.
    await page.evaluate(() => lumo.showPage(1));
    await page.evaluate((n) => lumo.showPage(n), flash.number);
    await page.waitForFunction(() => window.lumoMovieLog.filter((c) => c.startsWith("ModuleCode")).length === 2, null, {timeout: 60000});
    assert.equal(await moduleCodes(page), 2);
    assert.equal(loaded(".wasm.js").length, 1, "the engine's script is loaded once");
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test("an ActionScript 3 movie opened from a folder plays and sends its commands", {skip: missing || undefined, timeout: 180000}, async () => {
  const dir = h.exportCourse("Tea_Brewing", "scorm2004");
  assert.ok(dir, "lumo-export and the demo program folder are built");
  const browser = await h.launchBrowser();
  try {
    const {page, errors, flash} = await openFolder(browser, dir);
    await page.evaluate((n) => lumo.showPage(n), flash.number);
    await page.waitForFunction(() => window.lumoMovieLog.includes("compleFlag "), null, {timeout: 60000});
    const log = await page.evaluate(() => window.lumoMovieLog.slice());
    assert.deepEqual(log.slice(0, 2), ["size 640x480", `ModuleCode module${flash.module}`]);
    assert.equal(await page.evaluate(() => lumo.state.progress[0].taken), "-1", "compleFlag on a module never tested");
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test("in the LMS Ruffle fetches its engine and the movie as they are", {skip: missing || undefined, timeout: 180000}, async () => {
  const dir = h.exportCourse("Coffee_Brewing", "scorm12");
  assert.ok(dir, "lumo-export and the demo program folder are built");
  const server = await h.startLms(dir);
  const browser = await h.launchBrowser();
  try {
    const {context, frame, page} = await h.openCourse(browser, server, {version: "scorm12", learner: "Ann Learner", session: 1});
    const loaded = watchRequests(context);
    const flash = await frame.evaluate(() => window.LUMO_COURSE.pages.find((p) => p.flash).number);
    await frame.evaluate((n) => lumo.showPage(n), flash);
    await frame.waitForFunction(() => window.lumoMovieLog.some((c) => c.startsWith("ModuleCode")), null, {timeout: 60000});
    assert.equal(await frame.evaluate(() => window.lumoFileFetch === undefined && window.LUMO_FILE === undefined), true,
                 "fetch() is the browser's own");
    assert.equal(loaded(".wasm").length, 1);
    assert.equal(loaded(".swf").length, 1);
    assert.deepEqual([...loaded(".wasm.js"), ...loaded(".swf.js")], []);
    assert.deepEqual(await page.evaluate(() => window.lmsErrors), []);
  } finally {
    await browser.close();
    await server.close();
  }
});
