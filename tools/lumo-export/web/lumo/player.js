// The course player of an exported course: the main window of the desktop player re-made as a
// page (1024 x 768 design scaled whole to the browser's window), its menus, the question window,
// the progress view, the glossary, the repository, help and about, Flash pages in Ruffle with the
// movie commands, and the learner's record kept in the LMS (or in local storage without one).
(function (root) {
  "use strict";

  var doc = root.document;
  var course = root.LUMO_COURSE || {pageCount: 0, modules: [], pages: [], tests: [], texts: {}, skin: {}};
  var Tests = root.LumoTests, Record = root.LumoRecord;
  var TW = 15;  // twips a design pixel

  // ---------------------------------------------------------------------------------------------
  // Small helpers

  function el(tag, attrs, parent) {
    var e = doc.createElement(tag);
    if (attrs) Object.keys(attrs).forEach(function (k) {
      if (k === "text") e.textContent = attrs[k];
      else if (k === "cls") e.className = attrs[k];
      else e.setAttribute(k, attrs[k]);
    });
    if (parent) parent.appendChild(e);
    return e;
  }

  // Places an element in twips (left, top, width, height) inside its container.
  function place(e, left, top, width, height) {
    e.style.left = left / TW + "px";
    e.style.top = top / TW + "px";
    if (width !== undefined) e.style.width = width / TW + "px";
    if (height !== undefined) e.style.height = height / TW + "px";
    return e;
  }

  // A picture of the skin by the name the player asks for ("\nextOff.jpg" -> "nextoff").
  function skinUrl(name) {
    var key = String(name).replace(/^\\/, "").replace(/\.[a-z]+$/i, "").toLowerCase();
    return (course.skin || {})[key] || "";
  }
  function picture(e, name) {
    var url = skinUrl(name);
    e.style.backgroundImage = url ? "url(\"" + url + "\")" : "";
    e.setAttribute("data-picture", String(name).replace(/^\\/, ""));
  }

  // Interface texts. The kept ones by their key; the captions and tool tips of controls by
  // window and control ("Form1.ModLabel", "Form1.MenuScrlUp.toolTip"), named here by the section
  // and key of the interface text file that sets them.
  var CONTROLS = {
    Form1: {Modules: "ModLabel", ToolBar: "ToolLabel", Label4: "Label4", MenuScllUp: "MenuScrlUp.toolTip",
            MenuScllDwn: "MenuScrlDwn.toolTip", TopScllUp: "TopicScrlup.toolTip", TopScllDwn: "TopicScrlDwn.toolTip"},
    Status: {Label1: "Label2(5)", Label2: "Label1(0)", Label3: "Label1(3)", Label4: "Label1(4)", Label5: "Label1(2)",
             Label6: "Label1(5)", Label7: "Label1(6)", Label8: "Label1(1)", ModStatus: "Label2(2)", TopStatus: "Label2(3)",
             Command1: "Label2(1)", Command2: "Label2(0)"},
    QuestionForm: {Command1: "Label7(0)", Command3: "Label7(2)", Command2: "Label7(3)", Exit_Btn: "Label7(4)",
                   Next_Btn: "Label7(5)", Submit_Btn: "Label7(6)"},
    Repository: {Title: "Label2(5)", Help_Btn: "Label2(0)", Detach_Btn: "Label2(1)", View_Btn: "Label2(2)",
                 Print_Btn: "Label2(3)", Cancel_Btn: "Label2(4)"},
    Glossary: {Title: "Label2(5)", Print_Btn: "Label2(0)", Cancel_Btn: "Label2(1)"},
    Help: {Title: "Label2(5)", Command1: "Label2(1)"},
    About: {Title: "Label2", Message: "Label1", Close: "Label3"}
  };
  function T(section, key, fallback) {
    var t = course.texts || {}, control = (CONTROLS[section] || {})[key];
    var v = control ? t[section + "." + control] : undefined;
    if (v === undefined) v = t[section + "." + key];
    if (v === undefined || v === null || v === "") return fallback === undefined ? "" : fallback;
    return String(v);
  }
  function kept(key) { var v = (course.texts || {})[key]; return v === undefined || v === null ? "" : String(v); }
  // A message's line breaks (">" in the interface text file, a carriage return once read).
  function setLines(e, text) {
    e.textContent = "";
    String(text).split(/\r\n|\r|\n/).forEach(function (line, i) {
      if (i) el("br", null, e);
      e.appendChild(doc.createTextNode(line));
    });
  }

  // ---------------------------------------------------------------------------------------------
  // The content index

  var modules = course.modules || [];
  var pages = course.pages || [];
  var pageCount = course.pageCount || pages.length;

  function pageInfo(n) { return pages[n - 1] || null; }
  function kindOf(n) { var p = pageInfo(n); return p ? String(p.kind || "").toUpperCase() : ""; }
  function moduleNameOfPage(n) { var p = pageInfo(n); return p ? "module" + p.module : ""; }
  function moduleNumberOf(name) { return Tests.leadingNumber(String(name).slice(6)); }
  function moduleIndexOf(number) {
    for (var i = 0; i < modules.length; ++i) if (modules[i].number === number) return i;
    return 0;
  }
  function moduleTitle(number) { var m = modules[moduleIndexOf(number)]; return m ? m.title : ""; }
  function topicTitleOfPage(p) {
    var info = pageInfo(p);
    if (!info || !modules.length) return "";
    var m = modules[moduleIndexOf(info.module)], t = m.topics || [];
    if (!t.length) return "";
    for (var i = 0; i + 1 < t.length; ++i) if (t[i].firstPage <= p && p < t[i + 1].firstPage) return t[i].title;
    return t[t.length - 1].title;
  }
  function currentModuleTopics() { var m = modules[moduleIndexOf(currentModuleNumber())]; return m ? m.topics || [] : []; }
  function topicIndexOf(title) {
    var t = currentModuleTopics();
    for (var i = 0; i < t.length; ++i) if (t[i].title === title) return i;
    return -1;
  }
  function topicFirstPage(index) { var t = currentModuleTopics()[index]; return t ? t.firstPage : 0; }

  // ---------------------------------------------------------------------------------------------
  // Progress: the records of the modules entered, the current module's first

  var state = {currentPage: 0, returnPage: 0, returnText: "", progress: [emptyRecord("")]};

  function emptyRecord(name) { return {name: name, complete: "F", currentTest: "-1", highestTest: "-1", taken: "0", topics: []}; }

  function currentModuleName() {
    if (!state.progress[0].name) makeModuleCurrent(moduleNameOfPage(1));
    return state.progress[0].name;
  }
  function currentModuleNumber() { return moduleNumberOf(currentModuleName()); }

  function makeModuleCurrent(name) {
    var list = state.progress;
    for (var pass = 0; pass < 2; ++pass) {
      for (var i = 0; i < list.length; ++i) {
        if (list[i].name !== name) continue;
        if (i > 0) {
          var t = list[0]; list[0] = list[i]; list[i] = t;
          list[0].complete = "F";
          moduleChanged();
        }
        return;
      }
      if (list[list.length - 1].name === "") list[list.length - 1] = emptyRecord(name);
      else list.push(emptyRecord(name));
      moduleChanged();
    }
  }

  function markTopicVisited(k) {
    var name = currentModuleName(), r = state.progress[0];
    for (var i = 0; i < state.progress.length; ++i) if (state.progress[i].name === name) { r = state.progress[i]; break; }
    if (k < 0 || r.topics.indexOf(k) >= 0) return;
    r.topics.push(k);
  }

  function findRecord(name) {
    var lower = String(name).toLowerCase();
    for (var i = 0; i < state.progress.length; ++i) if (state.progress[i].name && state.progress[i].name.toLowerCase() === lower) return state.progress[i];
    return null;
  }

  function overallPercent() {
    var n = 0, v = 0;
    modules.forEach(function (m) {
      var r = findRecord("module" + m.number);
      (m.topics || []).forEach(function (t) {
        ++n;
        if (r && r.topics.indexOf(t.index) >= 0) ++v;
      });
    });
    if (!n) return 0;
    // v * 100 / n to the nearest whole number, halves to the even one.
    var num = v * 100, q = Math.floor(num / n), twiceRest = (num % n) * 2;
    if (twiceRest > n || (twiceRest === n && q % 2 !== 0)) ++q;
    return Math.min(100, q);
  }

  // ---------------------------------------------------------------------------------------------
  // The record in the LMS

  var store = new root.LumoScorm.Store(course);
  var moduleChangePending = false;

  function recordText() { return Record.encode(state.currentPage || 1, state.progress); }

  function saveProgress(commit) {
    if (!state.currentPage) return;
    store.write(state.currentPage, recordText(), overallPercent());
    if (commit) store.commit();
  }
  function moduleChanged() { moduleChangePending = true; }

  function loadProgress() {
    var saved = Record.decode(store.saved);
    if (!saved) return false;
    var records = saved.records.length ? saved.records : [emptyRecord("")];
    state.progress = records;
    state.currentPage = saved.lastPage > 0 ? saved.lastPage : 1;
    return true;
  }

  // ---------------------------------------------------------------------------------------------
  // The main window

  var ui = {};
  var stage;

  function build() {
    doc.title = course.title || course.name || doc.title;
    var body = doc.body;
    body.classList.add("lumo");
    stage = el("div", {id: "lumo-stage", role: "application", "aria-label": course.title || course.name || ""}, body);
    picture(stage, "Form1_Background");

    ui.header = place(el("div", {id: "Label1", cls: "lumo-header", role: "heading", "aria-level": "1"}, stage), 210, 120, 13095, 375);
    ui.toolbarBtn = place(button("toolBar_But", "lumo-picbtn lumo-labelbtn", stage), 13500, 0, 1185, 615);
    ui.toolLabel = el("span", {cls: "lumo-btnlabel", text: T("Form1", "ToolBar", "toolbar")}, ui.toolbarBtn);
    ui.toolbarBtn.setAttribute("aria-haspopup", "menu");
    ui.exit = place(button("Exit_Pic", "lumo-picbtn", stage), 14820, 75, 465, 465);
    ui.exit.setAttribute("aria-label", T("Form1", "Exit", "exit"));
    ui.pageBack = place(el("div", {id: "Picture1", cls: "lumo-pageback"}, stage), 0, 1080, 15360, 9900);
    ui.page = place(el("div", {id: "RichTextBox1", cls: "lumo-pagearea", role: "document", tabindex: "-1"}, stage), 180, 1080, 14940, 9660);
    ui.media = el("div", {id: "lumo-media", cls: "lumo-media"}, stage);
    ui.modules = place(button("Modules", "lumo-picbtn lumo-labelbtn", stage), 0, 11025, 1335, 495);
    ui.modLabel = el("span", {cls: "lumo-btnlabel", text: T("Form1", "Modules", "Modules")}, ui.modules);
    ui.modules.setAttribute("aria-haspopup", "menu");
    ui.forLabel = place(el("div", {id: "Label4", cls: "lumo-for", text: T("Form1", "Label4", "for")}, stage), 1515, 11145, 450, 255);
    ui.courseName = place(el("div", {id: "CourseNameLbl", cls: "lumo-coursename", text: course.title || course.name || ""}, stage), 2160, 11145, 9255, 315);
    ui.returnBtn = place(button("Return_Btn", "lumo-picbtn", stage), 11760, 11025, 885, 495);
    ui.prev = place(button("Prev", "lumo-picbtn", stage), 13230, 11025, 765, 495);
    ui.next = place(button("NextBtn", "lumo-picbtn", stage), 14160, 11025, 765, 495);
    ui.prev.setAttribute("aria-label", T("Form1", "Prev_Btn", "previous page"));
    ui.next.setAttribute("aria-label", T("Form1", "Next_Btn", "next page"));
    ui.tooltip = el("div", {id: "ToolTip", cls: "lumo-tooltip", role: "tooltip"}, stage);
    ui.tooltip.hidden = true;

    picture(ui.toolbarBtn, "ToolbarMenu_ClosedOff.jpg");
    picture(ui.exit, "ExitButtonOff.jpg");
    picture(ui.modules, "ModuleMenu_ButtonClosedOff.jpg");
    setReturnButton(false, "ReturnButtonDisabled.jpg");

    buildMenus();

    ui.next.addEventListener("click", function () { closeMenus(); picture(ui.next, "nextOn.jpg"); nextPage(); });
    ui.prev.addEventListener("click", function () { closeMenus(); picture(ui.prev, "previousOn.jpg"); previousPage(); });
    ui.returnBtn.addEventListener("click", function () { closeMenus(); returnToPoint(); });
    ui.exit.addEventListener("click", askExit);
    ui.modules.addEventListener("click", modulesClick);
    ui.toolbarBtn.addEventListener("click", toolbarClick);
    ui.page.addEventListener("mousedown", closeMenus);
    ui.page.addEventListener("click", pageClick);
    ui.media.addEventListener("mousedown", closeMenus);
    hover(ui.next, "nextOn.jpg", "NextOff.jpg", function () { return kept("Next_Btn") || "next page"; });
    hover(ui.prev, "previousOn.jpg", "previousOff.jpg", function () { return kept("Prev_Btn") || "previous page"; });
    hover(ui.returnBtn, "ReturnOn.jpg", "ReturnOff.jpg", function () { return state.returnText; });
    hover(ui.exit, "exitonDown.jpg", "ExitButtonOff.jpg", function () { return kept("Exit") || "exit"; }, true);
    hoverMenuButton(ui.modules, function () { return !ui.menuFrame.hidden; },
                    "ModuleMenu_ButtonOpenOn.jpg", "ModuleMenu_ButtonClosedOn.jpg", "ModuleMenu_ButtonOpenON.jpg", "ModuleMenu_ButtonClosedOff.jpg");
    hoverMenuButton(ui.toolbarBtn, function () { return !ui.toolbarFrame.hidden; },
                    "ToolbarMenu_OpenOn.jpg", "ToolbarMenu_ClosedOn.jpg", null, "ToolbarMenu_ClosedOff.jpg");

    doc.addEventListener("keydown", keyDown);
    root.addEventListener("resize", fit);
    fit();
  }

  function button(id, cls, parent) {
    var b = el("button", {id: id, type: "button", cls: cls}, parent);
    return b;
  }

  // The design scaled whole to the browser's window, its shape kept, centred.
  function fit() {
    var w = root.innerWidth || 1024, h = root.innerHeight || 768;
    var s = Math.min(w / 1024, h / 768);
    stage.style.transform = "translate(" + Math.round((w - 1024 * s) / 2) + "px," + Math.round((h - 768 * s) / 2) + "px) scale(" + s + ")";
  }

  // Picture buttons: the "on" picture under the mouse, the rest picture when it leaves; the tool
  // tip after 700 ms for the buttons that have one.
  var tipTimer = 0, tipOwner = null;
  function hover(b, on, off, tip, restoreOff) {
    var enter = function () {
      if (b.disabled) return;
      picture(b, on);
      if (tip) showToolTip(b, tip());
    };
    var leave = function () {
      if (tip && tipOwner === b) hideToolTip();
      if (!b.disabled && (restoreOff || b.getAttribute("data-rest"))) picture(b, b.getAttribute("data-rest") || off);
    };
    b.addEventListener("mouseenter", enter);
    b.addEventListener("focus", enter);
    b.addEventListener("mouseleave", leave);
    b.addEventListener("blur", leave);
  }
  function hoverMenuButton(b, isOpen, openOn, closedOn, openLeave, closedLeave) {
    var label = b.firstChild;
    b.addEventListener("mouseenter", function () {
      picture(b, isOpen() ? openOn : closedOn);
      if (!isOpen() || b === ui.modules) label.classList.add("hot");
      if (b === ui.toolbarBtn) hideToolTip();
    });
    b.addEventListener("mouseleave", function () {
      if (isOpen()) {
        if (openLeave) { picture(b, openLeave); label.classList.add("hot"); }
      } else {
        picture(b, closedLeave);
        label.classList.remove("hot");
      }
    });
  }
  function showToolTip(anchor, text) {
    hideToolTip();
    if (!text) return;
    tipOwner = anchor;
    var t = ui.tooltip;
    t.textContent = " " + text + " ";
    tipTimer = root.setTimeout(function () {
      t.hidden = false;
      var a = anchor.getBoundingClientRect(), s = stage.getBoundingClientRect(), k = s.width / 1024;
      var left = (a.left - s.left) / k, top = (a.top - s.top) / k, aw = a.width / k, ah = a.height / k;
      var tw = t.offsetWidth, th = t.offsetHeight;
      t.style.top = (top + ah + th + 40 / TW < 768 ? top + ah + 40 / TW : top - th - 40 / TW) + "px";
      t.style.left = (left + tw < 1024 ? left : left + aw - tw) + "px";
    }, 700);
  }
  function hideToolTip() {
    root.clearTimeout(tipTimer);
    ui.tooltip.hidden = true;
    tipOwner = null;
  }

  function setButton(b, enabled, pic) {
    b.disabled = !enabled;
    b.setAttribute("data-rest", enabled ? pic : "");
    picture(b, pic);
  }
  function setReturnButton(enabled, pic) {
    setButton(ui.returnBtn, enabled, pic);
    ui.returnBtn.setAttribute("aria-label", enabled && state.returnText ? state.returnText : "return");
  }

  // ---------------------------------------------------------------------------------------------
  // Pages

  var pageData = {}, pageWaiters = {}, pageScripts = {};
  var shownGeneration = 0;

  root.LUMO_PAGE = function (n, data) {
    pageData[n] = data || {};
    var w = pageWaiters[n];
    delete pageWaiters[n];
    if (w) w.forEach(function (f) { f(pageData[n]); });
  };

  function pad4(n) { return ("000" + n).slice(-4); }

  // Loads pages/NNNN.js once (file:// cannot fetch, a script tag can).
  function withPage(n, then) {
    if (pageData[n]) { then(pageData[n]); return; }
    (pageWaiters[n] = pageWaiters[n] || []).push(then);
    if (pageScripts[n]) return;
    var s = el("script", {src: "lumo/pages/" + pad4(n) + ".js"});
    s.onerror = function () { root.LUMO_PAGE(n, {html: "", text: "", pictures: [], movies: [], links: []}); };
    pageScripts[n] = s;
    doc.head.appendChild(s);
  }

  function prefetchAround(n) {
    [n + 1, n - 1].forEach(function (p) { if (p >= 1 && p <= pageCount) withPage(p, function () {}); });
  }

  function has(kind, code) { return kind.indexOf(code) >= 0; }
  // What the page file's name says, as the exporter read it with the player's rules.
  function isOrdinary(n) { var p = pageInfo(n); if (!p) return false; if (p.ordinary !== undefined) return !!p.ordinary; var k = kindOf(n); return has(k, "PGE") || has(k, "MOD") || has(k, "TOP"); }
  function startsTopic(n) { var p = pageInfo(n); if (!p) return false; if (p.startsTopic !== undefined) return !!p.startsTopic; var k = kindOf(n); return has(k, "TOP") || has(k, "MOD"); }
  function testOf(n) {
    var p = pageInfo(n); if (!p) return null;
    if (p.test !== undefined) return p.test;
    var k = kindOf(n);
    return has(k, "PRT") ? "pretest" : has(k, "SUR") ? "survey" : has(k, "FIN") ? "final" : has(k, "SAT") ? "module" : null;
  }

  function showPage(n) {
    var backward = n < state.currentPage;
    if (n < 1 || n > pageCount) n = 1;
    state.currentPage = n;
    while (backward && n > 1 && !isOrdinary(n)) {
      --n;
      state.currentPage = n;
    }
    if (pageInfo(n)) {
      var name = moduleNameOfPage(n);
      if (name !== currentModuleName()) makeModuleCurrent(name);
    }
    ui.header.textContent = moduleTitle(currentModuleNumber()) + ":  " + topicTitleOfPage(state.currentPage);
    if (state.currentPage <= 1) setButton(ui.prev, false, "backdis.jpg");
    else setButton(ui.prev, true, "previousOff.jpg");
    if (state.currentPage >= pageCount) setButton(ui.next, false, "nextDis.jpg");
    else setButton(ui.next, true, "nextOff.jpg");

    clearPage();
    var generation = ++shownGeneration;
    var started = root.performance ? root.performance.now() : 0;
    if (pageInfo(n)) withPage(n, function (data) {
      if (generation !== shownGeneration) return;
      renderPage(n, data);
      // When the page was asked for, shown, and first painted (the benchmark reads it).
      var shown = root.lumoLastPageShown = {page: n, asked: started, rendered: root.performance ? root.performance.now() : 0, painted: 0};
      if (root.requestAnimationFrame) root.requestAnimationFrame(function () { shown.painted = root.performance.now(); });
    });
    ruffleNear(n);

    if (!backward && pageInfo(n)) startTestOf(testOf(n), n);

    if (n === state.currentPage && startsTopic(n)) markTopicVisited(topicIndexOf(topicTitleOfPage(state.currentPage)));

    saveProgress(moduleChangePending);
    moduleChangePending = false;
    prefetchAround(state.currentPage);
  }

  function startTestOf(test, n) {
    if (test === "survey" && root.navigator.onLine === false) {
      messageBox(kept("ConnectionWrn"), kept("ConnHdr"));
      showPage(n - 1);
    } else if (test) {
      runTest(test);
    }
  }

  function clearPage() {
    ui.page.innerHTML = "";
    ui.page.scrollTop = 0;
    clearMovies();
    ui.media.innerHTML = "";
  }

  function renderPage(n, data) {
    ui.page.innerHTML = data.html || "";
    ui.page.setAttribute("data-page", String(n));
    // A paragraph's proportional line spacing is a share of its lines' own height, as in the
    // player's text area: a factor, so each run of text takes it at its own size.
    Array.prototype.forEach.call(ui.page.querySelectorAll("[style*='line-height']"), function (e) {
      var m = /^([\d.]+)%$/.exec(e.style.lineHeight);
      if (m) e.style.lineHeight = String(parseFloat(m[1]) / 100 * 1.15);
    });
    Array.prototype.forEach.call(ui.page.querySelectorAll("img"), function (img) { if (!img.hasAttribute("alt")) img.setAttribute("alt", ""); });
    Array.prototype.forEach.call(ui.page.querySelectorAll("a.lumo-link"), function (a) {
      var link = (data.links || [])[+a.getAttribute("data-link")];
      if (link && link.kind === "document" && link.href) {
        a.setAttribute("href", link.href);
        a.setAttribute("download", (link.href.split("/").pop() || ""));
      } else if (link && link.kind === "address" && link.href) {
        a.setAttribute("href", link.href);
        a.setAttribute("target", "_blank");
        a.setAttribute("rel", "noopener");
      }
    });
    (data.pictures || []).forEach(function (p) {
      var img = place(el("img", {src: p.src, alt: p.alt || "", cls: "lumo-contentpic"}, ui.media), p.left, p.top);
      if (p.width) img.style.width = p.width / TW + "px";
      if (p.height) img.style.height = p.height / TW + "px";
    });
    (data.movies || []).forEach(function (m) {
      if (m.kind === "director") showDirector(m);
      else showFlash(m);
    });
  }

  // A click on a located link acts on its kind; the exporter decided the kind with the player's rules.
  function pageClick(ev) {
    var a = ev.target.closest ? ev.target.closest("a.lumo-link") : null;
    if (!a) return;
    var data = pageData[state.currentPage] || {}, link = (data.links || [])[+a.getAttribute("data-link")];
    if (!link) { ev.preventDefault(); return; }
    if (link.kind === "document" || link.kind === "address") {
      if (!link.href) { ev.preventDefault(); messageBox(kept("FNF"), kept("RepyErrHdr")); }
      return;  // the browser downloads the document or opens the address in a new tab
    }
    ev.preventDefault();
    if (link.kind === "page") jumpToPage(link.page);
    else if (link.kind === "repository") showRepository();
    else messageBox(link.message || "Unknown Go to error", link.title !== undefined ? link.title : "Go to error");
  }

  function nextPage() {
    if (state.currentPage < pageCount) {
      setButton(ui.prev, true, "previousOff.jpg");
      showPage(state.currentPage + 1);
    }
  }
  function previousPage() {
    if (state.currentPage >= 2) {
      setButton(ui.next, true, "nextOff.jpg");
      showPage(state.currentPage - 1);
    }
  }

  function setReturnPoint() {
    state.returnPage = state.currentPage;
    var t = topicTitleOfPage(state.currentPage), k = topicIndexOf(t);
    state.returnText = "Return to: Module " + currentModuleNumber() + " - Topic " + (k + 1) + ": " + t;
  }
  function returnToPoint() {
    setReturnButton(false, "ReturnButtonDisabled.jpg");
    hideToolTip();
    if (state.returnPage > 0) showPage(state.returnPage);
    state.returnPage = 0;
  }
  function jumpToPage(page) {
    if (!page || !pageInfo(page)) { messageBox("Unknown Go to error", "Go to error"); return; }
    setReturnPoint();
    setReturnButton(true, "ReturnButtonOff.jpg");
    showPage(page);
  }

  function startCourse() {
    var resumed = loadProgress();
    if (!resumed) {
      // A first visit: the module of page 1 is entered and its first topic visited.
      makeModuleCurrent(moduleNameOfPage(1));
      state.currentPage = 1;
      if (startsTopic(1)) markTopicVisited(topicIndexOf(topicTitleOfPage(1)));
    }
    var test = testOf(state.currentPage);
    if (test === "module" || test === "pretest") state.currentPage += 1;
    else if (test === "final" || test === "survey") state.currentPage = 1;
    var page = state.currentPage;
    state.currentPage = Math.min(page, pageCount);  // so the first page is no move back
    moduleChangePending = true;
    showPage(page);
  }

  // ---------------------------------------------------------------------------------------------
  // Keys: Right / Page Down and Left / Page Up turn pages as the buttons do, Escape closes the
  // menus (or the window on top); Enter and Tab act as the browser makes them act on buttons.

  function keyDown(ev) {
    if (ev.altKey || ev.ctrlKey || ev.metaKey) return;
    var top = topWindow();
    if (ev.key === "Escape") {
      if (top) { if (top.onEscape) top.onEscape(); ev.preventDefault(); return; }
      if (!ui.menuFrame.hidden || !ui.topicFrame.hidden || !ui.toolbarFrame.hidden) {
        var inToolbar = !ui.toolbarFrame.hidden;
        closeMenus();
        (inToolbar ? ui.toolbarBtn : ui.modules).focus();
      }
      ev.preventDefault();
      return;
    }
    if (top) return;
    var target = ev.target;
    if (target && (target.tagName === "TEXTAREA" || target.tagName === "INPUT")) return;
    if (ev.key === "ArrowRight" || ev.key === "PageDown") {
      ev.preventDefault();
      if (!ev.repeat && !ui.next.disabled) ui.next.click();
    } else if (ev.key === "ArrowLeft" || ev.key === "PageUp") {
      ev.preventDefault();
      if (!ev.repeat && !ui.prev.disabled) ui.prev.click();
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Windows shown over the main window, one above the other; the main window does not react
  // while one is up.

  var windows = [];
  function topWindow() { return windows.length ? windows[windows.length - 1] : null; }

  // A window of width x height twips, centred on the main window.
  function openWindow(id, width, height, options) {
    options = options || {};
    var veil = el("div", {cls: "lumo-veil"}, stage);
    var w = el("div", {id: id, cls: "lumo-window " + (options.cls || ""), role: "dialog", "aria-modal": "true"}, veil);
    place(w, (15360 - width) / 2, (11520 - height) / 2, width, height);
    if (options.background) picture(w, options.background);
    if (options.label) w.setAttribute("aria-label", options.label);
    var record = {id: id, veil: veil, box: w, onEscape: options.onEscape, onClose: options.onClose, returnFocus: doc.activeElement};
    windows.push(record);
    return record;
  }
  function closeWindow(record) {
    var i = windows.indexOf(record);
    if (i < 0) return;
    windows.splice(i, 1);
    record.veil.remove();
    if (record.returnFocus && record.returnFocus.focus && doc.contains(record.returnFocus)) record.returnFocus.focus();
    if (record.onClose) record.onClose();
  }
  function focusFirst(record) {
    var f = record.box.querySelector("button:not([disabled]), input:not([disabled]), textarea");
    if (f) f.focus();
  }

  function labelButton(parent, id, text, left, top, width, height, off, on, action) {
    var b = place(button(id, "lumo-picbtn lumo-labelbtn", parent), left, top, width, height);
    el("span", {cls: "lumo-btnlabel", text: text}, b);
    if (off) {
      picture(b, off);
      b.addEventListener("mouseenter", function () { if (!b.disabled) { picture(b, on); b.firstChild.classList.add("hot"); } });
      b.addEventListener("mouseleave", function () { if (!b.disabled) { picture(b, off); b.firstChild.classList.remove("hot"); } });
    }
    b.addEventListener("click", function () { if (!b.disabled) action(); });
    return b;
  }

  // A message with an OK button (and Cancel when asked), then done(ok).
  function messageBox(text, title, done, withCancel) {
    var w = openWindow("lumo-message", 7200, 3000, {cls: "lumo-messagebox", label: title || "",
      onEscape: function () { finish(false); }});
    var finish = function (ok) { closeWindow(w); if (done) done(ok); };
    if (title) el("div", {cls: "lumo-msgtitle", text: title}, w.box);
    setLines(el("div", {cls: "lumo-msgtext", role: "alert"}, w.box), text || "");
    var row = el("div", {cls: "lumo-msgbuttons"}, w.box);
    el("button", {type: "button", cls: "lumo-textbtn", id: "lumo-ok", text: "OK"}, row).addEventListener("click", function () { finish(true); });
    if (withCancel) el("button", {type: "button", cls: "lumo-textbtn", id: "lumo-cancel", text: "Cancel"}, row).addEventListener("click", function () { finish(false); });
    focusFirst(w);
    return w;
  }

  // ---------------------------------------------------------------------------------------------
  // Leaving

  function askExit() {
    closeMenus();
    messageBox("Are you sure you want to exit?", course.title || course.name || "", function (ok) {
      if (ok) quit();
    }, true);
  }

  var ended = false;
  function quit() {
    if (ended) return;
    saveProgress(false);
    store.finish();
    ended = true;
    clearMovies();
    while (windows.length) closeWindow(windows[windows.length - 1]);
    stage.innerHTML = "";
    picture(stage, "");
    el("div", {id: "lumo-ended", cls: "lumo-ended", role: "status", text: "Your progress has been saved. You can close this window."}, stage);
    // An LMS that opened the course in a frame or a window of its own closes it on finish.
  }

  // Leaving the page keeps the record and ends the session.
  function pageGone() {
    if (ended) return;
    saveProgress(false);
    store.finish();
    ended = true;
  }

  // ---------------------------------------------------------------------------------------------
  // Menus: the module menu (ten to a page) with the topic menu beside it, and the toolbar menu

  var menu = {modulePage: 1, topicPage: 0, topicModule: 0, pendingModuleSlot: 0, lastModuleSlot: -1, lastTopicSlot: -1, timer: 0};
  var H = 495, G = 4 * TW;  // slot height and the gap, in twips

  function buildMenus() {
    ui.menuFrame = el("div", {id: "MenuFrame", cls: "lumo-menuframe", role: "menu", "aria-label": T("Form1", "Modules", "Modules")}, stage);
    ui.menuSlots = [];
    for (var i = 0; i < 10; ++i) (function (i) {
      var b = button("MenuSlice" + i, "lumo-picbtn lumo-menuslot", ui.menuFrame);
      b.setAttribute("role", "menuitem");
      b.setAttribute("aria-haspopup", "menu");
      el("span", {cls: "lumo-slotlabel"}, b);
      b.addEventListener("mousemove", function () { moduleSlotHover(i); });
      b.addEventListener("focus", function () { moduleSlotHover(i); });
      b.addEventListener("click", function () { openTopicMenu(i); var f = ui.topicSlots[0]; if (f && !ui.topicFrame.hidden) f.focus(); });
      ui.menuSlots.push(b);
    })(i);
    ui.menuUp = button("MenuScrlUp", "lumo-picbtn lumo-arrow", stage);
    ui.menuDown = button("MenuScrlDwn", "lumo-picbtn lumo-arrow", stage);
    ui.menuUp.setAttribute("aria-label", T("Form1", "MenuScllUp", "earlier modules"));
    ui.menuDown.setAttribute("aria-label", T("Form1", "MenuScllDwn", "more modules"));
    ui.menuUp.addEventListener("click", function () { menu.modulePage -= 1; showModulePage(); });
    ui.menuDown.addEventListener("click", function () { menu.modulePage += 1; showModulePage(); });
    [[ui.menuUp, "MenuScrlUp"], [ui.menuDown, "MenuScrlDwn"]].forEach(function (p) {
      p[0].addEventListener("mouseenter", function () { menu.lastModuleSlot = -1; hideTopicMenu(); picture(p[0], p[1] + "On.jpg"); });
      p[0].addEventListener("mouseleave", function () { picture(p[0], p[1] + "Off.jpg"); });
    });

    ui.topicFrame = el("div", {id: "TopicFrame", cls: "lumo-menuframe", role: "menu"}, stage);
    ui.topicSlots = [];
    for (var j = 0; j < 10; ++j) (function (j) {
      var b = button("TopicSlice" + j, "lumo-picbtn lumo-menuslot lumo-topicslot", ui.topicFrame);
      b.setAttribute("role", "menuitem");
      el("span", {cls: "lumo-slotlabel"}, b);
      b.addEventListener("mousemove", function () { topicSlotHover(j); });
      b.addEventListener("focus", function () { topicSlotHover(j); });
      b.addEventListener("click", function () { jumpToTopic(j); });
      ui.topicSlots.push(b);
    })(j);
    ui.topicUp = button("TopicScrlup", "lumo-picbtn lumo-arrow", stage);
    ui.topicDown = button("TopicScrlDwn", "lumo-picbtn lumo-arrow", stage);
    ui.topicUp.setAttribute("aria-label", T("Form1", "TopScllUp", "earlier topics"));
    ui.topicDown.setAttribute("aria-label", T("Form1", "TopScllDwn", "more topics"));
    ui.topicUp.addEventListener("click", function () { menu.topicPage -= 1; showTopicMenu(); menu.lastTopicSlot = -1; });
    ui.topicDown.addEventListener("click", function () { menu.topicPage += 1; showTopicMenu(); menu.lastTopicSlot = -1; });
    [[ui.topicUp, "TopicMenuScrollUp"], [ui.topicDown, "TopicMenuScrollDown"]].forEach(function (p) {
      p[0].addEventListener("mouseenter", function () { picture(p[0], p[1] + "On.jpg"); });
      p[0].addEventListener("mouseleave", function () { picture(p[0], p[1] + "Off.jpg"); menu.lastTopicSlot = -1; });
    });

    ui.toolbarFrame = el("div", {id: "toolBar_Frame", cls: "lumo-menuframe", role: "menu", "aria-label": T("Form1", "ToolBar", "toolbar")}, stage);
    ui.toolbarSlots = [];
    closeMenus();
  }

  function moduleMenuPage(count, page) {
    var last = count <= 10 * page;
    var first = last ? Math.max(0, count - 10) : 10 * (page - 1);
    return {first: first, count: Math.min(count, 10), up: page > 1, down: !last};
  }
  function topicMenuPage(count, page) {
    var first = 10 * page;
    return {first: first, count: Math.max(0, Math.min(first + 9, count - 1) - first + 1), up: page >= 1, down: count > 10 * (page + 1)};
  }

  function modulesClick() {
    var wasOpen = !ui.menuFrame.hidden;
    closeMenus();
    if (wasOpen) return;
    menu.modulePage = 1;
    showModulePage();
    picture(ui.modules, "ModuleMenu_ButtonOpenOff.jpg");
    ui.modules.setAttribute("aria-expanded", "true");
    // Opened from the keyboard, the keyboard's place moves into the menu.
    if (doc.activeElement === ui.modules && !ui.menuSlots[0].hidden) ui.menuSlots[0].focus();
  }

  function showModulePage() {
    var p = moduleMenuPage(modules.length, menu.modulePage);
    ui.menuUp.hidden = ui.menuDown.hidden = true;
    for (var i = 0; i < 10; ++i) {
      var b = ui.menuSlots[i];
      b.hidden = i >= p.count;
      if (i < p.count) {
        place(b, 0, i * (H + G), 3915, H);
        b.firstChild.textContent = modules[p.first + i].title;
        if (menu.lastModuleSlot !== i) picture(b, "ModuleMenu_Off.jpg");
      }
    }
    var frameH = (H + G) * p.count, modulesTop = 11025;
    ui.menuFrame.hidden = false;
    place(ui.menuFrame, 0, 0, 3915, frameH);
    var top;
    if (p.down) {
      var arrowTop = modulesTop - 435 + G;
      place(ui.menuDown, 0, arrowTop, 3525, 435);
      picture(ui.menuDown, "MenuScrlDwnOff.jpg");
      ui.menuDown.hidden = false;
      top = arrowTop - frameH;
    } else {
      top = modulesTop - frameH - G;
    }
    ui.menuFrame.style.top = top / TW + "px";
    menu.menuTop = top;
    if (p.up) {
      place(ui.menuUp, 0, top - 435, 3525, 435);
      picture(ui.menuUp, "MenuScrlUpOff.jpg");
      ui.menuUp.hidden = false;
    }
    menu.page = p;
  }

  function moduleSlotHover(i) {
    menu.lastTopicSlot = -1;
    if (i === menu.lastModuleSlot) return;
    root.clearTimeout(menu.timer);
    menu.timer = root.setTimeout(function () { openTopicMenu(menu.pendingModuleSlot); }, 300);
    menu.pendingModuleSlot = i;
    for (var j = 0; j < ui.menuSlots.length; ++j) {
      picture(ui.menuSlots[j], j === i ? "ModuleMenu_ON.jpg" : "ModuleMenu_Off.jpg");
      ui.menuSlots[j].firstChild.classList.toggle("hot", j === i);
    }
    menu.lastModuleSlot = i;
  }

  function openTopicMenu(slot) {
    root.clearTimeout(menu.timer);
    if (ui.menuFrame.hidden || !menu.page || slot >= menu.page.count) return;
    menu.topicModule = menu.page.first + slot;
    menu.topicPage = 0;
    menu.topicSlot = slot;
    showTopicMenu();
  }

  function showTopicMenu() {
    var m = modules[menu.topicModule];
    if (!m) return;
    var topics = m.topics || [], p = topicMenuPage(topics.length, menu.topicPage), n = p.count;
    var frameH = (H + G) * n, s = menu.topicSlot, top;
    if (s * H + menu.menuTop + H - frameH >= 0) top = s * (H + G) + menu.menuTop + H - frameH;
    else top = s * (H + G) + menu.menuTop;
    place(ui.topicFrame, 3915, top, 3630, frameH);
    ui.topicDown.hidden = !p.down;
    if (p.down) { place(ui.topicDown, 3915, top + frameH + G, 3630, 195); picture(ui.topicDown, "TopicMenuScrollDownOff.jpg"); }
    ui.topicUp.hidden = !p.up;
    if (p.up) { place(ui.topicUp, 3915, top - 195 - G, 3630, 195); picture(ui.topicUp, "TopicMenuScrollUpOff.jpg"); }
    for (var i = 0; i < 10; ++i) {
      var b = ui.topicSlots[i];
      b.hidden = i >= n;
      if (i < n) {
        place(b, 0, i * (H + G), 3630, H);
        b.firstChild.textContent = String(topics[p.first + i].title).replace(/^\*+/, "");
        picture(b, "TopicMenuBlank.jpg");
        b.firstChild.classList.remove("hot");
      }
    }
    ui.topicFrame.hidden = false;
    ui.topicFrame.setAttribute("aria-label", m.title);
  }

  function hideTopicMenu() {
    ui.topicFrame.hidden = ui.topicUp.hidden = ui.topicDown.hidden = true;
  }

  function topicSlotHover(i) {
    if (i === menu.lastTopicSlot) return;
    root.clearTimeout(menu.timer);
    for (var j = 0; j < ui.topicSlots.length; ++j) {
      picture(ui.topicSlots[j], j === i ? "TopicMenuBlankOn.jpg" : "TopicMenuBlank.jpg");
      ui.topicSlots[j].firstChild.classList.toggle("hot", j === i);
    }
    menu.lastTopicSlot = i;
  }

  function jumpToTopic(i) {
    var m = modules[menu.topicModule];
    if (!m) return;
    setReturnPoint();
    makeModuleCurrent("module" + m.number);
    var page = topicFirstPage(10 * menu.topicPage + i);
    setReturnButton(true, "ReturnOff.jpg");
    closeMenus();
    showPage(page);
    markTopicVisited(topicIndexOf(topicTitleOfPage(state.currentPage)));
    saveProgress(false);
    ui.next.focus();
  }

  function toolbarClick() {
    var wasOpen = !ui.toolbarFrame.hidden;
    closeMenus();
    if (wasOpen) return;
    openToolbarMenu();
  }

  function toolbarEntries() {
    return (course.toolbar || []).slice(0, 11).map(function (e, i) {
      var caption = typeof e === "string" ? e : (e.caption || "");
      return {caption: caption, position: i, enabled: !(typeof e === "object" && e.enabled === false)};
    });
  }

  function openToolbarMenu() {
    var entries = toolbarEntries();
    ui.toolbarFrame.innerHTML = "";
    ui.toolbarSlots = [];
    place(ui.toolbarFrame, 13500 + 1185 - 3630, 615 + G, 3630, (H + G) * entries.length);
    entries.forEach(function (e, i) {
      var b = place(button("toolBar_Slice" + i, "lumo-picbtn lumo-menuslot lumo-toolslot", ui.toolbarFrame), 0, i * (H + G), 3630, H);
      b.setAttribute("role", "menuitem");
      el("span", {cls: "lumo-slotlabel", text: e.caption}, b);
      // Changing the course belongs to the desktop: in an LMS there is one course.
      if (!e.enabled || e.position === 5) {
        b.disabled = true;
        b.classList.add("lumo-disabled");
      } else {
        picture(b, "ToolbarMenu_PrintPageOff.jpg");
        b.addEventListener("mousemove", function () { toolbarSlotHover(i); });
        b.addEventListener("focus", function () { toolbarSlotHover(i); });
        b.addEventListener("click", function () { closeMenus(); toolbarAction(e.position); });
      }
      ui.toolbarSlots.push(b);
    });
    ui.toolbarFrame.hidden = false;
    ui.toolbarBtn.setAttribute("aria-expanded", "true");
    var first = ui.toolbarFrame.querySelector("button:not([disabled])");
    if (first && doc.activeElement === ui.toolbarBtn) first.focus();
  }

  function toolbarSlotHover(i) {
    if (i === menu.lastModuleSlot) return;
    ui.toolbarSlots.forEach(function (b, j) {
      if (b.disabled) return;
      picture(b, j === i ? "ToolbarMenu_PrintPageOn.jpg" : "ToolbarMenu_PrintPageOff.jpg");
      b.firstChild.classList.toggle("hot", j === i);
    });
    menu.lastModuleSlot = i;
  }

  function toolbarAction(position) {
    switch (position) {
    case 0: root.print(); break;
    case 1: showProgressView(); break;
    case 2: showRepository(); break;
    case 3: showGlossary(); break;
    // The learner's profile is the LMS's: the course shows the name the LMS gave.
    case 4: messageBox(store.learner || "", (toolbarEntries()[4] || {}).caption || ""); break;
    case 6: showAbout(); break;
    default: break;
    }
  }

  function closeMenus() {
    if (!ui.menuFrame) return;
    root.clearTimeout(menu.timer);
    ui.menuSlots.forEach(function (b) { b.hidden = true; });
    ui.topicSlots.forEach(function (b) { b.hidden = true; });
    ui.menuFrame.hidden = true;
    hideTopicMenu();
    picture(ui.modules, "ModuleMenu_ButtonClosedOff.jpg");
    ui.modLabel.classList.remove("hot");
    ui.modules.setAttribute("aria-expanded", "false");
    if (!ui.toolbarFrame.hidden) {
      picture(ui.toolbarBtn, "ToolbarMenu_ClosedOff.jpg");
      ui.toolLabel.classList.remove("hot");
    }
    ui.toolbarBtn.setAttribute("aria-expanded", "false");
    ui.toolbarFrame.hidden = true;
    ui.menuUp.hidden = ui.menuDown.hidden = true;
    menu.lastModuleSlot = -1;
  }

  // ---------------------------------------------------------------------------------------------
  // The question window

  var qw = null;  // the window while it is shown
  var questionView = {
    kind: "pretest",
    setUpTest: function (kind) {
      this.kind = kind;
      if (!qw) {
        qw = openWindow("QuestionForm", 10515, 7350, {cls: "lumo-questionform", label: kind === "module" ? moduleTitle(currentModuleNumber()) : kind,
          onEscape: function () { engine.leave(); }});
        buildQuestionForm(qw);
      }
      var f = qw.parts;
      picture(qw.box, kind === "module" ? "MR_Background.jpg" : "FT_Background.jpg");
      f.bar.hidden = !(kind === "final" || kind === "survey");
      if (kind === "final") picture(f.bar, "FinalTestBar.jpg");
      if (kind === "survey") picture(f.bar, "SurveyBar.jpg");
      f.close.hidden = true;
      f.submit.hidden = kind !== "module";
      f.repository.hidden = kind !== "module";
      f.next.hidden = kind === "module";
      f.back.hidden = kind === "module";
      f.finish.hidden = !(kind === "final" || kind === "survey" || kind === "pretest");
      f.finish.firstChild.textContent = T("QuestionForm", "Command2", "finish");
      place(f.next, kind === "final" ? 7395 : kind === "survey" ? 7005 : 6120, 6135, 2010, 465);
      f.result.hidden = true;
    },
    setDefaults: function () {
      var f = qw.parts;
      f.question.textContent = "";
      f.answers.innerHTML = "";
      f.text.hidden = true;
      f.text.value = "";
      f.feedback.hidden = f.remark.hidden = true;
      f.result.hidden = true;
    },
    setCounterText: function (t) { qw.parts.counter.textContent = t; },
    showQuestionText: function (t) { setLines(qw.parts.question, t); },
    showAnswerChoices: function (answers, multiple) { showChoices(answers, multiple, null); },
    restoreAnswer: function (e) {
      if (!e.shownAnswers.length) { qw.parts.text.value = e.typedAnswer; qw.parts.text.hidden = false; return; }
      showChoices(e.shownAnswers, e.tickedBoxes.length > 1, e);
    },
    readChoices: function () {
      var f = qw.parts, c = {chosenOption: 0, tickedBoxes: [], typedText: f.text.hidden ? "" : f.text.value};
      Array.prototype.forEach.call(f.answers.querySelectorAll("input"), function (input, i) {
        if (!input.checked) return;
        if (input.type === "radio") c.chosenOption = i + 1;
        else c.tickedBoxes.push(i + 1);
      });
      if (!f.answers.querySelector("input")) c.typedText = f.text.value;
      return c;
    },
    lockChoices: function () { Array.prototype.forEach.call(qw.parts.answers.querySelectorAll("input"), function (i) { i.disabled = true; }); },
    unlockChoices: function () { Array.prototype.forEach.call(qw.parts.answers.querySelectorAll("input"), function (i) { i.disabled = false; }); },
    showFeedback: function (feedback, remark) {
      var f = qw.parts;
      setLines(f.feedback, feedback);
      setLines(f.remark, remark);
      f.feedback.hidden = false;
      f.remark.hidden = false;
    },
    setBackEnabled: function (on) { enableTestButton(qw.parts.back, on, "FT_Back"); },
    setNextEnabled: function (on) { enableTestButton(qw.parts.next, on, "FT_Next"); },
    setFinishEnabled: function (on) { enableTestButton(qw.parts.finish, on, "FT_Finish"); },
    showSubmitButton: function (submit) {
      qw.parts.submit.hidden = !submit;
      qw.parts.next.hidden = submit;
      if (!submit) { picture(qw.parts.next, "MR_NextOff.jpg"); qw.parts.next.disabled = false; qw.parts.next.focus(); }
      else qw.parts.submit.focus();
    },
    showResultMessage: function (message) {
      var f = qw.parts;
      f.answers.innerHTML = "";
      f.text.hidden = true;
      f.question.textContent = "";
      setLines(f.result, message);
      f.result.hidden = false;
    },
    showCloseButton: function () {
      var f = qw.parts;
      f.next.hidden = f.back.hidden = f.finish.hidden = f.submit.hidden = true;
      f.close.hidden = false;
      f.close.focus();
    },
    isShown: function () { return !!qw && qw.shown; },
    show: function () { qw.shown = true; qw.veil.hidden = false; focusFirst(qw); },
    hide: function () {
      if (!qw) return;
      var w = qw;
      qw = null;
      closeWindow(w);
    }
  };

  function enableTestButton(b, on, name) {
    b.disabled = !on;
    picture(b, name + (on ? "Off.jpg" : "Dis.jpg"));
    b.firstChild.classList.toggle("lumo-dim", !on);
  }

  function buildQuestionForm(w) {
    var box = w.box, f = {};
    w.veil.hidden = true;
    f.bar = place(el("div", {cls: "lumo-testbar", id: "QF_Picture4"}, box), 3600, 0, 3510, 630);
    f.exit = place(button("QF_Command4", "lumo-picbtn", box), 9945, 135, 390, 390);
    f.exit.setAttribute("aria-label", T("QuestionForm", "Exit_Btn", "close"));
    picture(f.exit, "MR_ExitOff.jpg");
    f.exit.addEventListener("click", function () { engine.leave(); });
    var area = place(el("div", {cls: "lumo-questionarea", id: "QF_Picture1"}, box), 240, 1320 - 660, 10230 - 295, 5325 - 200);
    f.counter = el("div", {cls: "lumo-counter", id: "QF_Label4", "aria-live": "polite"}, area);
    f.question = el("div", {cls: "lumo-question", id: "QF_Label1"}, area);
    f.answers = el("div", {cls: "lumo-answers", role: "group"}, area);
    f.text = el("textarea", {cls: "lumo-freetext", id: "QF_Text1", "aria-label": "answer"}, area);
    f.feedback = el("div", {cls: "lumo-feedback", id: "QF_Label3"}, area);
    f.remark = el("div", {cls: "lumo-feedback", id: "QF_Label2"}, area);
    f.result = el("div", {cls: "lumo-result", id: "lumo-result", role: "status"}, area);
    var b = function (id, key, fallback, left, width, off, on, action) {
      var x = labelButton(box, id, T("QuestionForm", key, fallback), left, 6135, width, 465, off, on, action);
      x.classList.add("lumo-testbtn");
      return x;
    };
    f.back = b("Command1", "Command1", "back", 990, 2010, "FT_BackOff.jpg", "FT_BackOn.jpg", function () { engine.goBack(); });
    f.repository = b("Command3", "Command3", "documents", 2265, 3315, "MR_OpenReposOff.jpg", "MR_OpenReposOn.jpg", function () { showRepository(); });
    f.finish = b("Command2", "Command2", "finish", 3540, 3315, "FT_FinishOff.jpg", "FT_FinishOn.jpg", function () { engine.finish(); });
    f.next = b("Next_Btn", "Next_Btn", "next", 6120, 2010, "MR_NextOff.jpg", "MR_NextOn.jpg", function () { engine.next(); });
    f.submit = b("Submit_Btn", "Submit_Btn", "submit", 6120, 2010, "MR_AnswerOff.jpg", "MR_AnswerOn.jpg", function () { engine.submit(); });
    f.close = b("Exit_Btn", "Exit_Btn", "close", 6120, 2010, "Help_CloseOff.jpg", "Help_CloseOn.jpg", function () { engine.leave(); });
    w.parts = f;
  }

  function showChoices(answers, multiple, entry) {
    var f = qw.parts;
    f.answers.innerHTML = "";
    if (!answers.length) { f.text.hidden = false; if (entry) f.text.value = entry.typedAnswer; return; }
    var name = "lumo-answer-" + Date.now();
    answers.slice(0, 8).forEach(function (a, i) {
      var label = el("label", {cls: "lumo-choice", id: (multiple ? "Check" : "Option") + (i + 1)}, f.answers);
      var input = el("input", {type: multiple ? "checkbox" : "radio", name: name, value: String(i + 1)}, label);
      var span = el("span", null, label);
      setLines(span, a);
      if (entry) input.checked = multiple ? entry.tickedBoxes.indexOf(i + 1) >= 0 : entry.chosenOption === i + 1;
    });
  }

  // What the engine tells the rest of the course.
  var engineHost = {
    text: function (key) { return kept(key); },
    currentModuleNumber: function () { return currentModuleNumber(); },
    moduleTitle: function (n) { return moduleTitle(n); },
    showPage: function (n) { showPage(n); },
    currentPage: function () { return state.currentPage; },
    pageCount: function () { return pageCount; },
    editCurrentRecord: function (edit) { if (state.progress[0] && state.progress[0].name) edit(state.progress[0]); },
    graded: function (kind, slot, results, log) { testGraded(kind, slot, results, log); }
  };

  function slotsOf() {
    var slots = [];
    (course.tests || []).forEach(function (t, i) {
      var n = t.slot !== undefined ? t.slot : i;
      slots[n] = {askCount: t.askCount !== undefined ? t.askCount : (t.questions || []).length,
                  questions: (t.questions || []).map(function (q) {
                    return {text: q.text || "", answers: q.answers || [], remark: q.remark || "", feedback: q.feedback || "",
                            correctCount: q.correctCount || 0};
                  })};
    });
    var m = modules.length;
    for (var i = 0; i < m + 3; ++i) if (!slots[i]) slots[i] = {askCount: 0, questions: []};
    return slots;
  }
  var engine = new Tests.Engine(slotsOf(), questionView, engineHost);

  function runTest(kind) { engine.runTest(kind); }

  // A graded test: each answer one interaction of the LMS; the final assessment's share of
  // right answers against the pass mark gives passed or failed; the record is committed.
  function testGraded(kind, slot, results, log) {
    var slotData = engine.slot(slot), name = kind === "module" ? "module" + (slot - 1) : kind;
    log.forEach(function (e, i) {
      var q = slotData.questions[e.questionNumber];
      if (!q || i >= results.length) return;
      var id = name + "-q" + (e.questionNumber + 1);
      var type = e.shownAnswers.length ? "choice" : "fill-in", response = "";
      var letter = function (text) { var k = q.answers.indexOf(text); return k >= 0 && k < 26 ? String.fromCharCode(97 + k) : ""; };
      if (type === "fill-in") response = String(e.typedAnswer || "").replace(/[\r\n,]+/g, " ").trim().slice(0, 250);
      else if (e.chosenOption >= 1) response = letter(e.shownAnswers[e.chosenOption - 1]);
      else response = e.tickedBoxes.filter(function (b) { return b > 0; }).map(function (b) { return letter(e.shownAnswers[b - 1]); })
        .filter(function (x) { return x; }).sort().join(",");
      store.addInteraction(id, type, response, results.charAt(i) === "1");
    });
    if (kind === "final") {
      var mark = store.passMark !== null && store.passMark !== undefined ? store.passMark : 80;
      store.setSuccess(Tests.scorePercent(results) >= mark);
    }
    root.lumoLastResults = {kind: kind, slot: slot, results: results};
    saveProgress(true);
  }

  // ---------------------------------------------------------------------------------------------
  // The progress view

  function showProgressView(onClose) {
    var w = openWindow("Status", 14130, 7905, {cls: "lumo-status", background: "PC_Background.jpg", label: T("Status", "Label1", "check progress"),
      onEscape: function () { closeWindow(w); }, onClose: onClose});
    var box = w.box, hoveredRow = -1;
    place(el("div", {cls: "lumo-wintitle lumo-statustitle", text: T("Status", "Label1", "check progress")}, box), 2310, 405, 5000, 480);
    place(el("div", {cls: "lumo-gridhead", text: T("Status", "ModStatus", "")}, box), 5235, 1050, 4110, 375);
    place(el("div", {cls: "lumo-gridhead", text: T("Status", "TopStatus", "")}, box), 9720, 1050, 4110, 375);
    var modGrid = place(el("div", {cls: "lumo-grid", id: "ST_MSFlexGrid1_0", role: "listbox", "aria-label": T("Status", "ModStatus", "modules")}, box), 5280, 1440, 4110, 5655);
    var topGrid = place(el("div", {cls: "lumo-grid", id: "ST_MSFlexGrid1_1", role: "list", "aria-label": T("Status", "TopStatus", "topics")}, box), 9735, 1440, 4110, 5655);
    // The captions of the scores and of the key end at their boxes.
    var cap = function (key, left, top, width, right) {
      var c = place(el("div", {cls: "lumo-caption", text: T("Status", key, "")}, box), left, top, width, 300);
      if (right) c.style.textAlign = "right";
      return c;
    };
    cap("Label2", 240, 2760, 4500);
    cap("Label3", 0, 3120, 1720, true);
    cap("Label4", 0, 3675, 1720, true);
    var best = place(el("output", {cls: "lumo-score", id: "ST_Text1", "aria-label": T("Status", "Label3", "best score")}, box), 1740, 3090, 870, 360);
    var latest = place(el("output", {cls: "lumo-score", id: "ST_Text2", "aria-label": T("Status", "Label4", "latest score")}, box), 1740, 3615, 870, 360);
    cap("Label5", 240, 4560, 4600);
    var percent = overallPercent();
    var bar = place(el("div", {cls: "lumo-progressbar", id: "ST_ccrpProgressBar1", role: "progressbar", "aria-valuemin": "0", "aria-valuemax": "100", "aria-valuenow": String(percent)}, box), 315, 4965, 4560, 360);
    el("div", {cls: "lumo-progressfill"}, bar).style.width = percent + "%";
    el("div", {cls: "lumo-progresscaption", text: percent + "%"}, bar);
    cap("Label8", 270, 5880, 4500);
    place(el("div", {cls: "lumo-key lumo-visited"}, box), 1740, 6210, 870, 360);
    cap("Label6", 0, 6270, 1715, true);
    place(el("div", {cls: "lumo-key lumo-notvisited"}, box), 1740, 6735, 870, 360);
    cap("Label7", 0, 6780, 1715, true);

    var jump = function (moduleRow, topicRow) {
      var m = modules[moduleRow];
      if (!m) return;
      var page;
      setReturnPoint();
      setReturnButton(true, "ReturnOff.jpg");
      makeModuleCurrent("module" + m.number);
      if (topicRow === undefined) page = m.firstPage;
      else { var t = (m.topics || [])[topicRow]; if (!t) return; page = topicFirstPage(t.index); }
      closeWindow(w);
      showPage(page);
      markTopicVisited(topicIndexOf(topicTitleOfPage(state.currentPage)));
      saveProgress(false);
    };
    var point = function (r) {
      if (r === hoveredRow || r < 0 || r >= modules.length) return;
      hoveredRow = r;
      Array.prototype.forEach.call(modGrid.children, function (row, i) { row.classList.toggle("lumo-selected", i === r); row.setAttribute("aria-selected", i === r ? "true" : "false"); });
      var m = modules[r], rec = findRecord("module" + m.number);
      if (rec && Tests.leadingNumber(rec.taken) > 0) {
        best.textContent = Tests.scoreText(rec.highestTest, kept("Of"));
        latest.textContent = Tests.scoreText(rec.currentTest, kept("Of"));
      } else {
        best.textContent = latest.textContent = "--";
      }
      topGrid.innerHTML = "";
      (m.topics || []).forEach(function (t, ti) {
        var visited = !!rec && rec.topics.indexOf(t.index) >= 0;
        var row = el("button", {type: "button", cls: "lumo-row" + (visited ? " lumo-visitedrow" : ""), role: "listitem", text: t.title}, topGrid);
        row.setAttribute("aria-label", t.title + (visited ? ", visited" : ""));
        row.addEventListener("dblclick", function () { jump(r, ti); });
        row.addEventListener("keydown", function (ev) { if (ev.key === "Enter") { ev.preventDefault(); jump(r, ti); } });
      });
    };
    modules.forEach(function (m, i) {
      var visited = !!findRecord("module" + m.number);
      var row = el("button", {type: "button", cls: "lumo-row" + (visited ? " lumo-visitedrow" : ""), role: "option", text: m.title}, modGrid);
      row.setAttribute("aria-label", m.title + (visited ? ", visited" : ""));
      row.addEventListener("mousemove", function () { point(i); });
      row.addEventListener("focus", function () { point(i); });
      row.addEventListener("dblclick", function () { jump(i); });
      row.addEventListener("keydown", function (ev) { if (ev.key === "Enter") { ev.preventDefault(); jump(i); } });
    });
    labelButton(box, "ST_Prog_Help", T("Status", "Command2", "help"), 11100, 7245, 1335, 495, "PC_helpOff.jpg", "PC_helpOn.jpg",
                function () { showHelp((course.help || {}).status); });
    labelButton(box, "ST_Prog_Cancel", T("Status", "Command1", "close"), 12615, 7245, 1335, 495, "GL_CloseOff.jpg", "GL_CloseOn.jpg",
                function () { closeWindow(w); });
    focusFirst(w);
    return w;
  }

  // ---------------------------------------------------------------------------------------------
  // Glossary, repository, help, about

  function showGlossary(onClose) {
    var w = openWindow("Glossary", 14175, 7710, {cls: "lumo-glossary", background: "GL_Background.jpg", label: T("Glossary", "Title", "Glossary"),
      onEscape: function () { closeWindow(w); }, onClose: onClose});
    var box = w.box;
    place(el("div", {cls: "lumo-wintitle", text: T("Glossary", "Title", "Glossary")}, box), 2505, 210, 1800, 255);
    var index = place(el("div", {cls: "lumo-letterindex", id: "GL_MSFlexGrid2", role: "navigation", "aria-label": "letters"}, box), 4440, 240, 9255, 330);
    var list = place(el("div", {cls: "lumo-termlist", id: "GL_MSFlexGrid1", tabindex: "0"}, box), 2400, 960, 11535, 5775);
    var selected = null;
    (course.glossary || []).forEach(function (group, gi) {
      el("div", {cls: "lumo-spacer"}, list);
      var heading = el("div", {cls: "lumo-letterrow", id: "lumo-letter-" + gi, role: "heading", "aria-level": "2", text: group.heading}, list);
      (group.entries || []).forEach(function (entry) {
        el("div", {cls: "lumo-spacer"}, list);
        var term = el("div", {cls: "lumo-term"}, list);
        el("dfn", {text: entry.term}, term);
        el("div", {cls: "lumo-definition", text: entry.definition}, list);
      });
      var letter = el("button", {type: "button", cls: "lumo-letter", text: group.heading, "aria-label": "letter " + group.heading}, index);
      letter.addEventListener("click", function () {
        list.scrollTop = heading.offsetTop - list.offsetTop;
        if (selected) selected.classList.remove("lumo-selectedletter");
        letter.classList.add("lumo-selectedletter");
        selected = letter;
      });
    });
    // Scrolling the list by hand returns the selected letter to its normal look.
    var unselect = function () { if (selected) selected.classList.remove("lumo-selectedletter"); };
    list.addEventListener("wheel", unselect);
    list.addEventListener("keydown", unselect);
    list.addEventListener("mouseenter", unselect);
    labelButton(box, "GL_Glos_Print", T("Glossary", "Print_Btn", "print"), 11160, 7035, 1335, 495, "GL_PrintOff.jpg", "GL_PrintOn.jpg",
                function () { printGlossary(); });
    labelButton(box, "GL_Glos_Close", T("Glossary", "Cancel_Btn", "close"), 12675, 7035, 1335, 495, "GL_CloseOff.jpg", "GL_CloseOn.jpg",
                function () { closeWindow(w); });
    focusFirst(w);
    return w;
  }

  function printGlossary() {
    var win = root.open("", "_blank");
    if (!win) return;
    var d = win.document;
    d.title = T("Glossary", "Title", "Glossary");
    (course.glossary || []).forEach(function (g) {
      var h = d.createElement("h2"); h.textContent = g.heading; d.body.appendChild(h);
      (g.entries || []).forEach(function (e) {
        var p = d.createElement("p"), b = d.createElement("b");
        b.textContent = e.term; p.appendChild(b); p.appendChild(d.createTextNode(": " + e.definition)); d.body.appendChild(p);
      });
    });
    win.print();
  }

  function showRepository(onClose) {
    var w = openWindow("Repository", 14115, 7680, {cls: "lumo-repository", background: "RP_Background.jpg", label: T("Repository", "Title", "documents"),
      onEscape: function () { closeWindow(w); }, onClose: onClose});
    var box = w.box, chosen = null;
    place(el("div", {cls: "lumo-wintitle", text: T("Repository", "Title", "")}, box), 4200, 120, 5000, 375);
    var list = place(el("div", {cls: "lumo-doclist", id: "RP_List1", role: "listbox", "aria-label": T("Repository", "Title", "documents")}, box), 960, 960, 12960, 5655);
    var docs = (course.repository || []).slice().sort(function (a, b) { return a.name.toLowerCase() < b.name.toLowerCase() ? -1 : a.name.toLowerCase() > b.name.toLowerCase() ? 1 : 0; });
    var buttons = [];
    var update = function () {
      buttons.forEach(function (b) {
        b.el.disabled = !chosen;
        picture(b.el, b.pic + (chosen ? "Off.jpg" : "Dis.jpg"));
        b.el.firstChild.classList.toggle("lumo-dim", !chosen);
      });
    };
    var open = function (d, download) {
      var a = el("a", {href: d.href}, doc.body);
      if (download) a.setAttribute("download", d.name);
      else { a.setAttribute("target", "_blank"); a.setAttribute("rel", "noopener"); }
      a.click();
      a.remove();
    };
    docs.forEach(function (d) {
      var row = el("button", {type: "button", cls: "lumo-row", role: "option", "aria-selected": "false", text: d.name}, list);
      row.addEventListener("click", function () {
        chosen = d;
        Array.prototype.forEach.call(list.children, function (r) { r.classList.toggle("lumo-selected", r === row); r.setAttribute("aria-selected", r === row ? "true" : "false"); });
        update();
      });
      row.addEventListener("dblclick", function () { closeWindow(w); open(d, false); });
    });
    var mk = function (id, key, fallback, left, pic, action) {
      var b = labelButton(box, id, T("Repository", key, fallback), left, 7005, 1335, 495, pic + "Off.jpg", pic + "On.jpg", action);
      return {el: b, pic: pic};
    };
    buttons.push(mk("View_Btn", "View_Btn", "open", 6540, "RP_Open", function () { closeWindow(w); open(chosen, false); }));
    buttons.push(mk("Detach_Btn", "Detach_Btn", "detach", 8055, "RP_Detach", function () { open(chosen, true); }));
    mk("Help_Btn", "Help_Btn", "help", 9570, "RP_Help", function () { showHelp((course.help || {}).repository); });
    buttons.push(mk("Print_Btn", "Print_Btn", "print", 11085, "RP_Print", function () { open(chosen, false); }));
    mk("Cancel_Btn", "Cancel_Btn", "close", 12600, "RP_Close", function () { closeWindow(w); });
    update();
    focusFirst(w);
    return w;
  }

  function showHelp(html) {
    var w = openWindow("Help", 14100, 8460, {cls: "lumo-help", background: "Help_Background.jpg", label: T("Help", "Title", "help"),
      onEscape: function () { closeWindow(w); }});
    place(el("div", {cls: "lumo-wintitle", text: T("Help", "Title", "help")}, w.box), 2280, 960, 3000, 375);
    place(el("div", {cls: "lumo-helptext", id: "lumo-helptext", tabindex: "0"}, w.box), 2280, 1680, 11580, 5775).innerHTML = html || "";
    labelButton(w.box, "HL_Help_Command1", T("Help", "Command1", "close"), 12600, 7800, 1335, 495, "Help_CloseOff.jpg", "Help_CloseOn.jpg",
                function () { closeWindow(w); });
    focusFirst(w);
  }

  function showAbout(onClose) {
    var w = openWindow("About", 8700, 4875, {cls: "lumo-about", background: "ATC_Background.jpg", label: T("About", "Title", "about"),
      onEscape: function () { closeWindow(w); }, onClose: onClose});
    place(el("div", {cls: "lumo-wintitle", text: T("About", "Title", "")}, w.box), 2325, 300, 4000, 255);
    var text = place(el("div", {cls: "lumo-abouttext", id: "lumo-abouttext"}, w.box), 2280, 960, 6255, 2700);
    if (course.about) text.innerHTML = course.about;
    else setLines(text, T("About", "Message", ""));
    labelButton(w.box, "AB_Picture1", T("About", "Close", "close"), 6840, 3855, 1335, 495, "ATC_close_off.jpg", "ATC_close_on.jpg",
                function () { closeWindow(w); });
    focusFirst(w);
  }

  // ---------------------------------------------------------------------------------------------
  // Movies. Ruffle is loaded only when a Flash page is near: the page on show, or the page Next
  // or Previous leads to.

  var ruffleState = "none", ruffleWaiters = [], flash = null;

  function isFlashPage(n) { var p = pageInfo(n); return !!(p && p.flash); }
  function previousTarget(n) {
    var p = n - 1;
    while (p > 1 && !isOrdinary(p)) --p;
    return p;
  }
  function ruffleNear(n) {
    if (isFlashPage(n) || (n < pageCount && isFlashPage(n + 1)) || (n > 1 && isFlashPage(previousTarget(n)))) loadRuffle(function () {});
  }

  function loadRuffle(then) {
    if (ruffleState === "ready") { then(true); return; }
    if (ruffleState === "failed") { then(false); return; }
    ruffleWaiters.push(then);
    if (ruffleState === "loading") return;
    if (root.location && root.location.protocol === "file:") answerFileFetches();
    ruffleState = "loading";
    root.RufflePlayer = root.RufflePlayer || {};
    root.RufflePlayer.config = {publicPath: "lumo/ruffle/", polyfills: false, autoplay: "on", unmuteOverlay: "hidden",
                                splashScreen: false, contextMenu: "off", letterbox: "off", allowScriptAccess: true,
                                warnOnUnsupportedContent: false, showSwfDownload: false};
    var s = el("script", {src: "lumo/ruffle/ruffle.js"});
    var done = function (ok) {
      ruffleState = ok ? "ready" : "failed";
      var w = ruffleWaiters; ruffleWaiters = [];
      w.forEach(function (f) { f(ok); });
    };
    s.onload = function () { done(!!(root.RufflePlayer && root.RufflePlayer.newest)); };
    s.onerror = function () { done(false); };
    doc.head.appendChild(s);
  }

  // Opened from a folder on the disk, the browser refuses fetch() of the folder's own files, and
  // Ruffle fetches its engine (.wasm) and the movie. The package holds each of those files once
  // more as a script (NAME.js: LUMO_FILE("path", "base64")), which a script tag may load: fetch()
  // of a file of the course's folder is answered from its script, loaded when first asked for.
  // Any other fetch goes to the browser's own.
  var fileData = {}, fileBytes = {};
  var FILE_TYPES = {wasm: "application/wasm", swf: "application/x-shockwave-flash"};
  function answerFileFetches() {
    if (root.lumoFileFetch) return;
    var original = root.fetch;
    var folder = new URL(".", doc.baseURI).pathname;
    root.LUMO_FILE = function (path, base64) { fileData[path] = base64; };
    function bytesOf(path) {
      if (!fileBytes[path]) fileBytes[path] = new Promise(function (resolve, reject) {
        var s = el("script", {src: path + ".js"});
        var fail = function () {
          s.remove();
          delete fileBytes[path];
          reject(new TypeError("Failed to fetch " + path));
        };
        s.onerror = fail;
        s.onload = function () {
          var text = fileData[path];
          delete fileData[path];
          s.remove();
          if (typeof text !== "string") { fail(); return; }
          var binary = root.atob(text), bytes = new Uint8Array(binary.length);
          for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
          resolve(bytes);
        };
        doc.head.appendChild(s);
      });
      return fileBytes[path];
    }
    root.lumoFileFetch = root.fetch = function (input, init) {
      var url;
      try {
        url = new URL(typeof input === "string" ? input : (input && input.url) || String(input), doc.baseURI);
      } catch (e) {
        return original.apply(root, arguments);
      }
      if (url.protocol !== "file:" || url.pathname.indexOf(folder) !== 0) return original.apply(root, arguments);
      var path = decodeURIComponent(url.pathname.slice(folder.length));
      var method = String((init && init.method) || (input && input.method) || "GET").toUpperCase();
      return bytesOf(path).then(function (bytes) {
        var type = FILE_TYPES[path.split(".").pop().toLowerCase()] || "application/octet-stream";
        var r = new Response(method === "HEAD" ? null : bytes,
                             {status: 200, headers: {"Content-Type": type, "Content-Length": String(bytes.length)}});
        Object.defineProperty(r, "url", {value: url.href});
        return r;
      });
    };
  }

  function movieBox(m, id) {
    var left = m.left !== undefined && m.left !== null ? m.left : 220;
    var top = m.top !== undefined && m.top !== null ? m.top : 940;
    return place(el("div", {id: id, cls: "lumo-moviebox"}, ui.media), left, top);
  }

  function showDirector(m) {
    if (!(m.width > 0 && m.height > 0)) return;
    var box = movieBox(m, "Picture4");
    place(box, m.left || 0, m.top || 0, m.width, m.height);
    box.classList.add("lumo-director");
    box.setAttribute("role", "img");
    var text = "This Director movie cannot be played here.";
    box.setAttribute("aria-label", text + " " + (m.name || ""));
    setLines(el("div", {cls: "lumo-standin"}, box), text + "\n\n" + (m.name || ""));
  }

  function showFlash(m) {
    var box = movieBox(m, "Picture5");
    box.classList.add("lumo-flashbox");
    box.style.width = 11100 / TW + "px";
    box.style.height = 6750 / TW + "px";
    var holder = place(el("div", {cls: "lumo-flash", id: "ShockwaveFlash1", role: "img", "aria-label": m.name || "movie"}, box), 360, 120, 10500, 6750);
    var mine = flash = {box: box, holder: holder, movie: m, player: null, queue: [], busy: false};
    loadRuffle(function (ok) {
      if (flash !== mine) return;
      if (!ok) {
        holder.classList.add("lumo-noflash");
        var why = "This Flash movie cannot be played here.";
        holder.setAttribute("aria-label", why + " " + (m.name || ""));
        setLines(el("div", {cls: "lumo-standin"}, holder), why + "\n\n" + (m.name || ""));
        return;
      }
      var p = root.RufflePlayer.newest().createPlayer();
      p.style.width = "100%";
      p.style.height = "100%";
      holder.appendChild(p);
      mine.player = p;
      var r = p.ruffle ? p.ruffle() : p;
      if (r.addFSCommandHandler) r.addFSCommandHandler(function (c, a) {
        if (flash === mine) movieCommand(String(c), a === undefined || a === null ? "" : String(a));
        return true;
      });
      var loading = r.load({url: m.src, allowScriptAccess: true});
      if (loading && loading.then) loading.then(null, function () {});
    });
  }

  function clearMovies() {
    if (flash && flash.player) {
      try { (flash.player.ruffle ? flash.player.ruffle() : flash.player).destroy(); } catch (e) { /* already gone */ }
      try { flash.player.remove(); } catch (e) { /* already gone */ }
    }
    flash = null;
  }

  function moviePause(on) {
    if (!flash || !flash.player) return;
    var r = flash.player.ruffle ? flash.player.ruffle() : flash.player;
    try { if (on) r.pause(); else r.play(); } catch (e) { /* a movie that is gone */ }
  }

  // The movie command protocol: each command in turn; one that opens a window holds the movie
  // and the commands after it until that window is closed, as the desktop's modal windows do.
  root.lumoMovieLog = [];
  function movieCommand(command, argument) {
    var f = flash;
    if (!f) return;
    f.queue.push([command, argument]);
    if (!f.busy) runMovieCommands(f);
  }
  function runMovieCommands(f) {
    while (flash === f && !f.busy && f.queue.length) {
      var c = f.queue.shift();
      root.lumoMovieLog.push(c[0] + " " + c[1]);
      var w = handleMovieCommand(c[0], c[1]);
      if (w) {
        f.busy = true;
        moviePause(true);
        whenClosed(w, function () {
          if (flash !== f) return;
          f.busy = false;
          moviePause(false);
          runMovieCommands(f);
        });
      }
    }
  }
  // Calls then once the window is closed.
  function whenClosed(w, then) {
    var previous = w.onClose;
    w.onClose = function () { if (previous) previous(); then(); };
  }

  // One command; the window it opened, if any.
  function handleMovieCommand(command, argument) {
    switch (command) {
    case "ModuleCode":
      makeModuleCurrent(argument);
      saveProgress(true);
      return null;
    case "startTest": {
      var kind = argument === "1" ? "module" : argument === "2" ? "pretest" : null;
      if (!engine.startTestCommand(kind)) return null;
      return qw;
    }
    case "repositoryOpen": return showRepository();
    case "quit": quit(); return null;
    case "progressOpen": return showProgressView();
    case "glossary": return showGlossary();
    case "compleFlag": engine.flagModuleComplete(); saveProgress(false); return null;
    case "toggleWin": return null;
    case "openFileMin":
    case "openFileMax": {
      var name = String(argument).split(/[\\/]/).pop().toLowerCase();
      var d = (course.repository || []).filter(function (x) { return x.name.toLowerCase() === name; })[0];
      if (d) { root.open(d.href, "_blank", "noopener"); return null; }
      return messageBox(kept("FNF"), kept("RepyErrHdr"));
    }
    case "size": {
      var p = argument.search(/x/i);
      if (p < 0) return null;
      var wpx = argument.slice(0, p).trim(), hpx = argument.slice(p + 1).trim();
      if (!/^\d+$/.test(wpx) || !/^\d+$/.test(hpx) || +wpx > 100000 || +hpx > 100000) return null;
      if (flash) {
        flash.holder.style.width = flash.box.style.width = +wpx + "px";
        flash.holder.style.height = flash.box.style.height = +hpx + "px";
        flash.holder.style.left = flash.holder.style.top = "0px";
      }
      return null;
    }
    default: return null;
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Start

  function start() {
    build();
    store.open(root);
    root.addEventListener("pagehide", pageGone);
    root.addEventListener("beforeunload", pageGone);
    root.addEventListener("unload", pageGone);
    startCourse();
    root.lumoStarted = root.performance ? root.performance.now() : 0;
  }

  // What tests and the benchmark read.
  root.lumo = {
    state: state, store: store, engine: engine, overallPercent: overallPercent, record: recordText,
    showPage: showPage, movieCommand: function (c, a) { movieCommand(c, a); },
    pageCount: pageCount
  };

  if (doc.readyState === "loading") doc.addEventListener("DOMContentLoaded", start);
  else start();
})(this);
