/*
 * Plays Flash movies with Ruffle in one web engine page that is loaded from the custom scheme
 * lumo. SetMovieFile keeps the path in m_pending, EnsureView builds the profile, page and channel
 * if they are missing, and LoadPending hands the movie to the page once its script has called
 * ready() over the channel. The page, Ruffle's files and the movies all come through the scheme
 * handler. A movie's commands return through the bridge to MovieCommand, and CommandDone lets the
 * waiting movie go on. An empty m_pending means that no movie is wanted: late commands are
 * dropped, and the idle timer may delete the view while the profile stays.
 */
#include "platform/movies/flash/FlashPlayer.h"
#include "platform/files/Files.h"
#include "platform/movies/flash/FlashBridge.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::movies {

namespace {

constexpr int kIdleReleaseMs = 60000;  // a minute without a movie lets the page go
constexpr char kScheme[] = "lumo";     // a constant: RegisterScheme may run before dynamic initialisation

// The one page: Ruffle, the web channel and the functions the player calls.
const char *const kPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8">
<style>html,body{margin:0;padding:0;overflow:hidden;background:#000;width:100%;height:100%}
#host{width:100%;height:100%}</style>
<script>window.RufflePlayer={config:{publicPath:"lumo://ruffle/",polyfills:false,autoplay:"on",
unmuteOverlay:"hidden",splashScreen:false,contextMenu:"off",letterbox:"off"}};</script>
<script src="lumo://ruffle/ruffle.js"></script>
</head><body><div id="host"></div>
<script>
var lumo = null, player = null;
// Each movie's start, and the player's end, wait until the one before has settled: Ruffle torn
// down or handed a new movie in the middle of a start throws from its callbacks ("closure
// invoked recursively or after being dropped", "Instance ID does not exist"). The generation
// counts the movies asked for; a step of an older one is dropped.
var settled = Promise.resolve(), generation = 0;
// A player destroyed while its sound starts leaves Ruffle's own resume of the closed sound
// context to fail: nothing is lost, and it is not an error of the movie.
window.addEventListener("unhandledrejection", function (e) {
  if (e.reason && e.reason.name === "InvalidStateError" && /context that has been closed/.test(String(e.reason.message)))
    e.preventDefault();
});
// Ruffle destroying a movie that has run may still get a call of its own for it (a frame or a
// resize under way), which its callbacks refuse with this error: the movie is gone already.
window.addEventListener("error", function (e) {
  if (/closure invoked recursively or after being dropped/.test(String(e.message))) e.preventDefault();
});
new QWebChannel(qt.webChannelTransport, function (ch) { lumo = ch.objects.lumo; lumo.ready(); });
function hideNotice(p) {
  var tries = 0;
  var t = setInterval(function () {
    var m = p.shadowRoot && p.shadowRoot.getElementById("hardware-acceleration-modal");
    if (m) m.remove();
    if (m || ++tries > 100 || p !== player) clearInterval(t);
  }, 100);
}
function lumoPlayer() {
  if (!player) {
    var p = window.RufflePlayer.newest().createPlayer();
    p.style.width = "100%";
    p.style.height = "100%";
    document.getElementById("host").appendChild(p);
    p.ruffle().addFSCommandHandler(function (c, a) {
      // Only the movie asked for last speaks; one that has been left says nothing more.
      if (p.lumoSettle) p.lumoSettle();
      if (lumo && p === player && p.lumoGeneration === generation) {
        // The movie waits in its call until the player has carried the command out: paused
        // once Ruffle's own call has returned (the rest of the frame's script still runs), and
        // playing again when lumoDone has answered every command it sent.
        p.lumoHeld = (p.lumoHeld || 0) + 1;
        queueMicrotask(function () { if (p.lumoHeld > 0) hold(p, true); });
        lumo.command(String(c), a === undefined ? "" : String(a));
      }
    });
    player = p;
    hideNotice(p);
  }
  return player;
}
// Pauses or resumes a player's movie; Ruffle's own play button stays hidden while it waits.
function hold(p, paused) {
  var r = p.ruffle();
  if (paused === (p.lumoPaused === true)) return;
  p.lumoPaused = paused;
  if (paused) {
    r.suspend();
    var b = p.shadowRoot && p.shadowRoot.getElementById("play-button");
    if (b) b.style.display = "none";
  } else {
    r.resume();
  }
}
function lumoDone() {
  var p = player;
  if (!p || !(p.lumoHeld > 0)) return;
  if (--p.lumoHeld === 0) hold(p, false);
}
// Runs step once the movie before has settled, unless another movie has been asked for since.
function afterSettled(mine, step) {
  settled.then(function () { if (mine === generation) step(); });
}
// Starts a movie in a new player. It has settled once Ruffle has read it (its "loadeddata"),
// once it has sent its first command, when its load fails, or after eight seconds whatever
// happens; each step after it waits for a turn of its own, never inside Ruffle's callback.
function start(options) {
  // A player that has played a movie makes way for a new one: Ruffle replacing a running movie
  // in its player calls that movie's dropped callbacks, and a new player starts a movie as fast
  // as the first one.
  if (player && player.lumoStarted) retire(player);
  var p = lumoPlayer(), r = p.ruffle();
  p.lumoStarted = true;
  p.lumoGeneration = generation;
  p.style.visibility = "visible";
  var done, ended = false;
  settled = new Promise(function (resolve) { done = resolve; });
  var end = function () {
    if (ended) return;
    ended = true;
    clearTimeout(limit);
    setTimeout(done, 0);
  };
  var limit = setTimeout(end, 8000);
  p.lumoSettle = end;
  p.addEventListener("loadeddata", end);
  var loading = r.load(options);
  if (loading && loading.then)
    loading.then(null, function (e) { console.log("movie not loaded: " + e); end(); });
}
// Ruffle compiles its engine for the first movie it plays: an empty movie of one frame gets that
// done ahead of the course's first movie.
function lumoWarm() {
  if (player) return;
  var mine = ++generation;
  afterSettled(mine, function () {
    start({data: new Uint8Array([0x46,0x57,0x53,6,17,0,0,0,0,0,12,1,0,0x40,0,0,0])});
    settled.then(function () { if (lumo) lumo.warmed(); });
  });
}
function lumoLoad(url) {
  var mine = ++generation;
  // The movie comes from another host of the scheme than this page; without script access
  // Ruffle would drop its fscommand calls.
  afterSettled(mine, function () { start({url: url, base: "lumo://movie/", allowScriptAccess: true}); });
}
// The movie is left: out of sight and silent at once. The next movie's start retires its player,
// or lumoClear does at the next turn when none comes.
function lumoPause() {
  if (!player) return;
  ++generation;
  player.style.visibility = "hidden";
}
// A player whose movie has settled goes, out of sight at once and removed a moment later:
// destroying its Ruffle instance at once would stand in the way of the next movie's start. It
// is not suspended first: that holds up the start of the next player's movie too.
function retire(p) {
  if (p === player) player = null;
  p.style.visibility = "hidden";
  setTimeout(function () { p.remove(); }, 300);
}
function lumoClear() {
  if (!player) return;
  var mine = ++generation, p = player;
  p.style.visibility = "hidden";
  afterSettled(mine, function () { if (p === player) retire(p); });
}
</script></body></html>)HTML";

// Qt 6.4 refuses fetch() on custom schemes; Ruffle fetches its wasm and the movie with it.
const char *const kFetchReroute = R"JS((function () {
  var original = window.fetch;
  window.fetch = function (input, init) {
    var url = typeof input === "string" ? input : (input && input.url) || String(input);
    if (url.indexOf("lumo:") !== 0) return original.apply(this, arguments);
    return new Promise(function (resolve, reject) {
      var x = new XMLHttpRequest();
      x.open((init && init.method) || "GET", url);
      x.responseType = "arraybuffer";
      x.onload = function () {
        var r = new Response(x.response, {status: x.status || 200,
          headers: {"Content-Type": x.getResponseHeader("Content-Type") || "application/octet-stream"}});
        Object.defineProperty(r, "url", {value: url});
        resolve(r);
      };
      x.onerror = function () { reject(new TypeError("Failed to fetch " + url)); };
      x.send();
    });
  };
})();)JS";

