#include "platform/desktop/SystemDesktop.h"
#include "platform/print/Print.h"

#include "platform/desktop/Launch.h"
#include "platform/files/FileNames.h"
#include "platform/files/Files.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkInformation>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cups/cups.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lumo::desktop {
namespace detail {

QString WebAddress(const QString &target)
{
    const QString t = target.trimmed();
    for (const char *scheme : {"http://", "https://", "mailto:"})
        if (t.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return t;
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QStringLiteral("http://") + t;
    return {};
}

bool IsProgramFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return false;
    // The name asked for and, through links, the name of the file itself.
    const QStringList names = {info.fileName(), QFileInfo(info.canonicalFilePath()).fileName()};
    for (const QString &name : names)
        for (const char *suffix : {".exe", ".sh", ".desktop", ".bat", ".com"})
            if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                return true;
    const auto exec = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return info.exists() && (info.permissions() & exec);
}

int CheckDocument(const QString &path, QString *resolved)
{
    // A full path that names a file as it stands is that file: a name listed from a folder may
    // hold "\" (made on Linux), which is not a separator there. Other paths are written the
    // Windows way and matched without regard to case.
    struct stat st {};
    const bool standing = path.startsWith(QLatin1Char('/')) && ::stat(files::PathBytes(path).constData(), &st) == 0;
    const QString real = standing ? path : files::Resolve(path);
    if (real.isEmpty()) {
        const QString native = QDir::cleanPath(files::ToNativePath(path));
        const QString parent = QFileInfo(native).path();
        return files::FolderExists(parent) ? kFileNotFound : kPathNotFound;
    }
    // Opened as every file of a package is: by the bytes of its name, never behind a link that
    // leads out of its package (such a file is missing), a pipe never waited on.
    QByteArray bytes = files::PathBytes(real);
    if (!bytes.startsWith('/'))
        bytes = QFile::encodeName(QDir::currentPath()) + '/' + bytes;
    auto refusal = [] { return errno == EACCES || errno == EPERM ? kAccessDenied : kFileNotFound; };
    const int at = files::OpenPath(bytes, O_PATH);
    if (at < 0)
        return refusal();
    const bool statted = ::fstat(at, &st) == 0;
    ::close(at);
    // A pipe, socket or device is no document: an application would wait on it for good.
    if (!statted || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return kNoAssociation;
    if (S_ISREG(st.st_mode)) {
        const int fd = files::OpenPath(bytes, O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return refusal();
        ::close(fd);
    } else if (::access(bytes.constData(), R_OK) != 0) {
        return kAccessDenied;
    }
    // The application is handed a path it can open, whatever the bytes of the name.
    const QString openable = files::OpenablePath(bytes);
    if (openable.isEmpty())
        return kFailed;
    if (resolved)
        *resolved = openable;
    return 0;
}

QString SoundCopy(const QString &path, const QString &folder)
{
    // The sound player opens a file by its path, following links and waiting on a pipe: it is
    // given a copy of the sound, read the one way every file of the program folder is read.
    const std::optional<QByteArray> bytes = files::ReadResolvedFile(path, kMaxSoundBytes);
    if (!bytes || bytes->isEmpty())
        return {};
    static std::atomic<int> counter{0};
    const QString copy = QDir(folder).filePath(QStringLiteral("sound-%1.wav").arg(++counter));
    QSaveFile out(copy);
    if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit())
        return {};
    return copy;
}

namespace {
// A default route: destination 0 on an interface other than loopback, up and not a reject
// route. ipv4 fields: Iface Destination Gateway Flags ...; ipv6 fields: destination, prefix
// length, source, source prefix length, next hop, metric, refcount, use, flags, interface.
constexpr unsigned kRouteUp = 0x0001;
constexpr unsigned kRouteReject = 0x0200;

bool UsableRoute(const QByteArray &iface, const QByteArray &flagsHex)
{
    bool ok = false;
    const unsigned flags = flagsHex.toUInt(&ok, 16);
    return ok && iface != "lo" && (flags & kRouteUp) && !(flags & kRouteReject);
}
}  // namespace

bool HasDefaultRoute(const QByteArray &ipv4Routes, const QByteArray &ipv6Routes)
{
    const QList<QByteArray> v4 = ipv4Routes.split('\n');
    for (qsizetype i = 1; i < v4.size(); ++i) {  // the first line is the header
        const QList<QByteArray> f = v4[i].simplified().split(' ');
        if (f.size() >= 4 && f[1] == "00000000" && UsableRoute(f[0], f[3]))
            return true;
    }
    for (const QByteArray &line : ipv6Routes.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 10 && f[0] == QByteArray(32, '0') && f[1] == "00" && UsableRoute(f[9], f[8]))
            return true;
    }
    return false;
}

PrintKind PrintKindOf(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QStringList names = type.aliases() + type.allAncestors();
    names.prepend(type.name());
    auto any = [&](auto pred) { return std::any_of(names.begin(), names.end(), pred); };
    const bool office = any([](const QString &n) {
        return n.startsWith(QLatin1String("application/vnd.openxmlformats-officedocument."))
               || n.startsWith(QLatin1String("application/vnd.oasis.opendocument."))
               || n.startsWith(QLatin1String("application/vnd.ms-excel"))
               || n.startsWith(QLatin1String("application/vnd.ms-powerpoint"))
               || n.startsWith(QLatin1String("application/vnd.ms-word")) || n == QLatin1String("application/msword")
               || n == QLatin1String("application/rtf") || n == QLatin1String("text/rtf");
    });
    if (office)
        return PrintKind::Office;
    const bool cups = any([](const QString &n) {
        for (const char *t : {"application/pdf", "application/postscript", "text/plain", "image/jpeg", "image/png",
                              "image/gif", "image/tiff"})
            if (n == QLatin1String(t))
                return true;
        return false;
    });
    return cups ? PrintKind::Cups : PrintKind::Unsupported;
}

}  // namespace detail

