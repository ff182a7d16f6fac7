// A course folder made here in the exported form (course.js and page files beside the web
// player), for what the demo courses do not have: a course of many modules and topics.
import fs from "node:fs";
import path from "node:path";
import os from "node:os";
import { sourceDir } from "./harness.mjs";

function copyTree(from, to) {
  fs.mkdirSync(to, {recursive: true});
  for (const e of fs.readdirSync(from, {withFileTypes: true})) {
    const a = path.join(from, e.name), b = path.join(to, e.name);
    if (e.isDirectory()) copyTree(a, b); else fs.copyFileSync(a, b);
  }
}

// modules x topics pages of text (one page a topic) and a module test page after each module,
// each test asking `questions` single-choice questions.
// media: page number -> {movies, pictures} of that page, in the page files' form.
export function makeCourse({modules: moduleCount, topics: topicCount, questions: questionCount, scorm = "scorm12", media = {}}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "lumo-fixture-"));
  copyTree(path.join(sourceDir, "tools", "lumo-export", "web"), dir);
  fs.mkdirSync(path.join(dir, "lumo", "pages"), {recursive: true});
  const modules = [], pages = [], tests = [{slot: 0, kind: "pretest", fileFound: false, askCount: 0, questions: []}];
  let n = 0;
  const writePage = (number, title) => {
    const page = {html: `<div class="lumo-page"><p>${title}</p></div>`, text: title, pictures: [], movies: [], links: [], ...(media[number] || {})};
    fs.writeFileSync(path.join(dir, "lumo", "pages", String(number).padStart(4, "0") + ".js"), `LUMO_PAGE(${number}, ${JSON.stringify(page)});\n`);
  };
  for (let m = 0; m < moduleCount; ++m) {
    const topics = [];
    for (let t = 0; t < topicCount; ++t) {
      ++n;
      topics.push({index: t, title: `Topic ${m}.${t}`, caption: `Topic ${m}.${t}`, firstPage: n});
      pages.push({number: n, kind: t ? "TOP" : "MOD", module: m, topic: t, title: `Topic ${m}.${t}`, header: `Module ${m}:  Topic ${m}.${t}`,
                  flash: false, ordinary: true, startsTopic: true, test: null});
      writePage(n, `Module ${m}, topic ${t}`);
    }
    modules.push({number: m, title: `Module ${m}`, firstPage: topics[0].firstPage, topics});
    ++n;
    pages.push({number: n, kind: "SAT", module: m, topic: topicCount - 1, title: `Topic ${m}.${topicCount - 1}`, header: "",
                flash: false, ordinary: false, startsTopic: false, test: "module"});
    writePage(n, `Test of module ${m}`);
    const questions = [];
    for (let q = 0; q < questionCount; ++q)
      questions.push({text: `Question ${q + 1} of module ${m}?`, answers: ["Right", "Wrong", "Also wrong"], remark: "", feedback: "", spare: "", correctCount: 0});
    tests.push({slot: m + 1, kind: "module", fileFound: true, askCount: questionCount, questions});
  }
  tests.push({slot: moduleCount + 1, kind: "final", fileFound: false, askCount: 0, questions: []});
  tests.push({slot: moduleCount + 2, kind: "survey", fileFound: false, askCount: 0, questions: []});
  const course = {format: 1, scorm, name: "Big_Course", title: "Big_Course", pageCount: n,
    texts: {Of: "of", Question: "Question", Test_Results1: "You answered # in \"#\".", Test_Results2: "#", Test_Results3: "#"},
    toolbar: [], skin: {}, modules, pages, tests, glossary: [], repository: [], help: {repository: "", status: ""}, about: "",
    record: {maxLength: 0, limit: scorm === "scorm12" ? 4096 : 64000}};
  fs.writeFileSync(path.join(dir, "lumo", "course.js"), `window.LUMO_COURSE = ${JSON.stringify(course)};\n`);
  return dir;
}
