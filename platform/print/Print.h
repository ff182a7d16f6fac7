#pragma once
// Printers through CUPS: the destination list (each printer with its device), the user's
// default printer (~/.cups/lpoptions through cupsSetDests2), and printing a PDF with a real
// job id. Every call connects with a time limit and gives up on an answer that does not come,
// so a print server that accepts but never answers cannot hang the player; with no server at
// all the calls return at once, empty.
#include <QString>
#include <vector>

namespace lumo::print {

struct Destination {
    QString name;
    QString deviceUri;  // the printer's device ("port"); empty when CUPS does not say
    // The user's default is this printer, or one of its instances (lpoptions -d Queue/instance):
    // then defaultInstance names it.
    bool isDefault = false;
    QString defaultInstance = {};
    // The name the default goes by: "Queue", or "Queue/instance" for an instance.
    QString DefaultName() const { return defaultInstance.isEmpty() ? name : name + QLatin1Char('/') + defaultInstance; }
};

// Milliseconds a connection to the print server may take.
inline constexpr int kConnectTimeoutMs = 3000;
// Seconds the server may keep a request waiting for its answer before the call gives up.
inline constexpr double kAnswerTimeoutS = 15;

// Whether the print server answers within the time limit.
bool ServerReachable(int timeoutMs = kConnectTimeoutMs);

// The destinations CUPS knows (the printer named "Rendering Subsystem" left out), in CUPS's
// order. Empty when no server answers.
std::vector<Destination> ListDestinations();

// The user's default destination, or empty.
QString DefaultDestination();

// Makes name ("Queue" or "Queue/instance") the user's default destination. False when CUPS
// does not know the queue.
bool SetUserDefault(const QString &name);
// Leaves the user without a default destination of their own (the server's default, if any,
// applies again). False when no server answers.
bool ClearUserDefault();

// A sheet of paper: its IPP name (such as "iso_a4_210x297mm") and size in millimetres.
struct Paper {
    QString name;
    double widthMm = 0, heightMm = 0;
    bool isValid() const { return widthMm > 0 && heightMm > 0; }
};

// The default paper of destination (empty: the user's default), or an invalid Paper when no
// server answers or the printer does not say.
Paper DefaultPaper(const QString &destination);

struct PrintResult {
    bool ok = false;
    int jobId = 0;
    QString error;
};

// Submits a PDF file to destination (empty: the user's default). With waitMs > 0, waits up to
// that long until the job has left the queue (completed), and reports a job that was stopped,
// cancelled or aborted as a failure.
PrintResult PrintPdf(const QString &destination, const QString &pdfPath, const QString &title, int waitMs = 0);

// Waits up to waitMs until destination (empty: every destination) has no job left that is
// pending, held or printing. False when jobs are still waiting at the deadline or no server
// answers.
bool WaitUntilIdle(const QString &destination, int waitMs);

}  // namespace lumo::print
