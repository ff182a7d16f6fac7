// The learner's record as one line of text (cmi.suspend_data, or local storage without an LMS):
//   "1|" lastPage(base 36) "|" records joined by ";", in progress-list order (record 0 = current module)
//   record = moduleNumber(36) "," complete "," topics "," current "," highest "," taken(36)
// topics: the visited topic indices as a bit set, six bits a character (A-Z a-z 0-9 - _, value 0 =
// "A"), least significant character first, trailing "A"s trimmed. current and highest: "" for "-1",
// else length(36) "." the bits of the results text ("1" set), packed the same way, untrimmed.
(function (root) {
  "use strict";
  var ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

  function packBits(bits, trim) {
    var out = "";
    for (var i = 0; i < bits.length; i += 6) {
      var v = 0;
      for (var b = 0; b < 6 && i + b < bits.length; ++b) if (bits[i + b]) v |= 1 << b;
      out += ALPHABET.charAt(v);
    }
    if (trim) out = out.replace(/A+$/, "");
    return out;
  }

  function unpackBits(text, count) {
    var bits = [];
    for (var i = 0; i < text.length; ++i) {
      var v = ALPHABET.indexOf(text.charAt(i));
      if (v < 0) throw new Error("bad bit character");
      for (var b = 0; b < 6; ++b) bits.push((v >> b) & 1);
    }
    if (count !== undefined) {
      if (bits.length < count) throw new Error("too few bits");
      bits.length = count;
    }
    return bits;
  }

  function encodeTopics(topics) {
    var bits = [];
    topics.forEach(function (k) { if (k >= 0 && k < 100000) { while (bits.length <= k) bits.push(0); bits[k] = 1; } });
    return packBits(bits, true);
  }

  function decodeTopics(text) {
    var out = [];
    unpackBits(text).forEach(function (bit, k) { if (bit) out.push(k); });
    return out;
  }

  function encodeResults(results) {
    if (results === "-1" || results === undefined || results === null) return "";
    var bits = [];
    for (var i = 0; i < results.length; ++i) bits.push(results.charAt(i) === "1" ? 1 : 0);
    return results.length.toString(36) + "." + packBits(bits, false);
  }

  function decodeResults(text) {
    if (text === "") return "-1";
    var dot = text.indexOf(".");
    if (dot < 1) throw new Error("bad results");
    var n = parseBase36(text.slice(0, dot));
    return unpackBits(text.slice(dot + 1), n).map(function (b) { return b ? "1" : "0"; }).join("");
  }

  function parseBase36(text) {
    if (!/^-?[0-9a-z]+$/.test(text)) throw new Error("bad number");
    return parseInt(text, 36);
  }

  // records: [{name: "module3", complete: "T"|"F", topics: [ints], currentTest, highestTest, taken}].
  // A record whose name is not "module" + a number (a movie may name any module) is left out.
  function encode(lastPage, records) {
    var parts = [];
    records.forEach(function (r) {
      var m = /^module(\d+)$/i.exec(r.name || "");
      if (!m) return;
      var taken = parseInt(r.taken, 10);
      parts.push([parseInt(m[1], 10).toString(36), r.complete === "T" ? "T" : "F", encodeTopics(r.topics || []),
                  encodeResults(r.currentTest), encodeResults(r.highestTest),
                  (isNaN(taken) ? 0 : taken).toString(36)].join(","));
    });
    return "1|" + Math.max(1, lastPage | 0).toString(36) + "|" + parts.join(";");
  }

  // The record, or null for a text that is not a version-1 record.
  function decode(text) {
    try {
      var parts = String(text || "").split("|");
      if (parts.length !== 3 || parts[0] !== "1") return null;
      var lastPage = parseBase36(parts[1]);
      var records = parts[2] === "" ? [] : parts[2].split(";").map(function (r) {
        var f = r.split(",");
        if (f.length !== 6 || (f[1] !== "T" && f[1] !== "F")) throw new Error("bad record");
        return {name: "module" + parseBase36(f[0]), complete: f[1], topics: decodeTopics(f[2]),
                currentTest: decodeResults(f[3]), highestTest: decodeResults(f[4]), taken: String(parseBase36(f[5]))};
      });
      return {lastPage: lastPage, records: records};
    } catch (e) {
      return null;
    }
  }

  // The longest record a course can have (the bound the exporter checks): every module entered,
  // every topic visited, both results as long as the module's test asks, three digits of "taken".
  // modules: [{number, topics: T, questions: Q}].
  function worstCaseLength(pageCount, modules) {
    var n = 2 + pageCount.toString(36).length;
    modules.forEach(function (m) {
      n += m.number.toString(36).length + 1 + 1 + 1 + Math.ceil(m.topics / 6)
        + 2 * (1 + 2 + 1 + Math.ceil(m.questions / 6)) + 1 + 3 + 1;
    });
    return n;
  }

  var api = {encode: encode, decode: decode, worstCaseLength: worstCaseLength};
  if (typeof module !== "undefined" && module.exports) module.exports = api;
  else root.LumoRecord = api;
})(this);
