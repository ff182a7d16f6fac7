// The glossary window: rows from the glossary file and the letter index's looks and scrolling.
#include "platform/widgets/Twips.h"
#include "player/core/PlayerState.h"
#include "player/reference/windows/Glossary.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::reference;
using Look = Glossary::CellLook;

namespace {

// 27 letters of 3 terms each: 11 rows per letter (spacer, heading, 3 x spacer, term, line).
QByteArray LongGlossary()
{
    QByteArray g = "Intro text\r\n";
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ#";
    for (int i = 0; i < 27; ++i) {
        g += '^';
        g += letters[i];
        // The last letter holds many terms, so every heading can reach the top row.
        for (int t = 0; t < (i == 26 ? 30 : 3); ++t)
            g += "%Term " + QByteArray(1, letters[i]) + QByteArray::number(t) + "~A definition of the term.\r\n";
    }
    return g;
}

class GlossaryWindow : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    PlayerState state;
    std::unique_ptr<Glossary> w;
    void SetUp() override
    {
        state.programFolder = tmp.path();
        test::writeFile(tmp.path() + "/Glossary.txt", LongGlossary());
        w = std::make_unique<Glossary>(state, nullptr);
        w->show();
        QTest::qWaitForWindowExposed(w.get());
    }
    int ColumnX(int column) const { return w->MSFlexGrid2->columnWidth(0) * column + 3; }
    int TopRow() const { return w->MSFlexGrid1->verticalScrollBar()->value(); }
    QVariant Cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return w->MSFlexGrid1->model()->index(row, column).data(role);
    }
    QString CellText(int row, int column) const { return Cell(row, column).toString(); }
};

