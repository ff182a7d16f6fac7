#include "platform/print/Print.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cups/cups.h>
#include <cups/pwg.h>

namespace lumo::print {

namespace {

const char kRenderingSubsystem[] = "Rendering Subsystem";

http_t *Connect(int timeoutMs)
{
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs, nullptr);
    // An answer that does not come within the time ends the request instead of waiting on.
    if (http)
        httpSetTimeout(
            http, kAnswerTimeoutS, [](http_t *, void *) { return 0; }, nullptr);
    return http;
}

// The user's destinations (with lpoptions applied) read over one connection.
struct Dests {
    cups_dest_t *list = nullptr;
    int count = 0;
    ~Dests() { cupsFreeDests(count, list); }
};

// Waiting covers both a passed deadline and a server that stopped answering, so callers cannot
// tell the two apart.
enum class JobEnd { Completed, Failed, Waiting };

// Polls the jobs of destination (null: all) until the job jobId (0: every job) has left the
// queue or the time is up. A stopped, cancelled or aborted job counts as failed.
JobEnd WaitForJob(http_t *http, const char *destination, int jobId, int waitMs)
{
    // A waitMs of -1 makes a deadline that never expires; the loop then ends only with the jobs or
    // the server's answers.
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        cups_job_t *jobs = nullptr;
        // Finished jobs are asked for too, because the end state of a job that has left the queue
        // is what tells Completed from Failed. A job that is not listed at all counts as
        // completed.
        const int n = cupsGetJobs2(http, &jobs, destination, 0, CUPS_WHICHJOBS_ALL);
        if (n < 0)
            return JobEnd::Waiting;  // the server stopped answering
        bool waiting = false, failed = false;
        for (int i = 0; i < n; ++i) {
            if (jobId != 0 && jobs[i].id != jobId)
                continue;
            // The IPP states are ordered numbers: pending 3, held 4 and processing 5 lie below
            // stopped 6, while cancelled 7, aborted 8 and completed 9 follow it.
            if (jobs[i].state < IPP_JSTATE_STOPPED)
                waiting = true;  // pending, held or printing
            else if (jobs[i].state != IPP_JSTATE_COMPLETED)
                failed = true;
        }
        cupsFreeJobs(n, jobs);
        if (!waiting)
            return failed ? JobEnd::Failed : JobEnd::Completed;
        // Tested after the query, so even a waitMs of 0 looks at the jobs once.
        if (deadline.hasExpired())
            return JobEnd::Waiting;
        QThread::msleep(50);
    }
}

}  // namespace

