// lumo-scramble IN [OUT]
// Scrambles a file with the player's text scrambler, or unscrambles a scrambled one: the
// scrambler is its own inverse, so running it twice gives the file back. "-" reads standard
// input or writes standard output; without OUT the result goes to standard output. OUT is
// replaced whole or not at all, so IN and OUT may be the same file.
#include "platform/program/ProgramInfo.h"
#include "platform/text/Text.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kUsage = "usage: lumo-scramble IN [OUT]\n"
                               "Scrambles IN with the player's text scrambler (or unscrambles a scrambled file) and\n"
                               "writes the result to OUT, or to standard output when OUT is missing. \"-\" stands for\n"
                               "standard input or standard output.\n";

int Fail(const QString &message, int code)
{
    std::fprintf(stderr, "lumo-scramble: %s\n", qPrintable(message));
    return code;
}

bool ReadAll(const QString &name, QByteArray &bytes, QString &error)
{
    QFile f;
    const bool ok = name == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly)
                                               : (f.setFileName(name), f.open(QIODevice::ReadOnly));
    if (!ok) {
        error = QStringLiteral("cannot read %1: %2").arg(name, f.errorString());
        return false;
    }
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read %1: %2").arg(name, f.errorString());
        return false;
    }
    return true;
}

bool WriteAll(const QString &name, const QByteArray &bytes, QString &error)
{
    if (name == QLatin1String("-")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
            error = QStringLiteral("cannot write standard output");
            return false;
        }
        return true;
    }
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(name, out.errorString());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (const int answered = lumo::program::AnswerHelpOrVersion(argc, argv, "lumo-scramble", kUsage); answered >= 0)
        return answered;
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argv[i][0] == '-' && argv[i][1] != '\0')
            return Fail(QStringLiteral("unknown option %1\n%2").arg(argv[i], kUsage).trimmed(), 2);
        args << QString::fromLocal8Bit(argv[i]);
    }
    if (args.isEmpty() || args.size() > 2)
        return Fail(QStringLiteral("expected IN [OUT]\n%1").arg(kUsage).trimmed(), 2);

    QByteArray bytes;
    QString error;
    if (!ReadAll(args[0], bytes, error))
        return Fail(error, 1);
    if (!WriteAll(args.size() > 1 ? args[1] : QStringLiteral("-"), lumo::text::ScrambleText(bytes), error))
        return Fail(error, 1);
    return 0;
}
