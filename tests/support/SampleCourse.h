#pragma once
// A small course package written into a temporary program folder, shared by the page-display,
// main-window, end-to-end tests and the page benchmark.
//
//  page  file                        kind  module  notes
//  1     000100010000MOD.rtf         MOD   1       "Module One" / "Getting started"
//  2     000200010000PGE.rtf         PGE   1       Flash movie: movie.swf, empty left, top 300
//  3     000300010000TOP.rtf         TOP   1       "Details"; picture 0 and bad entries
//  4     000400010000PGE.rtf         PGE   1
//  5     000500010000PGE.rtf         PGE   1
//  6     000600010000SAT.rtf         SAT   1       module test
//  7     000700020012MOD.rtf         MOD   2       "Module Two" / "Basics"; link key 0012
//  8     000800020000PGE.rtf         PGE   2       text with middle dots; Director movie
//  9     000900020000SUR.rtf         SUR   2       survey
//  10    001000020000PGE.rtf         PGE   2       no companion file
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace lumo::test {

inline QByteArray RtfPage(const QByteArray &text)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + text + "\\par}";
}

inline void WriteSampleFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Writes programFolder/<name>_PCK with the pages above; returns the course folder.
inline QString WriteSampleCourse(const QString &programFolder, const QString &name = QStringLiteral("Demo"))
{
    const QString content = programFolder + QLatin1Char('/') + name + QStringLiteral("_PCK/Content/");
    struct Page {
        const char *file;
        QByteArray text;
        QByteArray companion;
        bool hasCompanion;
    };
    const Page pages[] = {
        {"000100010000MOD", "Page one: welcome.", "Module One\r\nGetting started\r\n", true},
        {"000200010000PGE", "Page two.", "movie.swf\r\n\r\n300\r\n", true},
        {"000300010000TOP", "Page three.",
         "Details\r\n0\r\npic.jpg\r\n1500\r\n2250\r\n9\r\npic.jpg\r\n1\r\n1\r\n1\r\n..\\..\\secret.jpg\r\n1\r\n1\r\n",
         true},
        {"000400010000PGE", "Page four.", "", true},
        {"000500010000PGE", "Page five.", "", true},
        {"000600010000SAT", "Module one test.", "", true},
        {"000700020012MOD", "Page seven.", "Module Two\r\nBasics\r\n", true},
        {"000800020000PGE", "Mid\\'b7dle dots\\'b7 gone.", "clip.dcr\r\n100\r\n200\r\n3000\r\n\r\n", true},
        {"000900020000SUR", "Survey.", "", true},
        {"001000020000PGE", "Last page.", "", false},
    };
    for (const Page &p : pages) {
        WriteSampleFile(content + QLatin1String(p.file) + QStringLiteral(".rtf"), RtfPage(p.text));
        if (p.hasCompanion)
            WriteSampleFile(content + QLatin1String(p.file) + QStringLiteral(".txt"), p.companion);
    }
    return programFolder + QLatin1Char('/') + name + QStringLiteral("_PCK");
}

}  // namespace lumo::test
