// The repository window: its list, the button timer, opening, detaching and a change of course.
#include "platform/desktop/SystemDesktop.h"
#include "platform/widgets/PictureButton.h"
#include "player/core/PlayerState.h"
#include "player/reference/windows/Repository.h"
#include "support/PackageBytes.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::reference;
using test::writeFile;

namespace {

// Gives a marker text when the file cannot be opened, so a comparison tells a missing file from an
// empty one and the failure message shows which it was.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test gets its own course folders on disk and a window whose hooks are replaced by
// recorders, so no dialog opens and no program starts unless a test installs a hook that does so.
// The hooks append to calls in the order the window uses them, and comparing the whole list checks
// the order as well as the content. The list keeps growing until a test clears it. The window sees
// later changes to state, which the tests use to switch courses before calling InitRepository.
class RepositoryWindow : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    PlayerState state;
    std::unique_ptr<Repository> w;
    QStringList calls;
    // The answer of the faked folder chooser; empty stands for a cancelled dialog.
    QString chosenFolder;
    bool answerYes = false;

    // The documents must be on disk before the window is built, because the constructor already
    // fills the list: the first test reads it without calling InitRepository.
    void SetUp() override
    {
        state.programFolder = tmp.path();
        state.courseFolderName = "\\Demo_PCK";
        state.text.RepyErrHdr = "Repository";
        // Written out of order, so a sorted list can be told from one in order of creation. Each
        // file holds its own name, as in "doc b.pdf", so a copy can be traced to its source.
        for (const char *n : {"b.pdf", "A.doc", "c.txt"})
            writeFile(tmp.path() + "/Demo_PCK/Repository/" + n, QByteArray("doc ") + n);
        // The folder is in lower case here, unlike the Repository folder above; the change of
        // course must find it all the same.
        writeFile(tmp.path() + "/Other_PCK/repository/Other.pdf", "other");
        w = std::make_unique<Repository>(state, nullptr);
        w->playClick = [this] { calls << "click"; };
        // Keeps only the file name and the window mode, so expected values do not depend on the
        // temporary path.
        w->openDocument = [this](const QString &path, bool maximized) {
            calls << QString("open %1 %2").arg(QFileInfo(path).fileName(), maximized ? "max" : "normal");
        };
        w->chooseFolder = [this](QWidget *, const QString &title) {
            calls << "choose " + title;
            return chosenFolder;
        };
        w->askYesNo = [this](QWidget *, const QString &title, const QString &text) {
            calls << "ask " + title + ": " + text;
            return answerYes;
        };
        w->showError = [this](QWidget *, const QString &, const QString &text) { calls << "error " + text; };
    }
    QStringList Names() const
    {
        QStringList n;
        for (int i = 0; i < w->List1->count(); ++i)
            n << w->List1->item(i)->text();
        return n;
    }
    // Selects without a mouse click or a timer tick; a test that needs the buttons to follow calls
    // UpdateButtons itself.
    void Choose(int row) { w->List1->setCurrentRow(row); }
    // A stand-in for gio that copies the document it opens to copied.
    desktop::DesktopTools CopyingOpener(const QString &copied) const
    {
        desktop::DesktopTools tools;
        tools.gio = writeFile(tmp.path() + "/gio", "#!/bin/sh\ncat \"$2\" > '" + QFile::encodeName(copied) + "'\n");
        // A newly written file is not executable, and the script could not be started without this
        // bit.
        QFile::setPermissions(tools.gio, QFile::permissions(tools.gio) | QFileDevice::ExeOwner);
        return tools;
    }
};

