// The test engine: the pre-test, the module tests, the final assessment and the survey, run
// question by question on the course's question tables, graded and recorded by the same rules
// as the desktop player. The question window is reached through a view; the rest of the course
// through a host.
(function (root) {
  "use strict";

  function countCorrect(results) { return (results.match(/1/g) || []).length; }

  function scorePercent(results) {
    if (!results || results.indexOf("-") >= 0) return 0;
    return Math.trunc(countCorrect(results) * 100 / results.length);
  }

  function scoreText(results, of) { return countCorrect(results) + " " + of + " " + results.length; }

  // Each "#" in turn takes the next value; the text after the last one filled stays as it is.
  function fillPlaceholders(text, values) {
    var out = "", from = 0;
    for (var i = 0; i < values.length; ++i) {
      var at = text.indexOf("#", from);
      if (at < 0) break;
      out += text.slice(from, at) + values[i];
      from = at + 1;
    }
    return out + text.slice(from);
  }

  // For each position, answers are drawn at random until one not yet placed comes up.
  function shuffledOrder(n, random) {
    var order = [], placed = [];
    for (var i = 0; i < n; ++i) {
      var k = -1;
      for (var tries = 0; tries < 10000; ++tries) {
        var drawn = Math.min(n - 1, Math.max(0, Math.floor(n * random())));
        if (!placed[drawn]) { k = drawn; break; }
      }
      if (k < 0) for (k = 0; placed[k]; ++k) { /* first free answer */ }
      placed[k] = true;
      order.push(k);
    }
    return order;
  }

  function leadingNumber(text) {
    var m = /^\s*([+-]?\d+)/.exec(String(text || ""));
    return m ? parseInt(m[1], 10) : 0;
  }

  function isAnswerCorrect(entry, question) {
    var shown = entry.shownAnswers;
    var behind = function (control) { return control >= 1 && control <= shown.length ? shown[control - 1] : null; };
    if (entry.chosenOption >= 1) {
      var chosen = behind(entry.chosenOption);
      return chosen !== null && question.answers.length > 0 && chosen === question.answers[0];
    }
    var ticked = 0;
    while (ticked < entry.tickedBoxes.length && entry.tickedBoxes[ticked] !== 0) ++ticked;
    var k = question.correctCount;
    if (ticked === 0 || k < ticked) return false;
    for (var j = 0; j < k; ++j) {
      if (j >= question.answers.length) return false;
      var found = false;
      for (var b = 0; b < ticked && !found; ++b) found = behind(entry.tickedBoxes[b]) === question.answers[j];
      if (!found) return false;
    }
    return true;
  }

  function recordModuleResult(record, results) {
    record.currentTest = results;
    record.taken = String(leadingNumber(record.taken) + 1);
    record.complete = "T";
    if (scorePercent(record.currentTest) >= scorePercent(record.highestTest)) record.highestTest = record.currentTest;
  }

  function flagModuleComplete(record) {
    if (leadingNumber(record.taken) <= 0) record.taken = "-1";
  }

  var CONTROLS = 8;

  // slots: the course's tests by slot ({askCount, questions}); host: text(key),
  // currentModuleNumber(), moduleTitle(n), showPage(n), currentPage(), pageCount(),
  // editCurrentRecord(fn), graded(kind, slot, results, log) (told of every graded test).
  function Engine(slots, view, host, random) {
    this.slots = slots;
    this.view = view;
    this.host = host;
    this.random = random || Math.random;
    this.run = {started: false, ended: false, kind: "pretest", slot: 0, questionCursor: -1, shownCount: 0, logPosition: 0, answerLog: []};
  }

  Engine.prototype.moduleCount = function () { return Math.max(0, this.slots.length - 3); };
  Engine.prototype.slotOf = function (kind) {
    var m = this.moduleCount();
    if (kind === "pretest") return 0;
    if (kind === "module") return this.host.currentModuleNumber() + 1;
    if (kind === "final") return m + 1;
    return m + 2;
  };
  Engine.prototype.slot = function (n) { return n >= 0 && n < this.slots.length ? this.slots[n] : null; };
  Engine.prototype.currentSlot = function () { return this.run.started ? this.slot(this.run.slot) : null; };
  Engine.prototype.active = function () { return !!this.currentSlot() && !this.run.ended; };
  Engine.prototype.questionOf = function (entry) {
    var s = this.currentSlot();
    if (!s || entry.questionNumber < 0 || entry.questionNumber >= s.questions.length) return null;
    return s.questions[entry.questionNumber];
  };
  Engine.prototype.entryOnScreen = function () {
    var p = this.run.logPosition;
    return p >= 1 && p <= this.run.answerLog.length ? this.run.answerLog[p - 1] : null;
  };
  Engine.prototype.counterText = function (position) {
    var s = this.currentSlot();
    return this.host.text("Question") + " " + position + " " + this.host.text("Of") + " " + (s ? s.askCount : 0);
  };
  Engine.prototype.scoreText = function (results) { return scoreText(results, this.host.text("Of")); };

  function hasQuestionToAsk(slot) {
    return slot.askCount >= 1 && slot.questions.some(function (q) { return q.text !== ""; });
  }

  // Entry points: the test starts and its window shows. False when it cannot start.
  Engine.prototype.runTest = function (kind) {
    if (!this.startTest(kind)) return false;
    this.presentNextQuestion();
    return true;
  };

  // The movie command "startTest": the named test starts; without one a running test shows its
  // next question; an ended test shows nothing.
  Engine.prototype.startTestCommand = function (kind) {
    if (kind) {
      if (!this.startTest(kind)) return false;
    } else if (!this.active()) {
      return false;
    }
    this.presentNextQuestion();
    return true;
  };

  Engine.prototype.flagModuleComplete = function () { this.host.editCurrentRecord(flagModuleComplete); };

  Engine.prototype.startTest = function (kind) {
    var slot = this.slotOf(kind), s = this.slot(slot);
    if (!s || !hasQuestionToAsk(s)) return false;
    this.run = {started: true, ended: false, kind: kind, slot: slot, questionCursor: -1, shownCount: 0, logPosition: 0, answerLog: []};
    this.view.setUpTest(kind, slot);
    this.view.setCounterText(this.counterText(1));
    if (kind === "module") {
      this.view.showSubmitButton(true);
    } else {
      this.view.setNextEnabled(true);
      this.view.setBackEnabled(false);
      this.view.setFinishEnabled(false);
    }
    return true;
  };

  Engine.prototype.presentNextQuestion = function () {
    var s = this.currentSlot(), run = this.run;
    if (!s || !s.questions.length) return;
    this.view.setDefaults();
    var count = s.questions.length, q = null;
    for (var tries = 0; tries < count && !q; ++tries) {
      run.questionCursor = run.questionCursor + 1 > count - 1 ? 0 : run.questionCursor + 1;
      if (s.questions[run.questionCursor].text !== "") q = s.questions[run.questionCursor];
    }
    if (!q) return;
    var n = q.answers.length, shown;
    if (run.kind === "survey") shown = q.answers.slice();
    else shown = shuffledOrder(n, this.random).map(function (k) { return q.answers[k]; });
    var entry = {questionText: q.text, shownAnswers: shown, answerCount: n, chosenOption: 0, tickedBoxes: [0],
                 questionNumber: run.questionCursor, typedAnswer: ""};
    this.view.showQuestionText(q.text);
    this.view.showAnswerChoices(shown, q.correctCount > 0);
    run.answerLog.push(entry);
    run.logPosition = run.answerLog.length;
    run.shownCount += 1;
    if (run.kind !== "module") {
      if (run.shownCount === s.askCount) {
        this.view.setNextEnabled(false);
        this.view.setFinishEnabled(true);
      } else if (run.shownCount > 1) {
        this.view.setBackEnabled(true);
      }
    }
    if (!this.view.isShown()) this.view.show();
  };

  Engine.prototype.recordAnswer = function () {
    var e = this.entryOnScreen();
    if (!e) return;
    var choice = this.view.readChoices();
    var visible = Math.min(CONTROLS, e.answerCount);
    e.tickedBoxes = [0];
    if (!e.shownAnswers.length) { e.typedAnswer = choice.typedText; return; }
    if (choice.chosenOption >= 1 && choice.chosenOption <= visible) e.chosenOption = choice.chosenOption;
    var q = this.questionOf(e);
    if (q && q.correctCount > 0) {
      var ticked = choice.tickedBoxes.filter(function (b) { return b >= 1 && b <= visible; })
        .sort(function (a, b) { return a - b; })
        .filter(function (b, i, all) { return i === 0 || all[i - 1] !== b; });
      while (ticked.length < e.answerCount + 1) ticked.push(0);
      ticked.length = e.answerCount + 1;
      e.tickedBoxes = ticked;
    } else {
      e.typedAnswer = choice.typedText;
    }
  };

  Engine.prototype.showLoggedEntry = function () {
    var e = this.entryOnScreen();
    if (e) { this.view.showQuestionText(e.questionText); this.view.restoreAnswer(e); }
  };

  Engine.prototype.goBack = function () {
    var run = this.run;
    if (!this.active() || run.kind === "module" || run.logPosition < 2) return false;
    this.recordAnswer();
    run.logPosition -= 1;
    this.view.setDefaults();
    this.showLoggedEntry();
    this.view.setNextEnabled(true);
    if (run.logPosition === 1) this.view.setBackEnabled(false);
    this.view.setCounterText(this.counterText(run.logPosition));
    return true;
  };

  Engine.prototype.goForward = function () {
    var s = this.currentSlot(), run = this.run;
    if (!s || run.logPosition >= run.answerLog.length) return;
    this.view.setDefaults();
    run.logPosition += 1;
    this.showLoggedEntry();
    if (run.logPosition === s.askCount) this.view.setNextEnabled(false);
    else if (run.logPosition >= 2) this.view.setBackEnabled(true);
  };

  Engine.prototype.next = function () {
    var s = this.currentSlot(), run = this.run;
    if (!s || run.ended) return;
    if (run.shownCount < s.askCount) {
      this.view.setCounterText(this.counterText(run.logPosition + 1));
      this.recordAnswer();
      if (run.shownCount === run.logPosition) this.presentNextQuestion();
      else this.goForward();
      if (run.kind === "module") this.view.showSubmitButton(true);
    } else if (run.kind === "module") {
      this.endGradedTest();
    } else if (run.shownCount !== run.logPosition) {
      this.recordAnswer();
      this.goForward();
      this.view.setCounterText(this.counterText(run.logPosition));
    }
  };

  Engine.prototype.submit = function () {
    if (!this.active() || this.run.kind !== "module") return;
    var e = this.entryOnScreen(), q = e ? this.questionOf(e) : null;
    this.view.lockChoices();
    this.view.showFeedback(q ? q.feedback : "", q ? q.remark : "");
    this.view.showSubmitButton(false);
  };

  Engine.prototype.gradeTest = function () {
    var s = this.currentSlot(), results = "";
    if (!s) return results;
    for (var p = 1; p <= s.askCount; ++p) {
      var correct = false;
      if (p <= this.run.answerLog.length) {
        var e = this.run.answerLog[p - 1], q = this.questionOf(e);
        if (q) correct = isAnswerCorrect(e, q);
      }
      results += correct ? "1" : "0";
    }
    return results;
  };

  Engine.prototype.endGradedTest = function () {
    var run = this.run;
    this.recordAnswer();
    this.view.setDefaults();
    var results = this.gradeTest(), message;
    if (run.kind === "module") {
      this.host.editCurrentRecord(function (r) { recordModuleResult(r, results); });
      var title = this.host.moduleTitle(this.host.currentModuleNumber());
      message = fillPlaceholders(this.host.text("Test_Results1"), [this.scoreText(results), title, title]);
    } else {
      var key = countCorrect(results) >= 12 ? "Test_Results3" : "Test_Results2";
      message = fillPlaceholders(this.host.text(key), [this.scoreText(results)]);
    }
    this.view.showResultMessage(message);
    this.view.setCounterText("");
    this.view.showCloseButton();
    run.ended = true;
    this.host.graded(run.kind, run.slot, results, run.answerLog, message);
    if (run.kind === "pretest") this.host.showPage(this.host.pageCount());
  };

  Engine.prototype.finish = function () {
    var run = this.run;
    if (!this.active()) return;
    if (run.kind === "pretest") {
      this.endGradedTest();
    } else if (run.kind === "final") {
      this.recordAnswer();
      run.ended = true;
      // The desktop player keeps the final assessment's answers to itself; here they give the
      // LMS its passed or failed.
      this.host.graded(run.kind, run.slot, this.gradeTest(), run.answerLog, "");
      this.view.hide();
      this.host.showPage(this.host.pageCount());
    } else if (run.kind === "survey") {
      this.recordAnswer();
      run.ended = true;
      this.view.hide();
      this.host.showPage(this.host.currentPage() + 1);
    }
  };

  Engine.prototype.leave = function () {
    this.run.ended = true;
    this.view.hide();
    this.host.showPage(this.host.currentPage() + 1);
  };

  var api = {Engine: Engine, countCorrect: countCorrect, scorePercent: scorePercent, scoreText: scoreText,
             fillPlaceholders: fillPlaceholders, shuffledOrder: shuffledOrder, isAnswerCorrect: isAnswerCorrect,
             recordModuleResult: recordModuleResult, flagModuleComplete: flagModuleComplete, leadingNumber: leadingNumber};
  if (typeof module !== "undefined" && module.exports) module.exports = api;
  else root.LumoTests = api;
})(this);
