// The learner's record as cmi.suspend_data: what goes in comes out, the worst case of a large
// course fits SCORM 1.2's 4,096 characters, and a text that is no record is refused.
import test from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
const Record = createRequire(import.meta.url)("../../tools/lumo-export/web/lumo/record.js");

test("records come back as they went in, in their order", () => {
  const records = [
    {name: "module2", complete: "F", topics: [0, 7, 13], currentTest: "-1", highestTest: "-1", taken: "0"},
    {name: "module0", complete: "T", topics: [], currentTest: "0110100", highestTest: "1111111", taken: "12"},
    {name: "module40", complete: "F", topics: [5], currentTest: "", highestTest: "1", taken: "-1"},
  ];
  const text = Record.encode(75, records);
  assert.equal(text.split("|")[1], (75).toString(36));
  assert.deepEqual(Record.decode(text), {lastPage: 75, records});
});

test("topic sets and results pack six to a character", () => {
  const one = (r) => Record.encode(1, [{name: "module1", complete: "F", topics: [], currentTest: "-1", highestTest: "-1", taken: "0", ...r}]);
  assert.equal(one({topics: [0]}), "1|1|1,F,B,,,0");
  assert.equal(one({topics: [6]}), "1|1|1,F,AB,,,0");
  assert.equal(one({topics: [0, 1, 2, 3, 4, 5]}), "1|1|1,F,_,,,0");
  assert.equal(one({currentTest: "000000"}), "1|1|1,F,,6.A,,0", "results keep their zeros");
  assert.equal(one({currentTest: "1"}), "1|1|1,F,,1.B,,0");
});

test("a record a movie gave an odd module name leaves it out", () => {
  const text = Record.encode(3, [{name: "module1", complete: "F", topics: [], currentTest: "-1", highestTest: "-1", taken: "0"},
                                 {name: "chapter9", complete: "F", topics: [], currentTest: "-1", highestTest: "-1", taken: "0"}]);
  assert.equal(Record.decode(text).records.length, 1);
});

test("100 modules of 20 topics with a test of 20 questions each fit 4,096 characters", () => {
  const modules = [], records = [];
  for (let m = 0; m < 100; ++m) {
    modules.push({number: m, topics: 20, questions: 20});
    records.push({name: `module${m}`, complete: "T", topics: [...Array(20).keys()], currentTest: "1".repeat(20),
                  highestTest: "1".repeat(20), taken: "999"});
  }
  const text = Record.encode(2100, records);
  assert.ok(text.length <= Record.worstCaseLength(2100, modules), `${text.length} within the worst case`);
  assert.ok(Record.worstCaseLength(2100, modules) <= 4096, `worst case ${Record.worstCaseLength(2100, modules)}`);
});

test("texts that are no version-1 record are refused", () => {
  for (const bad of ["", "2|1|", "1|1", "1|1|A,F,,,,0", "1|1|1,Q,,,,0", "1|1|1,F,!,,,0", "1|1|1,F,,9.A,,0", "1|1|1,F,,,"])
    assert.equal(Record.decode(bad), null, JSON.stringify(bad));
  assert.deepEqual(Record.decode("1|1|"), {lastPage: 1, records: []});
});
