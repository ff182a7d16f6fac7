// Pictures for review of the reference windows and the printer dialog, with the demo program
// folder's skin, glossary and documents: the glossary with a letter clicked, the repository
// with an entry chosen, and the printer dialog for a document. Set LUMO_SCREENSHOT_DIR and run
// under Xvfb (tools/screenshots/glossary-repository-printer.sh does both); LUMO_SKIN_FOLDER names
// another program folder than build/demo.
#include "platform/widgets/Skin.h"
#include "player/core/PlayerState.h"
#include "player/mainwindow/windows/PrinterDialog.h"
#include "player/reference/windows/Glossary.h"
#include "player/reference/windows/Repository.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;

namespace {

class Review : public ::testing::Test {
protected:
    QString out, program;
    PlayerState state;

    void SetUp() override
    {
        out = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
        if (out.isEmpty())
            GTEST_SKIP() << "LUMO_SCREENSHOT_DIR not set";
        program = qEnvironmentVariable("LUMO_SKIN_FOLDER", test::binaryDir() + "/demo");
        if (!QFileInfo::exists(program + "/GUIimages"))
            GTEST_SKIP() << "no program folder with GUIimages at " << program.toStdString()
                         << " (build the target lumo_demo)";
        QDir().mkpath(out);
        widgets::Skin::SetProgramFolder(program);
        widgets::Skin::ClearCache();
        state.programFolder = program;
    }
    void Save(QWidget &w, const QString &name)
    {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(w.grab().save(out + "/" + name));
    }
};

TEST_F(Review, GlossaryWithLetterClicked)
{
    reference::Glossary w(state, nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_GT(w.MSFlexGrid2->columnCount(), 2) << "the demo glossary has letters";
    const int column = w.MSFlexGrid2->columnWidth(0);
    w.IndexClicked(column * 2 + column / 2);    // the third letter, selected
    w.IndexMouseMove(column * 4 + column / 2);  // the fifth, under the pointer
    Save(w, "glossary.png");
}

TEST_F(Review, RepositoryWithEntryChosen)
{
    QDir dir(program);
    const QStringList courses = dir.entryList({"*_PCK"}, QDir::Dirs, QDir::Name);
    ASSERT_FALSE(courses.isEmpty());
    state.courseFolderName = "\\" + courses.first();
    reference::Repository w(state, nullptr);
    ASSERT_GT(w.List1->count(), 0) << "the demo course has documents";
    w.List1->setCurrentRow(0);
    w.UpdateButtons();
    Save(w, "repository.png");
}

TEST_F(Review, PrinterDialogForADocument)
{
    mainwindow::frmPrinterDialog w;
    w.listPrinters = [] {
        return std::vector<print::Destination>{{"LumoPdfA", "file:///var/spool/lumo/a.pdf", true},
                                               {"LumoPdfB", "file:///var/spool/lumo/b.pdf", false}};
    };
    w.InitPrintDlg(program + "/Repository/Guide.pdf", 1);
    w.cboPrinters->setCurrentIndex(1);
    w.PrintersClicked();
    Save(w, "printer-dialog.png");
}

}  // namespace