// The type is taken from the lower-cased suffix, so INTRO.SWF and intro.swf get the same one. It
// matters most for wasm: WebAssembly's streaming compile accepts a response only as
// application/wasm, and the page's fetch replacement copies this type into the Response it builds.
QByteArray MimeOf(const QString &file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("wasm"))
        return "application/wasm";
    if (suffix == QLatin1String("js"))
        return "text/javascript";
    if (suffix == QLatin1String("swf"))
        return "application/x-shockwave-flash";
    if (suffix == QLatin1String("json") || suffix == QLatin1String("map"))
        return "application/json";
    return "application/octet-stream";
}

}  // namespace

// The page's console reaches stderr when LUMO_TRACE is set: the movie's own errors and Ruffle's
// are otherwise invisible.
class FlashPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int line,
                                  const QString &source) override
    {
        if (qEnvironmentVariableIsSet("LUMO_TRACE"))
            std::fprintf(stderr, "lumo: flash: %s (%s:%d)\n", qPrintable(message), qPrintable(source), line);
    }
};

// Answers the requests of the scheme by host: app holds the built-in page, ruffle the files of
// Ruffle's folder, movie those of the content folder. The profile is its parent, so it outlives
// the single views.
class FlashSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    FlashSchemeHandler(QString ruffle, QObject *parent)
        : QWebEngineUrlSchemeHandler(parent), m_ruffle(std::move(ruffle))
    {
    }
    // Read afresh at each movie request, so a new content folder takes effect without loading the
    // page again. Empty until a folder is set, and then ServedFile finds nothing.
    QString content;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        // Decoded before it is checked, so that ServedFile sees the same characters as the file
        // system: "/media/a%20b.swf" becomes "media/a b.swf", and an encoded parent step shows up
        // as "..".
        const QString path = url.path(QUrl::FullyDecoded).mid(1);
        QByteArray data;
        QByteArray mime;
        if (url.host() == QLatin1String("app") && path == QLatin1String("index.html")) {
            data = kPage;
            mime = "text/html";
        } else {
            QString file;
            if (url.host() == QLatin1String("ruffle"))
                file = FlashPlayer::ServedFile(m_ruffle, path);
            else if (url.host() == QLatin1String("movie"))
                file = FlashPlayer::ServedFile(content, path);
            // An unknown host leaves file empty as well, so a wrong host, a refused path and a
            // file that can't be read all end in the same "not found".
            const auto bytes = file.isEmpty() ? std::nullopt : files::ReadResolvedFile(file);
            if (!bytes) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            data = *bytes;
            mime = MimeOf(file);
        }
        // The reply is read after this method has returned, so the buffer must live as long as the
        // job; as the job's child it is deleted with it.
        auto *buffer = new QBuffer(job);
        buffer->setData(data);
        job->reply(mime, buffer);
    }

