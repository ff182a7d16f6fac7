#include "platform/desktop/Launch.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lumo::desktop {
namespace {

constexpr int kErrorOutputLimit = 4096;

void CloseFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A file without a name for the program's error output. A pipe would not do: whatever the
// program starts (the viewer) inherits it and would be killed by SIGPIPE when writing to it
// after the player stopped listening.
int AnonymousFile()
{
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    int fd = ::open(tmp.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        fd = ::memfd_create("lumo-launch", MFD_CLOEXEC);
    return fd;
}

// Runs in the forked monitor process: only async-signal-safe calls from here on.
[[noreturn]] void Monitor(char *const *argv, const char *cwd, int devNull, int errFile, int statusOut)
{
    const pid_t tool = ::fork();
    if (tool == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl;
        std::memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &dfl, nullptr);
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(errFile, 2);
        if (cwd[0] != '\0' && ::chdir(cwd) != 0) {
            // Keep the inherited folder.
        }
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    struct sigaction ign;
    std::memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ign, nullptr);

    int code = 127;
    if (tool > 0) {
        int status = 0;
        while (::waitpid(tool, &status, 0) < 0 && errno == EINTR) {}
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    unsigned char header[4] = {static_cast<unsigned char>(code), 0, 0, 0};
    if (::write(statusOut, header, sizeof header) == sizeof header) {
        char buf[kErrorOutputLimit];
        const ssize_t n = ::pread(errFile, buf, sizeof buf, 0);
        if (n > 0 && ::write(statusOut, buf, size_t(n)) < 0) {
            // The player stopped listening.
        }
    }
    ::_exit(0);
}

// Starts program through a middle process and a monitor (see Monitor). The read end of the
// pipe on which the monitor reports, or -1 when nothing could be started.
int Start(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    // Everything the forked processes need is prepared before forking.
    std::vector<QByteArray> store;
    store.push_back(QFile::encodeName(program));
    for (const QString &a : arguments)
        store.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &s : store)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray cwd = QFile::encodeName(workingFolder);

    int statusPipe[2] = {-1, -1};
    if (::pipe2(statusPipe, O_CLOEXEC) != 0)
        return -1;
    int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int errFile = AnonymousFile();
    if (devNull < 0 || errFile < 0) {
        CloseFd(devNull);
        CloseFd(errFile);
        CloseFd(statusPipe[0]);
        CloseFd(statusPipe[1]);
        return -1;
    }

    const pid_t middle = ::fork();
    if (middle == 0) {
        // A new session, and a monitor that is not our child: the middle process ends at once.
        // Nothing of the player's own standard streams stays open in the processes that may
        // outlive it.
        ::setsid();
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        const pid_t monitor = ::fork();
        if (monitor == 0)
            Monitor(argv.data(), cwd.constData(), devNull, errFile, statusPipe[1]);
        ::_exit(monitor < 0 ? 1 : 0);
    }
    CloseFd(statusPipe[1]);
    CloseFd(devNull);
    CloseFd(errFile);
    if (middle < 0) {
        CloseFd(statusPipe[0]);
        return -1;
    }
    int middleStatus = 0;
    while (::waitpid(middle, &middleStatus, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(middleStatus) || WEXITSTATUS(middleStatus) != 0) {
        CloseFd(statusPipe[0]);
        return -1;
    }
    return statusPipe[0];
}

// The report from what the monitor wrote: ended when it closed the pipe.
LaunchReport ReportFrom(const QByteArray &got, bool ended)
{
    LaunchReport report;
    if (ended && got.size() >= 4) {
        report.started = static_cast<unsigned char>(got[0]) != 127;
        report.finished = true;
        report.exitCode = static_cast<unsigned char>(got[0]);
        report.errorOutput = got.mid(4);
    } else {
        report.started = true;
    }
    return report;
}

// Reads the monitor's report as it comes, on the event loop of its thread.
class ReportReader : public QObject {
public:
    ReportReader(int fd, int timeoutMs, std::function<void(const LaunchReport &)> done, QObject *parent)
        : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read), m_done(std::move(done))
    {
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { Read(); });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { Finish(false); });
        m_timer.start(timeoutMs);
    }
    ~ReportReader() override { CloseFd(m_fd); }

private:
    void Read()
    {
        for (;;) {
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0) {
                m_got.append(buf, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            Finish(true);
            return;
        }
    }

    void Finish(bool ended)
    {
        m_notifier.setEnabled(false);
        m_timer.stop();
        const LaunchReport report = ReportFrom(m_got, ended);
        auto done = std::move(m_done);
        m_done = nullptr;
        deleteLater();
        if (done)
            done(report);
    }

    int m_fd;
    QSocketNotifier m_notifier;
    QTimer m_timer;
    QByteArray m_got;
    std::function<void(const LaunchReport &)> m_done;
};

}  // namespace

LaunchReport LaunchDetached(const QString &program, const QStringList &arguments, const QString &workingFolder,
                            int timeoutMs)
{
    int fd = Start(program, arguments, workingFolder);
    if (fd < 0)
        return {};

    // Collect the monitor's report until it closes the pipe or the time is up.
    QByteArray got;
    bool ended = false;
    QDeadlineTimer deadline(timeoutMs);
    while (!ended) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.append(buf, n);
        else if (n == 0 || errno != EINTR)
            ended = true;
    }
    CloseFd(fd);
    return ReportFrom(got, ended);
}

bool LaunchDetachedLater(const QString &program, const QStringList &arguments, const QString &workingFolder,
                         int timeoutMs, QObject *context, std::function<void(const LaunchReport &)> done)
{
    const int fd = Start(program, arguments, workingFolder);
    if (fd < 0)
        return false;
    new ReportReader(fd, timeoutMs, std::move(done), context);
    return true;
}

}  // namespace lumo::desktop