TEST_F(GlossaryWindow, RowsAndIndexFromTheFile)
{
    EXPECT_EQ(w->MSFlexGrid2->columnCount(), 27);
    EXPECT_EQ(w->MSFlexGrid2->item(0, 2)->text(), "C");
    EXPECT_EQ(CellText(1, 0), "A");
    EXPECT_EQ(Cell(1, 0, Qt::BackgroundRole).value<QBrush>().color(), QColor(204, 204, 204));
    EXPECT_EQ(CellText(3, 1), "Term A0");
    EXPECT_TRUE(Cell(3, 1, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(CellText(4, 1), "A definition of the term.");
    EXPECT_EQ(w->MSFlexGrid1->columnWidth(1), widgets::Tw(11295));
}

TEST_F(GlossaryWindow, HoverHighlightsAndListMoveReturnsToNormal)
{
    w->IndexMouseMove(ColumnX(4));
    EXPECT_EQ(w->IndexLook(4), Look::Highlighted);
    w->IndexMouseMove(ColumnX(5));
    EXPECT_EQ(w->IndexLook(4), Look::Normal);
    EXPECT_EQ(w->IndexLook(5), Look::Highlighted);
    // The 26th column never lights up under the pointer.
    w->IndexMouseMove(ColumnX(25));
    EXPECT_EQ(w->IndexLook(25), Look::Normal);
    EXPECT_EQ(w->IndexLook(5), Look::Highlighted);
    QTest::mouseMove(w->MSFlexGrid1->viewport(), QPoint(50, 20));
    EXPECT_EQ(w->IndexLook(5), Look::Normal);
}

TEST_F(GlossaryWindow, ClickScrollsHeadingToTopAndSelects)
{
    // A real click on the third letter.
    QTest::mouseClick(w->MSFlexGrid2->viewport(), Qt::LeftButton, {}, QPoint(ColumnX(2), 5));
    EXPECT_EQ(TopRow(), 23);  // C's heading row: 2 letters of 11 rows before it, plus its spacer
    EXPECT_EQ(CellText(TopRow(), 0), "C");
    EXPECT_EQ(w->IndexLook(2), Look::Selected);
    EXPECT_EQ(w->SelectedLetter(), 2);

    // Another letter: the earlier one returns to normal.
    w->IndexClicked(ColumnX(6));
    EXPECT_EQ(CellText(TopRow(), 0), "G");
    EXPECT_EQ(w->IndexLook(2), Look::Normal);
    EXPECT_EQ(w->IndexLook(6), Look::Selected);
}

TEST_F(GlossaryWindow, TwentySixthColumnClickable)
{
    w->IndexClicked(ColumnX(25));
    EXPECT_EQ(w->SelectedLetter(), 25);
    EXPECT_EQ(w->IndexLook(25), Look::Selected);
    EXPECT_EQ(CellText(TopRow(), 0), "Z");
    // Beyond the 26th column a click does nothing.
    w->IndexClicked(ColumnX(26));
    EXPECT_EQ(w->SelectedLetter(), 25);
}

TEST_F(GlossaryWindow, ScrollingReturnsSelectedLetterToNormal)
{
    w->IndexClicked(ColumnX(3));
    ASSERT_EQ(w->IndexLook(3), Look::Selected);
    w->MSFlexGrid1->verticalScrollBar()->setValue(TopRow() + 2);
    EXPECT_EQ(w->IndexLook(3), Look::Normal);
}

TEST_F(GlossaryWindow, ClickedLetterUnderPointerReturnsToNormalOnList)
{
    w->IndexMouseMove(ColumnX(1));
    w->IndexClicked(ColumnX(1));
    QTest::mouseMove(w->MSFlexGrid1->viewport(), QPoint(60, 30));
    EXPECT_EQ(w->IndexLook(1), Look::Normal);
}

TEST(GlossaryWindowEmpty, MissingFileGivesEmptyListAndIndex)
{
    QTemporaryDir tmp;
    PlayerState state;
    state.programFolder = tmp.path();
    Glossary w(state, nullptr);
    w.show();
    EXPECT_EQ(w.MSFlexGrid1->model()->rowCount(), 0);
    EXPECT_EQ(w.MSFlexGrid2->columnCount(), 0);
    w.IndexClicked(10);
    w.IndexMouseMove(10);
    EXPECT_EQ(w.SelectedLetter(), 0);
}

}  // namespace

namespace {

// Saves a picture of the window with a letter clicked when LUMO_SCREENSHOT_DIR is set (for
// review under Xvfb).
TEST_F(GlossaryWindow, ScreenshotWithLetterClicked)
{
    const QString dir = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "LUMO_SCREENSHOT_DIR not set";
    w->IndexClicked(ColumnX(2));
    w->IndexMouseMove(ColumnX(5));
    EXPECT_TRUE(w->grab().save(dir + "/glossary.png"));
}

}  // namespace

// The letters by keyboard: Left and Right point at a letter as the mouse does (highlighted),
// Enter or Space goes to it as a click does; the list and the letters are reached by Tab.
TEST_F(GlossaryWindow, LettersByKeyboardPointAndGoAsTheMouseDoes)
{
    EXPECT_TRUE(w->MSFlexGrid2->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(w->MSFlexGrid1->focusPolicy() & Qt::TabFocus);
    // Tab goes round the window's controls, through each list once (not from cell to cell).
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->MSFlexGrid2->setFocus(Qt::TabFocusReason);
    QStringList round;
    for (int i = 0; i < 4; ++i) {
        round << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(round, (QStringList{"MSFlexGrid2", "MSFlexGrid1", "Glos_Print", "Glos_Close"}));
    EXPECT_EQ(QApplication::focusWidget(), w->MSFlexGrid2);
    QWidget *index = w->MSFlexGrid2;
    QTest::keyClick(index, Qt::Key_Right);  // the first letter
    QTest::keyClick(index, Qt::Key_Right);
    QTest::keyClick(index, Qt::Key_Right);
    EXPECT_EQ(w->IndexLook(2), Look::Highlighted);
    EXPECT_EQ(w->IndexLook(1), Look::Normal);
    QTest::keyClick(index, Qt::Key_Return);
    EXPECT_EQ(w->SelectedLetter(), 2);
    EXPECT_EQ(CellText(TopRow(), 0), "C");
    QTest::keyClick(index, Qt::Key_Left);
    QTest::keyClick(index, Qt::Key_Space);
    EXPECT_EQ(CellText(TopRow(), 0), "B");
    // Never past the letters a click reaches: the 26th is the last.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(index, Qt::Key_Right);
    QTest::keyClick(index, Qt::Key_Return);
    EXPECT_EQ(w->SelectedLetter(), 25);
}

// More letters than the index shows: after End or a sideways wheel has scrolled it, a click
// picks the letter drawn under the pointer.
TEST(GlossaryWindowScrolled, AClickPicksTheLetterDrawnUnderThePointer)
{
    QTemporaryDir tmp;
    PlayerState state;
    state.programFolder = tmp.path();
    const QByteArray letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";
    QByteArray g;
    for (int i = 0; i < 60; ++i)
        g += "^" + letters.mid(i, 1) + "%Term " + QByteArray::number(i) + "~Its definition.\r\n";
    test::writeFile(tmp.path() + "/Glossary.txt", g);
    Glossary w(state, nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableWidget *index = w.MSFlexGrid2;
    ASSERT_EQ(index->columnCount(), 60);
    ASSERT_LT(index->viewport()->width(), 60 * index->columnWidth(0)) << "the letters must not all fit";

    const std::function<void()> scrolls[] = {
        [&] {
            index->setFocus(Qt::TabFocusReason);
            QTest::keyClick(index, Qt::Key_End);
        },
        [&] {
            index->horizontalScrollBar()->setValue(0);
            const QPoint at(20, 5);
            QWheelEvent wheel(at, index->viewport()->mapToGlobal(at), QPoint(), QPoint(-120 * 3, 0), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(index->viewport(), &wheel);
        },
    };
    for (const auto &scroll : scrolls) {
        scroll();
        ASSERT_GT(index->horizontalScrollBar()->value(), 0) << "the index has scrolled";
        // The second letter on show, clicked where it is drawn.
        const QPoint at(index->columnWidth(0) + 3, 5);
        const int drawn = index->columnAt(at.x());
        ASSERT_GE(drawn, 1);
        QTest::mouseClick(index->viewport(), Qt::LeftButton, {}, at);
        if (drawn > 25) {
            EXPECT_EQ(w.SelectedLetter(), 0) << "only the first 26 letters are reached by a click";
            continue;
        }
        EXPECT_EQ(w.SelectedLetter(), drawn);
        const int top = w.MSFlexGrid1->verticalScrollBar()->value();
        EXPECT_EQ(w.MSFlexGrid1->model()->index(top, 0).data().toString(), index->item(0, drawn)->text());
    }
}