bool IsAddress(const QString &target)
{
    return !detail::WebAddress(target).isEmpty() || target.trimmed().contains(QLatin1String("://"));
}

namespace {

using namespace detail;

// Submits a file to the CUPS destination named (empty: the user's default). The connection is
// made with a time limit so that a print server that never answers cannot hang the player.
int PrintWithCups(const QString &path, const QString &destination = QString())
{
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http)
        return kFailed;
    int result = kFailed;
    const QByteArray name = destination.toUtf8();
    if (cups_dest_t *dest = cupsGetNamedDest(http, destination.isEmpty() ? nullptr : name.constData(), nullptr)) {
        const QByteArray file = QFile::encodeName(path);
        const QByteArray title = QFileInfo(path).fileName().toUtf8();
        if (cupsPrintFile2(http, dest->name, file.constData(), title.constData(), dest->num_options, dest->options) > 0)
            result = kStarted;
        cupsFreeDests(1, dest);
    }
    httpClose(http);
    return result;
}

// Converts an office document to PDF with LibreOffice (a private profile, so a running
// LibreOffice of the user is not disturbed) and prints the PDF. Runs on a thread of its own:
// the conversion takes seconds, and the caller only needs to know that printing has started.
// The destination is the one that was the default when the print was asked for: the default
// may have changed again by the time the conversion ends.
void ConvertAndPrint(const QString &soffice, const QString &path, const QString &destination)
{
    QTemporaryDir work;
    if (!work.isValid() || !QDir().mkpath(work.filePath("out")))
        return;
    QProcess convert;
    convert.setProgram(soffice);
    convert.setArguments(
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath("profile")).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
         QStringLiteral("--outdir"), work.filePath("out"), path});
    convert.setStandardInputFile(QProcess::nullDevice());
    convert.setStandardOutputFile(QProcess::nullDevice());
    convert.setStandardErrorFile(QProcess::nullDevice());
    convert.start();
    if (!convert.waitForFinished(180000)) {
        convert.kill();
        convert.waitForFinished(5000);
        return;
    }
    const QString pdf = work.filePath("out/" + QFileInfo(path).completeBaseName() + ".pdf");
    if (QFileInfo::exists(pdf))
        PrintWithCups(pdf, destination);
}

}  // namespace

DesktopTools DesktopTools::Find()
{
    DesktopTools t;
    t.gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    t.xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    t.soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return t;
}

std::unique_ptr<Desktop> CreateSystemDesktop() { return std::make_unique<SystemDesktop>(); }

SystemDesktop::SystemDesktop(DesktopTools tools) : m_tools(std::move(tools)), m_reports(std::make_unique<QObject>()) {}

SystemDesktop::~SystemDesktop() = default;

int SystemDesktop::Open(const QString &verb, const QString &target, ShowMode, const QString &, const QString &folder,
                        LateFailure lateFailure)
{
    // The show mode cannot be passed on to another program's window, and parameters only
    // mean something to a program, which is never started here.
    if (verb.compare(QLatin1String("print"), Qt::CaseInsensitive) == 0)
        return Print(target);
    if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return kNoAssociation;
    const QString address = WebAddress(target);
    if (!address.isEmpty())
        return Launch(address, folder, std::move(lateFailure));
    QString path;
    if (const int problem = CheckDocument(target, &path))
        return problem;
    if (IsProgramFile(path))
        return kNoAssociation;
    return Launch(path, folder, std::move(lateFailure));
}

