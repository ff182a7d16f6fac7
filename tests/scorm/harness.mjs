// What the browser tests share: a loopback web server for the LMS page, scorm-again and the
// course folder, which keeps every commit the LMS posts; headless Chromium through
// playwright-core; and the course under test.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import os from "node:os";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";

export const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, "../..");
export const buildDir = path.resolve(sourceDir, process.env.LUMO_BUILD_DIR || "build");

export function chromiumPath() {
  for (const p of [process.env.LUMO_CHROMIUM, "/usr/bin/chromium", "/usr/bin/chromium-browser"]) if (p && fs.existsSync(p)) return p;
  return "";
}

const types = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".css": "text/css",
  ".png": "image/png", ".jpg": "image/jpeg", ".swf": "application/x-shockwave-flash", ".wasm": "application/wasm",
  ".json": "application/json", ".pdf": "application/pdf", ".txt": "text/plain; charset=utf-8", ".xml": "application/xml"};

// Serves mounts ({"/course/": folder, ...}) on 127.0.0.1; POST /commit?session=S keeps the body.
async function startServer(mounts) {
  const commits = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    if (req.method === "POST" && url.pathname === "/commit") {
      let body = "";
      req.on("data", (c) => { body += c; });
      req.on("end", () => {
        let data = null;
        try { data = JSON.parse(body); } catch { data = body; }
        commits.push({session: url.searchParams.get("session"), data});
        res.writeHead(200, {"Content-Type": "application/json"});
        res.end(JSON.stringify({result: true, errorCode: 0}));
      });
      return;
    }
    for (const [prefix, folder] of Object.entries(mounts)) {
      if (!url.pathname.startsWith(prefix)) continue;
      const rel = decodeURIComponent(url.pathname.slice(prefix.length));
      const file = path.resolve(folder, rel);
      if (!file.startsWith(path.resolve(folder)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) break;
      res.writeHead(200, {"Content-Type": types[path.extname(file).toLowerCase()] || "application/octet-stream"});
      fs.createReadStream(file).pipe(res);
      return;
    }
    res.writeHead(404);
    res.end("not found");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {base, commits, close: () => new Promise((resolve) => server.close(resolve))};
}

// The test LMS with a course folder under /course/.
export function startLms(courseDir) {
  return startServer({"/course/": courseDir, "/lms/": path.join(here, "lms"),
                      "/scorm-again/": path.join(here, "node_modules", "scorm-again", "dist")});
}

export async function launchBrowser() {
  const { chromium } = await import("playwright-core");
  return chromium.launch({executablePath: chromiumPath(), headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--autoplay-policy=no-user-gesture-required"]});
}

// Opens the LMS page with the course in its frame; returns the page and the course's frame.
export async function openCourse(browser, server, init, viewport = {width: 1024, height: 768}) {
  const context = await browser.newContext({viewport, acceptDownloads: true});
  const page = await context.newPage();
  const consoleErrors = [];
  page.on("pageerror", (e) => consoleErrors.push(String(e)));
  await page.addInitScript((i) => { if (window === window.top) window.LMS_INIT = i; }, init);
  await page.goto(`${server.base}/lms/lms.html`);
  const frameEl = await page.waitForSelector("#course");
  const frame = await frameEl.contentFrame();
  await frame.waitForFunction(() => window.lumo && window.lumo.state.currentPage > 0);
  return {context, page, frame, consoleErrors};
}

// The last commit of a session, flattened ("cmi.core.lesson_location": "7", ...).
export function lastCommit(server, session) {
  const mine = server.commits.filter((c) => c.session === String(session));
  return mine.length ? mine[mine.length - 1].data : null;
}

// An exported course unpacked into a fresh folder: the real exporter when it is built, else null.
export function exportCourse(name, format) {
  const exporter = path.join(buildDir, "bin", "lumo-export");
  const demo = path.join(buildDir, "demo");
  if (!fs.existsSync(exporter) || !fs.existsSync(demo)) return null;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `lumo-${name}-${format}-`));
  const zip = path.join(dir, `${name}.zip`);
  execFileSync(exporter, [`--format=${format}`, "-o", zip, `--program-folder=${demo}`, name], {stdio: "pipe"});
  const out = path.join(dir, "course");
  fs.mkdirSync(out);
  execFileSync("python3", ["-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])", zip, out]);
  return out;
}

// The player's own test engine on the same question files and the same chosen answers.
export function realEngine(course, kind, moduleNumber, choices) {
  const driver = path.join(buildDir, "tests", "scorm_engine_driver");
  const args = [path.join(buildDir, "demo"), course, kind];
  if (moduleNumber !== undefined) args.push(String(moduleNumber));
  const out = execFileSync(driver, args, {input: choices.map((c) => c.join("\t")).join("\n") + "\n", encoding: "utf8"});
  const result = {};
  for (const line of out.split("\n")) {
    const sp = line.indexOf(" ");
    if (sp > 0) result[line.slice(0, sp)] = line.slice(sp + 1);
  }
  return result;
}