TEST_F(RepositoryWindow, ListSortedAndButtonsFollowTheChoiceWithin100ms)
{
    EXPECT_EQ(Names(), (QStringList{"A.doc", "b.pdf", "c.txt"}));
    w->show();
    QTest::qWaitForWindowExposed(w.get());
    for (widgets::PictureButton *b : {w->View_Btn, w->Detach_Btn, w->Print_Btn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(w->View_Btn->PictureName(), "RP_OpenDis.jpg");
    EXPECT_EQ(w->Detach_Btn->PictureName(), "RP_DetachDis.jpg");
    EXPECT_EQ(w->Print_Btn->PictureName(), "RP_PrintDis.jpg");
    EXPECT_TRUE(w->Timer1.isActive());
    EXPECT_EQ(w->Timer1.interval(), 100);

    // The rows are painted on the viewport, which takes the mouse events, and visualItemRect is in
    // its coordinates. Row 1 of the sorted list is b.pdf.
    QTest::mouseClick(w->List1->viewport(), Qt::LeftButton, {}, w->List1->visualItemRect(w->List1->item(1)).center());
    ASSERT_EQ(w->ChosenName(), "b.pdf");
    // The next tick of the 100 ms timer enables all three.
    QSignalSpy ticks(&w->Timer1, &QTimer::timeout);
    // The spy is set up after the click, so the tick it waits for already sees the choice. The
    // limit is far above 100 ms to allow for a slow machine.
    ASSERT_TRUE(ticks.wait(5000));
    for (widgets::PictureButton *b : {w->View_Btn, w->Detach_Btn, w->Print_Btn})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(w->View_Btn->PictureName(), "RP_OpenOff.jpg");
}

TEST_F(RepositoryWindow, OpenAndDoubleClickHideAndOpen)
{
    w->show();
    Choose(0);
    w->UpdateButtons();
    w->ViewReleased();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(calls, (QStringList{"click", "open A.doc max"}));
    calls.clear();
    w->show();
    // Row 0 is still the last one chosen, yet c.txt must open: the entry handed in counts. This
    // way also differs from the button in making no click sound and opening at normal size.
    w->EntryDoubleClicked(w->List1->item(2));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(calls, (QStringList{"open c.txt normal"}));

    // By keyboard: Down chooses in the list, Enter opens as the open button does.
    calls.clear();
    w->show();
    w->activateWindow();
    // Key presses need a focused widget in an active window, so nothing after this would mean
    // anything if activation failed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->List1->setFocus(Qt::TabFocusReason);
    Choose(0);
    // Moves from row 0, A.doc, to row 1, b.pdf.
    QTest::keyClick(w->List1, Qt::Key_Down);
    w->UpdateButtons();
    QTest::keyClick(w->List1, Qt::Key_Return);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(calls, (QStringList{"click", "open b.pdf max"}));
}

TEST_F(RepositoryWindow, DetachAsksBeforeOverwriting)
{
    const QString dest = tmp.path() + "/dest";
    writeFile(dest + "/b.pdf", "mine");
    chosenFolder = dest;
    Choose(1);
    answerYes = false;
    w->DetachReleased();
    // The folder is asked for first, since only then can the window know whether b.pdf already
    // exists there. Answering no must leave the user's file as it was.
    EXPECT_EQ(calls, (QStringList{"click", "choose Save Attachment To:",
                                  "ask Repository: File All Ready Exist.  Would you like to overwrite this file."}));
    EXPECT_EQ(Read(dest + "/b.pdf"), "mine");
    answerYes = true;
    w->DetachReleased();
    EXPECT_EQ(Read(dest + "/b.pdf"), "doc b.pdf");

    // A new file is copied without a question.
    calls.clear();
    Choose(0);
    w->DetachReleased();
    EXPECT_EQ(Read(dest + "/A.doc"), "doc A.doc");
    EXPECT_EQ(calls.filter("ask").size(), 0);
}

// The first detach leaves a folder the window could remember. Its copy is then deleted, so if the
// cancelled second detach reused that folder, A.doc would reappear.
TEST_F(RepositoryWindow, CancelledChooserCopiesNothingEvenAfterEarlierDetach)
{
    const QString first = tmp.path() + "/first";
    QDir().mkpath(first);
    chosenFolder = first;
    Choose(0);
    w->DetachReleased();
    ASSERT_EQ(Read(first + "/A.doc"), "doc A.doc");
    QFile::remove(first + "/A.doc");
    chosenFolder.clear();
    w->DetachReleased();
    EXPECT_FALSE(QFile::exists(first + "/A.doc"));
    EXPECT_TRUE(w->DestinationFolder().isEmpty());
}

TEST_F(RepositoryWindow, RealFolderChooserOpensInTheDocumentsFolderAndCancels)
{
    // The window's own chooser (Qt's non-native dialog), rejected by the test. It opens in the
    // user's documents folder (their home folder while there is none), wherever the program runs.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    const QString user = tmp.path() + "/home";
    ASSERT_TRUE(QDir().mkpath(user + "/.config"));
    ASSERT_TRUE(QDir().mkpath(user + "/Studies"));
    qputenv("HOME", user.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (user + "/.config").toLocal8Bit());
    struct {
        const char *userDirs;  // the user's folder settings (xdg-user-dirs)
        QString opensIn;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Studies\"\n", user + "/Studies"},
        {"", user},  // $HOME/Documents, which does not exist
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opensIn.toStdString());
        writeFile(user + "/.config/user-dirs.dirs", c.userDirs);
        // A window of its own, because the fixture's has its chooser replaced by a recorder.
        Repository real(state, nullptr);
        real.List1->setCurrentRow(0);
        bool seen = false;
        QString folder;
        QTimer watchdog;
        watchdog.setInterval(50);
        // DetachReleased does not return while the modal dialog is open, but the dialog's event
        // loop still runs timers. This one must therefore be started before the call; it notes the
        // title and folder, then rejects the dialog.
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                seen = d->windowTitle() == "Save Attachment To:";
                folder = d->directory().absolutePath();
                d->reject();
            }
        });
        watchdog.start();
        real.DetachReleased();
        watchdog.stop();
        EXPECT_TRUE(seen);
        EXPECT_EQ(folder, QDir(c.opensIn).absolutePath());
        EXPECT_TRUE(real.DestinationFolder().isEmpty());
    }
    qputenv("HOME", home);
    // A null value means the variable was not set; writing it back would leave it set but empty,
    // which is not the same.
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
}