// Only the connection is tried; no print request is sent.
bool ServerReachable(int timeoutMs)
{
    http_t *http = Connect(timeoutMs);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

std::vector<Destination> ListDestinations()
{
    std::vector<Destination> out;
    http_t *http = Connect(kConnectTimeoutMs);
    if (!http)
        return out;
    Dests d;
    d.count = cupsGetDests2(http, &d.list);
    for (int i = 0; i < d.count; ++i) {
        const cups_dest_t &dest = d.list[i];
        if (dest.instance)
            continue;
        const QString name = QString::fromUtf8(dest.name);
        if (name == QLatin1String(kRenderingSubsystem))
            continue;
        const char *uri = cupsGetOption("device-uri", dest.num_options, dest.options);
        out.push_back({name, uri ? QString::fromUtf8(uri) : QString(), dest.is_default != 0, {}});
    }
    // An instance is listed with its printer; when it is the default, the printer says which.
    for (int i = 0; i < d.count; ++i) {
        const cups_dest_t &dest = d.list[i];
        if (!dest.instance || !dest.is_default)
            continue;
        for (Destination &p : out)
            if (p.name == QString::fromUtf8(dest.name)) {
                p.isDefault = true;
                p.defaultInstance = QString::fromUtf8(dest.instance);
            }
    }
    httpClose(http);
    return out;
}

// Works on the filtered list, so a default that is an instance of a queue gives an empty name.
QString DefaultDestination()
{
    for (const Destination &d : ListDestinations())
        if (d.isDefault)
            return d.name;
    return {};
}

namespace {

// Marks name (empty: none) as the user's default among the destinations and saves the list.
bool WriteUserDefault(const QString &name)
{
    http_t *http = Connect(kConnectTimeoutMs);
    if (!http)
        return false;
    Dests d;
    d.count = cupsGetDests2(http, &d.list);
    // "Queue/instance" names an instance of the queue (lpoptions writes it so).
    const QByteArray n = name.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = name.section(QLatin1Char('/'), 1).toUtf8();
    // An instance with no options of its own is not written back by a save that made another
    // printer the default: it is made again for its queue, as lpoptions -d would.
    if (!instance.isEmpty() && !cupsGetDest(n.constData(), instance.constData(), d.count, d.list)
        && cupsGetDest(n.constData(), nullptr, d.count, d.list))
        d.count = cupsAddDest(n.constData(), instance.constData(), d.count, &d.list);
    bool found = false;
    for (int i = 0; i < d.count; ++i) {
        const char *inst = d.list[i].instance;
        const bool sameInstance = instance.isEmpty() ? !inst : (inst && instance == inst);
        const bool match = !name.isEmpty() && sameInstance && n == d.list[i].name;
        d.list[i].is_default = match ? 1 : 0;
        found = found || match;
    }
    const bool ok = (found || name.isEmpty()) && cupsSetDests2(http, d.count, d.list) == 0;
    httpClose(http);
    return ok;
}

}  // namespace

bool SetUserDefault(const QString &name) { return !name.isEmpty() && WriteUserDefault(name); }

bool ClearUserDefault() { return WriteUserDefault(QString()); }

Paper DefaultPaper(const QString &destination)
{
    Paper paper;
    http_t *http = Connect(kConnectTimeoutMs);
    if (!http)
        return paper;
    const QByteArray name = destination.toUtf8();
    if (cups_dest_t *dest = cupsGetNamedDest(http, destination.isEmpty() ? nullptr : name.constData(), nullptr)) {
        // The user's own choice of paper first, then the printer's default.
        QByteArray media = cupsGetOption("media", dest->num_options, dest->options);
        // An option that is not set comes back as null, which makes an empty QByteArray and leads
        // on to the printer's default.
        if (media.isEmpty()) {
            if (cups_dinfo_t *info = cupsCopyDestInfo(http, dest)) {
                if (ipp_attribute_t *attr = cupsFindDestDefault(http, dest, info, "media"))
                    media = ippGetString(attr, 0, nullptr);
                cupsFreeDestInfo(info);
            }
        }
        // A PWG name ("iso_a4_210x297mm"), else an older one ("A4", "Letter").
        pwg_media_t *size = nullptr;
        if (!media.isEmpty()) {
            size = pwgMediaForPWG(media.constData());
            if (!size)
                size = pwgMediaForLegacy(media.constData());
            if (!size)
                size = pwgMediaForPPD(media.constData());
        }
        if (size) {
            paper.name = QString::fromUtf8(size->pwg);
            // CUPS gives sizes in hundredths of a millimetre: A4 is 21000 by 29700, which becomes
            // 210 by 297.
            paper.widthMm = size->width / 100.0;
            paper.heightMm = size->length / 100.0;
        }
        cupsFreeDests(1, dest);
    }
    httpClose(http);
    return paper;
}

PrintResult PrintPdf(const QString &destination, const QString &pdfPath, const QString &title, int waitMs)
{
    PrintResult r;
    http_t *http = Connect(kConnectTimeoutMs);
    if (!http) {
        r.error = QStringLiteral("The print server cannot be reached.");
        return r;
    }
    const QByteArray name = destination.toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(http, destination.isEmpty() ? nullptr : name.constData(), nullptr);
    if (!dest) {
        httpClose(http);
        r.error = destination.isEmpty() ? QStringLiteral("No printer is installed.")
                                        : QStringLiteral("The printer \"%1\" is not known.").arg(destination);
        return r;
    }
    const QByteArray file = QFile::encodeName(pdfPath);
    const QByteArray jobTitle = title.toUtf8();
    int numOptions = 0;
    cups_option_t *options = nullptr;
    numOptions = cupsAddOption("document-format", "application/pdf", numOptions, &options);
    r.jobId = cupsPrintFile2(http, dest->name, file.constData(), jobTitle.constData(), numOptions, options);
    cupsFreeOptions(numOptions, options);
    const QByteArray destName = dest->name;
    cupsFreeDests(1, dest);
    if (r.jobId <= 0) {
        r.error = QString::fromUtf8(cupsLastErrorString());
        httpClose(http);
        return r;
    }
    r.ok = true;
    if (waitMs > 0) {
        switch (WaitForJob(http, destName, r.jobId, waitMs)) {
        case JobEnd::Completed: break;
        case JobEnd::Failed:
            r.ok = false;
            r.error = QStringLiteral("The print job was stopped.");
            break;
        case JobEnd::Waiting:
            r.ok = false;
            r.error = QStringLiteral("The print job did not finish in time.");
            break;
        }
    }
    httpClose(http);
    return r;
}

bool WaitUntilIdle(const QString &destination, int waitMs)
{
    http_t *http = Connect(kConnectTimeoutMs);
    if (!http)
        return false;
    const QByteArray name = destination.toUtf8();
    const JobEnd end = WaitForJob(http, destination.isEmpty() ? nullptr : name.constData(), 0, waitMs);
    httpClose(http);
    // Failed counts as idle, since stopped or cancelled jobs, old ones included, are no longer
    // waiting.
    return end != JobEnd::Waiting;
}

}  // namespace lumo::print
