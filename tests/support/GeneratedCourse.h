#pragma once
// A course package of any size written into a program folder, for the exporter's tests and
// benchmark: modules numbered from 0 (as the demo courses number them), each starting with a
// MOD page, then its topics (a TOP page each after the first) with further PGE pages, and a
// SAT page whose test asks a given number of questions from Module<N + 1>.txt.
#include "platform/text/Text.h"
#include "tests/support/SampleCourse.h"

#include <QByteArray>
#include <QString>

namespace lumo::test {

struct CourseShape {
    int modules = 3;
    int topicsPerModule = 2;
    int pagesPerTopic = 1;    // the topic's first page included
    int questionsAsked = 3;   // the ask count of every module test
    int questionsInFile = 0;  // 0: as many as asked
};

// The page count of a course of that shape.
inline int PageCountOf(const CourseShape &s) { return s.modules * (s.topicsPerModule * s.pagesPerTopic + 1); }

// Writes programFolder/<name>_PCK; returns the course folder.
inline QString WriteGeneratedCourse(const QString &programFolder, const QString &name, const CourseShape &s)
{
    const QString course = programFolder + QLatin1Char('/') + name + QStringLiteral("_PCK");
    const QString content = course + QStringLiteral("/Content/");
    int page = 0;
    auto pad = [](int n) { return QString::number(n).rightJustified(4, QLatin1Char('0')); };
    auto write = [&](int module, const char *kind, const QByteArray &companion, const QByteArray &text) {
        ++page;
        const QString stem = pad(page) + pad(module) + pad(page) + QLatin1String(kind);
        WriteSampleFile(content + stem + QStringLiteral(".rtf"),
                        RtfPage("{\\b " + text + "}\\par Page " + QByteArray::number(page)
                                + " of the generated course, with some words to read\\tab and a tab."));
        WriteSampleFile(content + stem + QStringLiteral(".txt"), companion);
    };
    for (int m = 0; m < s.modules; ++m) {
        for (int t = 0; t < s.topicsPerModule; ++t) {
            const QByteArray topic = "Topic " + QByteArray::number(m) + "." + QByteArray::number(t);
            for (int p = 0; p < s.pagesPerTopic; ++p) {
                if (p > 0)
                    write(m, "PGE", "", topic + " continued");
                else if (t == 0)
                    write(m, "MOD", "Module " + QByteArray::number(m) + "\r\n" + topic + "\r\n", topic);
                else
                    write(m, "TOP", topic + "\r\n", topic);
            }
        }
        write(m, "SAT", "", "Test of module " + QByteArray::number(m));

        const int inFile = s.questionsInFile > 0 ? s.questionsInFile : s.questionsAsked;
        QByteArray questions = QByteArray::number(s.questionsAsked).rightJustified(3, '0');
        for (int q = 0; q < inFile; ++q)
            questions += "^Question " + QByteArray::number(q) + " of module " + QByteArray::number(m)
                         + "?@Right@Wrong@Also wrong";
        WriteSampleFile(content + QStringLiteral("Questions/Module%1.txt").arg(m + 1), text::ScrambleText(questions));
    }
    return course;
}

}  // namespace lumo::test