TEST_F(RepositoryWindow, FailedCopyReported)
{
    const QString dest = tmp.path() + "/dest";
    QDir().mkpath(dest + "/A.doc");  // a folder where the copy would go
    chosenFolder = dest;
    // Answering yes makes sure an overwrite question cannot be what stops the copy, so the failure
    // has to come from the copy itself.
    answerYes = true;
    Choose(0);
    w->DetachReleased();
    ASSERT_EQ(calls.filter("error").size(), 1) << calls.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo(dest + "/A.doc").isDir());
}

// A document whose name is in Windows-1252 bytes, in a course folder named in UTF-8 and in one
// named in Windows-1252 (the course's name in the player is the decoded one): shown decoded,
// and opened by the real desktop, printed and detached as that very file.
TEST_F(RepositoryWindow, WindowsNamedDocumentShownOpenedPrintedAndDetached)
{
    const struct {
        const char *form;
        QByteArray folder;         // on disk
        QString courseFolderName;  // as the player names the course
    } rows[] = {
        {"UTF-8 course folder", "Demo_PCK", "\\Demo_PCK"},
        {"Windows-1252 course folder", "Th\xe9_PCK", QString::fromUtf8("\\Th\xc3\xa9_PCK")},
    };
    const QString copied = tmp.path() + "/opened.txt";
    desktop::SystemDesktop system(CopyingOpener(copied));
    const QString cafe = QStringLiteral("Caf\u00e9.pdf");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.form);
        // Written by bytes, because a QString path would be encoded as UTF-8 and the lone byte e9
        // would become c3 a9, giving a different file name.
        ASSERT_TRUE(
            test::WriteBytesFile(QFile::encodeName(tmp.path()) + '/' + row.folder + "/Repository/Caf\xe9.pdf", "cafe"));
        state.courseFolderName = row.courseFolderName;
        w->InitRepository();
        ASSERT_EQ(Names().filter(cafe), QStringList{cafe});
        // The row differs between the courses: the second folder holds this document alone, so it
        // is at 0, while the first also holds the three from SetUp.
        const int at = int(Names().indexOf(cafe));

        QStringList opened, printed;
        w->openDocument = [&](const QString &path, bool) {
            // Without this, the copy left by the previous opening would satisfy the wait below.
            QFile::remove(copied);
            // The opener runs on its own: wait for what it read.
            const bool read = system.Open("open", path, desktop::ShowMode::Maximized) == desktop::kStarted
                              && QTest::qWaitFor([&] { return Read(copied) == "cafe"; }, 10000);
            opened << (read ? "cafe" : "not opened: " + path);
        };
        w->printDocument = [&](const QString &path) { printed << QFileInfo(path).fileName() + " " + Read(path); };
        Choose(at);
        w->ViewReleased();
        w->PrintReleased();
        w->EntryDoubleClicked(w->List1->item(at));
        // One opening comes from the button and one from the double click.
        EXPECT_EQ(opened, QStringList({"cafe", "cafe"}));
        EXPECT_EQ(printed, QStringList{cafe + " cafe"});

        // The row number and the first two bytes of the folder name give each course its own
        // destination, so no overwrite question arises.
        const QString dest = tmp.path() + "/dest-" + QString::number(at) + row.folder.left(2);
        QDir().mkpath(dest);
        chosenFolder = dest;
        Choose(at);
        w->DetachReleased();
        // The copy carries the decoded name, not the original bytes.
        EXPECT_EQ(Read(dest + QLatin1Char('/') + cafe), "cafe");
        EXPECT_TRUE(calls.filter("error").isEmpty()) << calls.join("\n").toStdString();
    }
    // Names that are not valid UTF-8 do not survive conversion to QString, so they are removed by
    // bytes rather than left to the temporary folder's own clean-up.
    test::RemoveInsideByBytes(QFile::encodeName(tmp.path()));
}

