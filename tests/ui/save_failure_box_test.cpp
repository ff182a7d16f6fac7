// The question after a failed save: its sentence and two buttons of their own words, "Try again"
// the default; neither Escape nor the window's close gives up the learner's progress.
#include "player/core/MessageSink.h"
#include "player/mainwindow/windows/DialogMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;

namespace {

// Asks the question, and once its box is up, acts on it; the box is rejected by force when it
// never comes or is still up after `act`, so a broken test fails instead of hanging.
bool AskAndAct(const std::function<void(QMessageBox &)> &act, QString *caption = nullptr)
{
    mainwindow::DialogMessages messages;
    QTimer poll;
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (++waited > 500)
                ADD_FAILURE() << "no box came";
            return;
        }
        poll.stop();
        if (caption) {
            *caption = box->windowTitle() + "|" + box->text() + "|";
            for (QAbstractButton *b : box->buttons())
                *caption += b->text() + ",";
        }
        act(*box);
        if (box->isVisible()) {
            ADD_FAILURE() << "the box is still up";
            box->reject();
        }
    });
    poll.start(10);
    return messages.AskRetry("Your progress could not be saved because the disk is full.", kProgramTitle, "Try again",
                             "End without saving");
}

QAbstractButton *ButtonOf(QMessageBox &box, const QString &text)
{
    for (QAbstractButton *b : box.buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

}  // namespace

TEST(SaveFailureBox, OnlyItsOwnButtonsAnswerAndTryAgainIsTheDefault)
{
    QString caption;
    const bool again = AskAndAct(
        [](QMessageBox &box) {
            QTest::keyClick(&box, Qt::Key_Escape);
            EXPECT_TRUE(box.isVisible()) << "Escape gave up";
            box.close();
            EXPECT_TRUE(box.isVisible()) << "closing the window gave up";
            QTest::keyClick(&box, Qt::Key_Return);
        },
        &caption);
    EXPECT_TRUE(again);
    EXPECT_TRUE(caption.startsWith("LUMO|Your progress could not be saved because the disk is full.|"))
        << caption.toStdString();
    EXPECT_TRUE(caption.contains("Try again,")) << caption.toStdString();
    EXPECT_TRUE(caption.contains("End without saving,")) << caption.toStdString();

    EXPECT_FALSE(AskAndAct([](QMessageBox &box) {
        QAbstractButton *giveUp = ButtonOf(box, "End without saving");
        ASSERT_NE(giveUp, nullptr);
        giveUp->click();
    }));
}
