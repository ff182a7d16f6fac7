// The course's link to the learning management system: finds the SCORM API as the SCORM
// discovery algorithm does (this window and its parents, then the opener and its parents), and
// keeps the learner's record in it. Without an LMS the record lives in the browser's local storage.
(function (root) {
  "use strict";

  // Looks for a window property in win and up to seven parents above it (the ADL algorithm's
  // limit is larger; a frame deeper than that is not a real LMS).
  function findIn(win, name) {
    for (var tries = 0; win && tries < 500; ++tries) {
      try {
        if (win[name]) return win[name];
      } catch (e) { /* a parent of another origin cannot be read */ }
      var parent = null;
      try { parent = win.parent; } catch (e) { parent = null; }
      if (!parent || parent === win) break;
      win = parent;
    }
    return null;
  }

  function discover(win, name) {
    var api = findIn(win, name);
    if (!api) {
      var opener = null;
      try { opener = win.top && win.top.opener; } catch (e) { opener = null; }
      if (opener) api = findIn(opener, name);
    }
    return api;
  }

  // SCORM 1.2 and SCORM 2004 behind one set of calls.
  function Lms(api, version) {
    this.api = api;
    this.version = version;
    this.errors = [];
    var v12 = version === "scorm12";
    this.fn = v12
      ? {init: "LMSInitialize", get: "LMSGetValue", set: "LMSSetValue", commit: "LMSCommit", finish: "LMSFinish", error: "LMSGetLastError", text: "LMSGetErrorString"}
      : {init: "Initialize", get: "GetValue", set: "SetValue", commit: "Commit", finish: "Terminate", error: "GetLastError", text: "GetErrorString"};
  }
  Lms.prototype.call = function (what, a, b) {
    var result;
    try {
      result = b === undefined ? this.api[this.fn[what]](a) : this.api[this.fn[what]](a, b);
    } catch (e) {
      this.errors.push(what + " " + (a || "") + ": " + e);
      return "";
    }
    var code = "0";
    try { code = String(this.api[this.fn.error]()); } catch (e) { code = "0"; }
    if (code !== "0" && code !== "") {
      var text = "";
      try { text = this.api[this.fn.text](code); } catch (e) { text = ""; }
      this.errors.push(what + " " + (a || "") + ": " + code + " " + text);
    }
    return result;
  };
  Lms.prototype.get = function (key) { var v = this.call("get", key); return v === undefined || v === null ? "" : String(v); };
  Lms.prototype.set = function (key, value) { return this.call("set", key, String(value)); };

  // The record store the player uses. kind: "scorm12" | "scorm2004" | "local".
  function Store(course) {
    this.course = course;
    this.kind = "local";
    this.lms = null;
    this.learner = "";
    this.saved = "";
    this.status = "";         // lesson status (1.2) or completion status (2004) sent last
    this.success = "unknown"; // passed / failed / unknown (the final assessment)
    this.interactionCount = 0;
    this.started = Date.now();
    this.finished = false;
    this.sent = {};
  }

  Store.prototype.open = function (win) {
    var preferred = this.course.scorm === "scorm2004" ? ["API_1484_11", "API"] : ["API", "API_1484_11"];
    for (var i = 0; i < preferred.length && !this.lms; ++i) {
      var api = discover(win, preferred[i]);
      if (api) this.lms = new Lms(api, preferred[i] === "API" ? "scorm12" : "scorm2004");
    }
    if (!this.lms) return this.openLocal();
    this.kind = this.lms.version;
    var ok = this.lms.call("init", "");
    if (String(ok) !== "true") {
      this.lms = null;
      this.kind = "local";
      return this.openLocal();
    }
    var l = this.lms;
    if (this.kind === "scorm12") {
      this.learner = l.get("cmi.core.student_name");
      this.saved = l.get("cmi.suspend_data");
      this.status = l.get("cmi.core.lesson_status");
      if (this.status === "passed" || this.status === "failed") this.success = this.status;
      this.interactionCount = parseInt(l.get("cmi.interactions._count"), 10) || 0;
      var mastery = parseFloat(l.get("cmi.student_data.mastery_score"));
      this.passMark = isNaN(mastery) ? null : mastery;
      if (this.status === "" || this.status === "not attempted") this.setStatus("incomplete");
    } else {
      this.learner = l.get("cmi.learner_name");
      // What an earlier session left is read only when the LMS says it resumes one: reading an
      // element never set is an error in SCORM 2004.
      if (l.get("cmi.entry") === "resume") {
        this.saved = l.get("cmi.suspend_data");
        this.status = l.get("cmi.completion_status");
        this.success = l.get("cmi.success_status") || "unknown";
      }
      this.interactionCount = parseInt(l.get("cmi.interactions._count"), 10) || 0;
      this.passMark = null;
      if (this.status !== "completed") this.setStatus("incomplete");
    }
    return this;
  };

  Store.prototype.localKey = function () { return "lumo:" + (this.course.name || this.course.title || "course"); };

  Store.prototype.openLocal = function () {
    this.kind = "local";
    try { this.saved = root.localStorage.getItem(this.localKey()) || ""; } catch (e) { this.saved = ""; }
    return this;
  };

  Store.prototype.setStatus = function (status) {
    if (!this.lms || this.status === status) return;
    this.status = status;
    this.lms.set(this.kind === "scorm12" ? "cmi.core.lesson_status" : "cmi.completion_status", status);
  };

  // Writes what changed: the page, the record, the status and the score (the overall percent).
  Store.prototype.write = function (page, record, percent) {
    if (!this.lms) {
      try { root.localStorage.setItem(this.localKey(), record); } catch (e) { /* private mode: not kept */ }
      return;
    }
    var l = this.lms, v12 = this.kind === "scorm12";
    var put = function (self, key, value) {
      value = String(value);
      if (self.sent[key] === value) return;
      self.sent[key] = value;
      l.set(key, value);
    };
    put(this, v12 ? "cmi.core.lesson_location" : "cmi.location", page);
    put(this, "cmi.suspend_data", record);
    if (v12) {
      put(this, "cmi.core.score.min", 0);
      put(this, "cmi.core.score.max", 100);
      put(this, "cmi.core.score.raw", percent);
      // A course once completed stays so (a later course update may add topics).
      if (this.success === "passed" || this.success === "failed") this.setStatus(this.success);
      else if (this.status !== "completed") this.setStatus(percent >= 100 ? "completed" : "incomplete");
    } else {
      put(this, "cmi.score.min", 0);
      put(this, "cmi.score.max", 100);
      put(this, "cmi.score.raw", percent);
      put(this, "cmi.score.scaled", percent >= 100 ? "1" : (percent / 100).toFixed(2));
      if (this.status !== "completed") this.setStatus(percent >= 100 ? "completed" : "incomplete");
      if (this.success === "passed" || this.success === "failed") put(this, "cmi.success_status", this.success);
    }
  };

  // The final assessment's outcome.
  Store.prototype.setSuccess = function (passed) { this.success = passed ? "passed" : "failed"; };

  // One graded answer. type: "choice" | "fill-in"; correct: true / false.
  Store.prototype.addInteraction = function (id, type, response, correct) {
    if (!this.lms) return;
    var n = this.interactionCount++, p = "cmi.interactions." + n + ".", l = this.lms;
    l.set(p + "id", id);
    l.set(p + "type", type);
    if (response !== "") l.set(p + (this.kind === "scorm12" ? "student_response" : "learner_response"), response);
    l.set(p + "result", correct ? "correct" : (this.kind === "scorm12" ? "wrong" : "incorrect"));
  };

  Store.prototype.commit = function () { if (this.lms && !this.finished) this.lms.call("commit", ""); };

  function twoDigits(n) { return (n < 10 ? "0" : "") + n; }

  // Ends the session: exit "suspend" so that the next launch resumes, the session's time, commit, finish.
  Store.prototype.finish = function () {
    if (!this.lms || this.finished) return;
    var seconds = Math.max(0, Math.round((Date.now() - this.started) / 1000));
    var h = Math.floor(seconds / 3600), m = Math.floor(seconds / 60) % 60, s = seconds % 60;
    if (this.kind === "scorm12") {
      this.lms.set("cmi.core.exit", "suspend");
      this.lms.set("cmi.core.session_time", (h < 10 ? "000" : h < 100 ? "00" : h < 1000 ? "0" : "") + h + ":" + twoDigits(m) + ":" + twoDigits(s));
    } else {
      this.lms.set("cmi.exit", "suspend");
      this.lms.set("cmi.session_time", "PT" + h + "H" + m + "M" + s + "S");
    }
    this.lms.call("commit", "");
    this.lms.call("finish", "");
    this.finished = true;
  };

  Store.prototype.errors = function () { return this.lms ? this.lms.errors.slice() : []; };

  root.LumoScorm = {Store: Store, discover: discover};
})(this);