private:
    QString m_ruffle;
};

// Turns a request's path into the real path of a regular file below root, or an empty string if
// there is none. The path is checked first as text and then, with links followed, as a place on
// the disk; both checks are needed, as a harmless looking name may be a link to somewhere else.
QString FlashPlayer::ServedFile(const QString &root, const QString &path)
{
    // Only plain names below the folder: no parent steps, no absolute or drive names.
    if (root.isEmpty() || path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\') || path.contains(u':'))
        return {};
    // Empty parts are kept by the split, so "a//b.swf" and "media/" are refused too. Parts are
    // compared whole: "a..b.swf" is an ordinary name and passes.
    const QStringList parts = path.split(u'/');
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
    // Names are the file system's bytes (a course made on Windows names its movies in
    // Windows-1252), matched without regard to case; a link may not lead out of the folder.
    const auto real = [](const QString &p) {
        char buffer[PATH_MAX];
        // realpath fails for a name that doesn't exist, which gives an empty array here and an
        // empty result below. The bytes are copied out of the local buffer before it goes.
        return !p.isEmpty() && ::realpath(files::PathBytes(p).constData(), buffer) ? QByteArray(buffer) : QByteArray();
    };
    const QByteArray base = real(root);
    if (base.isEmpty())
        return {};
    // The search starts from the real path of root, so that both sides of the prefix comparison
    // below have their links resolved; a root that is itself reached through a link still matches
    // its own files.
    const QByteArray file = real(files::Resolve(files::PathText(base) + u'/' + path));
    struct stat st {};
    // The slash after base keeps out a neighbour whose name merely begins the same: with base
    // "/srv/course", "/srv/course2/a.swf" starts with base but not with "/srv/course/". Folders,
    // pipes and devices fail the regular file test; reading a pipe could block.
    if (file.isEmpty() || !file.startsWith(base + '/') || ::stat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return files::PathText(file);
}

// Qt wants custom schemes registered before the application object is created, so this has to be
// called ahead of QApplication.
void FlashPlayer::RegisterScheme()
{
    // An unregistered name gives a scheme with an empty name, so the comparison holds only after
    // an earlier call. That makes a second call harmless; Qt refuses to register a name twice.
    if (QWebEngineUrlScheme::schemeByName(kScheme).name() == kScheme)
        return;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // The page on host app requests files from the hosts ruffle and movie, which are cross-origin
    // requests, so the scheme has to take part in CORS.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                    | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// Chromium won't start as root with its sandbox on. The variable is set for root alone and a value
// already given is kept. It is read when the web engine starts, so this must run before the first
// page is made.
void FlashPlayer::PrepareEnvironment()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Builds no part of the web engine: profile and page wait for EnsureView, so a player that gets
// neither a movie nor a warm-up stays cheap.
FlashPlayer::FlashPlayer(const QString &ruffleFolder, QWidget *parent) : FlashControl(parent), m_ruffle(ruffleFolder)
{
    setObjectName(QStringLiteral("ShockwaveFlash1"));
    // An explicit hide keeps the widget hidden when its parent is shown; whoever sets a movie has
    // to show it.
    hide();
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    m_idle.setSingleShot(true);
    bool set = false;
    // set stays false when the variable is missing or isn't a number, and the default minute
    // holds. RunFlashHost sets -1, which keeps the page for as long as its process lives.
    const int idle = qEnvironmentVariableIntValue("LUMO_FLASH_IDLE_MS", &set);
    SetIdleRelease(set ? idle : kIdleReleaseMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        // EnsureView stops the timer for each new movie; this check makes sure as well that a
        // movie on show doesn't lose its page.
        if (m_pending.isEmpty())
            ReleaseView();
    });
}

// A negative ms keeps the page and stops a wait under way; 0 lets it go at the next turn of the
// event loop after Clear. Changing from negative to a limit starts no wait by itself: the next
// Clear of a movie or Warm does.
void FlashPlayer::SetIdleRelease(int ms)
{
    m_keepPage = ms < 0;
    m_idle.setInterval(m_keepPage ? 0 : ms);
    if (m_keepPage)
        m_idle.stop();
}

void FlashPlayer::ReleaseView()
{
    if (!m_view)
        return;
    // The page (and its channel and bridge) go with the view; the profile and its scheme
    // handler stay for the next page. Deleting the page ends its render process.
    delete m_view;
    m_view = nullptr;
    // The bridge is a child of this player, not of the view, so it needs a delete of its own. It
    // goes after the page whose channel it was registered with.
    delete m_bridge;
    m_bridge = nullptr;
    // The next view starts with an empty page. Were this left true, LoadPending would call
    // lumoLoad before that page had defined it, and the movie would be lost.
    m_ready = false;
    m_warm = false;
}

FlashPlayer::~FlashPlayer()
{
    // The page must go before its profile.
    delete m_view;
    m_view = nullptr;
    // Made without a parent, so it has to be deleted here; the scheme handler goes with it as its
    // child.
    delete m_profile;
}

void FlashPlayer::SetContentFolder(const QString &folder)
{
    // Kept here too, because the handler doesn't exist before the first view; EnsureView passes it
    // on then. A movie already playing is not loaded again.
    m_content = folder;
    if (m_handler)
        m_handler->content = folder;
}

// Makes the view unless there is one, and ends the idle wait in either case. A caller that has no
// movie must therefore start the timer again, as Warm does.
void FlashPlayer::EnsureView()
{
    m_idle.stop();
    if (m_view)
        return;
    // Made once and kept through ReleaseView, so later views find the scheme handler already
    // installed.
    if (!m_profile) {
        m_profile = new QWebEngineProfile(static_cast<QObject *>(nullptr));  // off the record
        m_handler = new FlashSchemeHandler(m_ruffle, m_profile);
        m_handler->content = m_content;
        m_profile->installUrlSchemeHandler(kScheme, m_handler);
    }

    m_view = new QWebEngineView(this);
    // The view is the page's parent, so deleting the view takes the page along while the profile
    // is still there, the order Qt asks for.
    auto *page = new FlashPage(m_profile, m_view);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // Movies start without a click on the page; with the default their sound could be held back
    // until the learner clicks.
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);

    QWebEngineScript reroute;
    reroute.setName(QStringLiteral("lumo-fetch"));
    // Runs before the page's own scripts, so ruffle.js already finds the replaced fetch. It must
    // be in the main world: a change to window made in another world is not seen by the page.
    reroute.setInjectionPoint(QWebEngineScript::DocumentCreation);
    reroute.setWorldId(QWebEngineScript::MainWorld);
    reroute.setSourceCode(QString::fromUtf8(kFetchReroute));
    page->scripts().insert(reroute);

    // Defines QWebChannel, which the page's script uses to reach the bridge. The page calls
    // ready() through that channel, and without that call m_ready stays false and no movie is
    // loaded.
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (channelJs.open(QIODevice::ReadOnly)) {
        QWebEngineScript channel;
        channel.setName(QStringLiteral("lumo-channel"));
        channel.setInjectionPoint(QWebEngineScript::DocumentCreation);
        channel.setWorldId(QWebEngineScript::MainWorld);
        channel.setSourceCode(QString::fromUtf8(channelJs.readAll()));
        page->scripts().insert(channel);
    }

    m_bridge = new FlashBridge(this);
    auto *webChannel = new QWebChannel(page);
    // The name must match ch.objects.lumo in the page's script.
    webChannel->registerObject(QStringLiteral("lumo"), m_bridge);
    page->setWebChannel(webChannel);
    connect(m_bridge, &FlashBridge::warmedChanged, this, [this] { m_warm = true; });
    // Comes once for each load of the page, so also after a reload following a crash. With no
    // movie waiting the page compiles Ruffle's engine on an empty movie; otherwise LoadPending
    // starts the real one, which does that work itself.
    connect(m_bridge, &FlashBridge::readyChanged, this, [this] {
        m_ready = true;
        if (m_pending.isEmpty())
            m_view->page()->runJavaScript(QStringLiteral("lumoWarm()"));
        emit PageReady();
        LoadPending();
    });

    // A crashed page is loaded again and gets the movie back.
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                // Holds back script calls until the new page reports ready. m_pending is not
                // emptied by a load, so LoadPending can then send the same movie again.
                m_ready = false;
                // Put off to the next turn so that the load doesn't start inside the page's own
                // signal. The view may have been released by then, hence the check.
                QTimer::singleShot(0, this, [this] {
                    if (m_view)
                        m_view->load(QUrl(QStringLiteral("lumo://app/index.html")));
                });
            });
    m_view->setPage(page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    layout()->addWidget(m_view);
    // Comes last: the injected scripts, the channel and the scheme handler have to be in place
    // when the document is created.
    m_view->load(QUrl(QStringLiteral("lumo://app/index.html")));
}

