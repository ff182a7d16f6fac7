#pragma once
// Small fakes of what the course logic asks of the windows and the desktop, and a course
// package with a given number of modules and topics, for the menu and link tests.
#include "player/core/FolderCourse.h"
#include "player/core/MessageSink.h"
#include "player/core/PageDisplay.h"
#include "player/core/PageView.h"
#include "player/core/PlayerState.h"
#include "player/core/Services.h"
#include "support/SampleCourse.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lumo::test {

// Records the page shown and the state of the return button.
struct RecordingPageView : core::PageView {
    QString text, header, returnPicture;
    bool returnEnabled = false;
    void ClearPage() override { text.clear(); }
    void LoadRichText(const QString &path) override { text = path; }
    void RemoveText(const QString &) override {}
    void ShowDirectorMovie(const QString &, int, int, int, int) override {}
    void ShowFlashMovie(const QString &, int, int) override {}
    void ShowPicture(int, const QString &, int, int) override {}
    void SetHeader(const QString &t) override { header = t; }
    void SetPrevButton(bool, const QString &) override {}
    void SetNextButton(bool, const QString &) override {}
    void SetReturnButton(bool e, const QString &p) override
    {
        returnEnabled = e;
        returnPicture = p;
    }
    void HideToolTip() override {}
};

struct RecordingSounds : core::DesktopServices {
    QStringList sounds;
    void PlaySound(const QString &name) override { sounds << name; }
    bool IsOnline() override { return true; }
};

struct RecordingMessages : core::MessageBoxes {
    QStringList shown;  // title + "|" + text
    std::vector<Icon> icons;
    void Show(const QString &text, const QString &title, Icon icon) override
    {
        shown << title + QStringLiteral("|") + text;
        icons.push_back(icon);
    }
    bool AskOkCancel(const QString &, const QString &) override { return true; }
    bool AskYesNo(const QString &, const QString &) override { return true; }
};

// A course shown through page display, with every window and sound recorded.
struct CourseHarness {
    core::PlayerState state;
    RecordingPageView pageView;
    RecordingSounds sounds;
    RecordingMessages messages;
    core::Services services{state, nullptr, &sounds, &messages, nullptr};
    core::FolderCourse course{state};
    core::PageDisplay pages{services, course, pageView};

    // Opens the course package programFolder/<name>_PCK.
    void OpenCourse(const QString &programFolder, const QString &name)
    {
        state.programFolder = programFolder;
        state.courseFolderName = QStringLiteral("\\") + name + QStringLiteral("_PCK");
        course.ResetCourseTables();
        state.pageCount = std::int16_t(course.CountPages());
    }
};

// Writes programFolder/<name>_PCK with modules 1..N; module m has topics[m-1] topics, each
// of pagesPerTopic pages (a MOD or TOP page, then PGE pages). Module titles read "Module <m>", topic
// titles "Topic <m>.<k>" (k from 1) unless titled gives them.
inline void WriteMenuCourse(const QString &programFolder, const std::vector<int> &topics,
                            const QStringList &firstModuleTitles = {}, int pagesPerTopic = 2,
                            const QString &name = QStringLiteral("Menu"))
{
    const QString content = programFolder + QLatin1Char('/') + name + QStringLiteral("_PCK/Content/");
    int page = 1;
    auto pad = [](int n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); };
    for (size_t m = 0; m < topics.size(); ++m) {
        const int number = int(m) + 1;
        for (int k = 0; k < topics[m]; ++k) {
            QString title = QStringLiteral("Topic %1.%2").arg(number).arg(k + 1);
            if (m == 0 && k < firstModuleTitles.size())
                title = firstModuleTitles[k];
            const QString kind = k == 0 ? QStringLiteral("MOD") : QStringLiteral("TOP");
            const QString base = pad(page) + pad(number) + pad(k) + kind;
            const QByteArray companion =
                k == 0 ? (QStringLiteral("Module %1\r\n").arg(number) + title + QStringLiteral("\r\n")).toLatin1()
                       : (title + QStringLiteral("\r\n")).toLatin1();
            WriteSampleFile(content + base + QStringLiteral(".rtf"), RtfPage("Topic page."));
            WriteSampleFile(content + base + QStringLiteral(".txt"), companion);
            ++page;
            for (int b = 1; b < pagesPerTopic; ++b, ++page) {
                const QString body = pad(page) + pad(number) + pad(0) + QStringLiteral("PGE");
                WriteSampleFile(content + body + QStringLiteral(".rtf"), RtfPage("Body page."));
                WriteSampleFile(content + body + QStringLiteral(".txt"), "\r\n");
            }
        }
    }
}

}  // namespace lumo::test