int SystemDesktop::Launch(const QString &target, const QString &folder, LateFailure lateFailure)
{
    const QString cwd = folder.isEmpty() ? QString() : files::Resolve(folder);
    const bool gio = !m_tools.gio.isEmpty();
    if (!gio && m_tools.xdgOpen.isEmpty())
        return kNoAssociation;
    const QString tool = gio ? m_tools.gio : m_tools.xdgOpen;
    const QStringList arguments = gio ? QStringList{QStringLiteral("open"), target} : QStringList{target};
    // What the opener's report means. xdg-open may block until the viewer closes: no report
    // within the time limit counts as started.
    const auto outcome = [gio](const LaunchReport &r) -> int {
        if (!r.started)
            return kNoAssociation;
        if (!r.finished || r.exitCode == 0)
            return kStarted;
        if (!gio)
            return r.exitCode == 2 ? kFileNotFound : kNoAssociation;
        if (r.errorOutput.contains("No such file"))
            return kFileNotFound;
        if (r.errorOutput.contains("Permission denied"))
            return kAccessDenied;
        return kNoAssociation;
    };
    // With an event loop to hear it, the report comes later and the caller goes on at once.
    if (QCoreApplication::instance() && QAbstractEventDispatcher::instance()
        && m_reports->thread() == QThread::currentThread()) {
        const bool started = LaunchDetachedLater(tool, arguments, cwd, m_tools.reportTimeoutMs, m_reports.get(),
                                                 [outcome, lateFailure](const LaunchReport &r) {
                                                     const int result = outcome(r);
                                                     if (!Succeeded(result) && lateFailure)
                                                         lateFailure(result);
                                                 });
        return started ? kStarted : kNoAssociation;
    }
    return outcome(LaunchDetached(tool, arguments, cwd, m_tools.reportTimeoutMs));
}

int SystemDesktop::Print(const QString &path)
{
    if (!WebAddress(path).isEmpty())
        return kNoAssociation;
    QString real;
    if (const int problem = CheckDocument(path, &real))
        return problem;
    if (QFileInfo(real).isDir())
        return kNoAssociation;
    switch (PrintKindOf(real)) {
    case PrintKind::Cups: return PrintWithCups(real);
    case PrintKind::Office: {
        if (m_tools.soffice.isEmpty())
            return kNoAssociation;
        const QString destination = print::DefaultDestination();
        if (destination.isEmpty())
            return kFailed;  // no printer to send the converted document to
        std::thread(ConvertAndPrint, m_tools.soffice, real, destination).detach();
        return kStarted;
    }
    case PrintKind::Unsupported: break;
    }
    return kNoAssociation;
}

void SystemDesktop::PlaySound(const QString &path)
{
    if (m_audio < 0) {
        m_output = LoadSoundOutput();
        m_audio = m_output && m_output->HasDevice() ? 1 : 0;
    }
    if (m_audio == 0)
        return;
    const QString real = files::Resolve(path);
    if (real.isEmpty())
        return;
    QString &copy = m_sounds[real];
    if (copy.isEmpty()) {
        if (!m_soundCopies)
            m_soundCopies = std::make_unique<QTemporaryDir>();
        copy = m_soundCopies->isValid() ? SoundCopy(real, m_soundCopies->path()) : QString();
        if (copy.isEmpty()) {
            m_sounds.remove(real);
            return;
        }
    }
    m_output->Play(copy);
}

bool SystemDesktop::IsOnline()
{
    const QByteArray forced = qgetenv("LUMO_ONLINE");
    if (forced == "0" || forced == "1")
        return forced == "1";
    if (QCoreApplication::instance()) {
        // NetworkManager's view when its backend loads; Qt's other backends are not used, as
        // they do not follow route changes.
        if (!m_networkTried) {
            m_networkTried = true;
            if (!QNetworkInformation::instance())
                QNetworkInformation::loadBackendByName(u"networkmanager");
        }
        QNetworkInformation *info = QNetworkInformation::instance();
        if (info && info->backendName().compare(QLatin1String("networkmanager"), Qt::CaseInsensitive) == 0) {
            const auto reach = info->reachability();
            if (reach != QNetworkInformation::Reachability::Unknown)
                return reach == QNetworkInformation::Reachability::Online;
        }
    }
    auto read = [](const char *name) {
        QFile f(QString::fromLatin1(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    return HasDefaultRoute(read("/proc/net/route"), read("/proc/net/ipv6_route"));
}

}  // namespace lumo::desktop