// Called both by SetMovieFile and when the page becomes ready; whichever comes second finds the
// conditions met. m_pending stays set afterwards, as it also stands for the movie on show.
void FlashPlayer::LoadPending()
{
    if (!m_ready || !m_view || m_pending.isEmpty())
        return;
    // The movie's path inside the content folder, else its file name there.
    QString name = m_pending;
    name.replace(u'\\', u'/');
    const QString folder = QFileInfo(m_content).absoluteFilePath() + u'/';
    if (name.startsWith(folder, Qt::CaseInsensitive))
        name = name.mid(folder.size());
    else
        name = MovieFileName(name);
    QUrl url(QStringLiteral("lumo://movie/"));
    // setPath takes the name as plain text, so a "#", "?" or "%" in it is encoded as part of the
    // path and not read as a fragment, query or escape; the handler decodes it again.
    url.setPath(u'/' + name);
    // The encoded address is plain ASCII in which a quote becomes %22, so the two quotes added
    // here are the only ones in the script's string.
    m_view->page()->runJavaScript(
        QStringLiteral("lumoLoad(%1)").arg(QString::fromUtf8(QByteArray('"' + url.toEncoded() + '"'))));
}

// Setting the same path again starts the movie anew. While the page is still loading, a later path
// simply replaces the earlier one, and the last one set is played.
void FlashPlayer::SetMovieFile(const QString &path)
{
    m_pending = path;
    EnsureView();
    LoadPending();
}