// A document whose name holds "\" (a package made on Linux) beside a folder that the name
// would name if "\" were a separator: the listed file is the one opened, by the real desktop,
// and detached.
TEST_F(RepositoryWindow, DocumentNamedWithABackslashOpensAndDetachesAsListed)
{
    const QString repo = tmp.path() + "/Demo_PCK/Repository/";
    // Different contents show which of the two files was reached.
    writeFile(repo + "notes\\part.txt", "listed");
    writeFile(repo + "notes/part.txt", "other");
    w->InitRepository();
    const int row = int(Names().indexOf("notes\\part.txt"));
    ASSERT_GE(row, 0) << Names().join(", ").toStdString();

    const QString copied = tmp.path() + "/opened.txt";
    desktop::SystemDesktop system(CopyingOpener(copied));
    // Counts both an opening refused at once and one reported later through the callback.
    int failures = 0;
    w->openDocument = [&](const QString &path, bool) {
        if (!desktop::Succeeded(
                system.Open("open", path, desktop::ShowMode::Maximized, "", "", [&](int) { ++failures; })))
            ++failures;
    };
    Choose(row);
    w->ViewReleased();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Read(copied) == "listed"; }, 10000)) << Read(copied).constData();
    EXPECT_EQ(failures, 0);

    const QString dest = tmp.path() + "/dest";
    QDir().mkpath(dest);
    chosenFolder = dest;
    Choose(row);
    w->DetachReleased();
    EXPECT_EQ(Read(dest + "/notes\\part.txt"), "listed");
    EXPECT_TRUE(calls.filter("error").isEmpty()) << calls.join("\n").toStdString();
}

TEST_F(RepositoryWindow, ChangeOfCourseRefillsList)
{
    Choose(0);
    state.courseFolderName = "\\Other_PCK";
    w->InitRepository();
    EXPECT_EQ(Names(), QStringList{"Other.pdf"});
    EXPECT_FALSE(w->View_Btn->isEnabled());
    // A course without a folder must empty the list, not keep the entries of the previous course.
    state.courseFolderName = "\\Missing_PCK";
    w->InitRepository();
    EXPECT_TRUE(Names().isEmpty());
}

}  // namespace

namespace {

// Runs only on request, as it writes a picture for people to look at and compares nothing.
TEST_F(RepositoryWindow, ScreenshotWithEntryChosen)
{
    const QString dir = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "LUMO_SCREENSHOT_DIR not set";
    w->show();
    Choose(1);
    w->UpdateButtons();
    EXPECT_TRUE(w->grab().save(dir + "/repository.png"));
}

}  // namespace