void FlashPlayer::Place(int left, int top) { move(left, top); }

void FlashPlayer::SetSize(int width, int height) { resize(width, height); }

void FlashPlayer::Clear()
{
    hide();
    if (m_pending.isEmpty())
        return;
    // Emptied before the page is told: a command still on its way over the channel then finds no
    // movie in MovieCommand and is dropped.
    m_pending.clear();
    if (!m_keepPage)
        m_idle.start();  // stopped by the next movie
    // The page's functions may not exist yet. Nothing needs stopping either: when the page reports
    // ready, it finds m_pending empty and warms up instead.
    if (!m_ready)
        return;
    // A page change clears the page and then sets its movie: the movie is paused now and
    // dropped only when no other has come by the next turn of the event loop, so that moving
    // between Flash pages swaps movies in the one player.
    m_view->page()->runJavaScript(QStringLiteral("lumoPause()"));
    // If SetMovieFile comes first, m_pending is set again and lumoLoad replaces the old player
    // itself. m_view is checked because an idle limit of 0 may release the view before this runs.
    QTimer::singleShot(0, this, [this] {
        if (m_pending.isEmpty() && m_view) {
            m_view->page()->runJavaScript(QStringLiteral("lumoClear()"));
        }
    });
}

// Starts the page but not the empty movie; the ready handler does that. Calling it again without a
// movie begins the idle wait afresh, and with a movie on show it changes nothing.
void FlashPlayer::Warm()
{
    EnsureView();
    // Warmed for a page that may never come: let go again like a page whose movie has gone.
    if (m_pending.isEmpty() && !m_keepPage)
        m_idle.start();
}

// Answers one command. The page counts the commands a movie has sent and resumes it when the count
// is back to zero: after two commands in one frame, the first call leaves one open and the second
// lets the movie go on. So each Command needs its own CommandDone.
void FlashPlayer::CommandDone()
{
    if (m_ready && m_view)
        m_view->page()->runJavaScript(QStringLiteral("lumoDone()"));
}

void FlashPlayer::MovieCommand(const QString &command, const QString &argument)
{
    // A movie that sends a command is running, so Ruffle's engine has been compiled, whether or
    // not the empty movie was played first.
    m_warm = true;
    // A command from a movie already cleared goes no further. It gets no CommandDone, and its
    // player stays paused until the page retires it.
    if (!m_pending.isEmpty())
        emit Command(command, argument);
}

}  // namespace lumo::movies
