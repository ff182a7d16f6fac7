// Picture buttons and skinned windows by keyboard: Tab reaches enabled buttons only, the focus
// mark shows for keyboard focus only, Enter and Space press as a click does, and Enter in a
// window presses its default button unless another button has the keyboard's focus.
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/SkinnedDialog.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumo;
using widgets::PictureButton;

namespace {

// A window with a field and three buttons, OK being the default; shown and active.
struct Window {
    widgets::SkinnedDialog dialog{nullptr, QStringLiteral("UserLogin"), 6000, 3000};
    QLineEdit *field = new QLineEdit(&dialog);
    PictureButton *ok = new PictureButton(&dialog, QStringLiteral("OK"));
    PictureButton *cancel = new PictureButton(&dialog, QStringLiteral("Cancel"));
    PictureButton *help = new PictureButton(&dialog, QStringLiteral("Help"));

    Window()
    {
        field->setGeometry(10, 10, 200, 24);
        ok->SetPlaceTwips(300, 900, 1335, 495);
        cancel->SetPlaceTwips(1800, 900, 1335, 495);
        help->SetPlaceTwips(3300, 900, 1335, 495);
        ok->SetLabelText(QStringLiteral("OK"));
        cancel->SetLabelText(QStringLiteral("Cancel"));
        dialog.SetDefaultButton(ok);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        field->setFocus(Qt::OtherFocusReason);
    }
};

// Pixels that differ between two pictures of the same size.
int ChangedPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace

TEST(KeyboardAccess, TabVisitsEnabledVisibleButtonsAndSkipsDisabledOrHiddenOnes)
{
    Window w;
    w.cancel->setEnabled(false);
    EXPECT_EQ(w.cancel->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w.ok->focusPolicy(), Qt::TabFocus);  // never by a click: a field keeps its caret

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.ok);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.help) << "the disabled button is skipped";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), w.ok);

    w.cancel->setEnabled(true);
    w.help->hide();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.cancel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.field) << "the hidden button is skipped";

    // A click on a button leaves the focus in the field.
    QTest::mouseClick(w.cancel, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(QApplication::focusWidget(), w.field);
}

TEST(KeyboardAccess, FocusMarkShowsOnlyForKeyboardFocusAndStandsOutOnDarkAndLight)
{
    Window w;
    const QImage rest = w.ok->grab().toImage();
    w.ok->setFocus(Qt::OtherFocusReason);  // as when a window opens on its first control
    EXPECT_FALSE(w.ok->ShowsFocusMark());
    EXPECT_EQ(ChangedPixels(rest, w.ok->grab().toImage()), 0) << "the mouse user's picture is unchanged";

    w.field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w.field, Qt::Key_Tab);
    ASSERT_TRUE(w.ok->hasFocus());
    EXPECT_TRUE(w.ok->ShowsFocusMark());
    const QImage marked = w.ok->grab().toImage();
    EXPECT_GT(ChangedPixels(rest, marked), 2 * (w.ok->width() + w.ok->height()));
    // The mark has both black and white, so one of them stands out on any skin colour.
    bool black = false, white = false;
    for (int x = 0; x < marked.width(); ++x) {
        const QColor c = marked.pixelColor(x, 1);
        black |= c.lightness() < 30;
        white |= c.lightness() > 225;
    }
    EXPECT_TRUE(black && white);
    // The mark is drawn above the caption, and goes with the focus.
    EXPECT_NE(marked.pixel(w.ok->width() / 2, 1), rest.pixel(w.ok->width() / 2, 1));
    QTest::keyClick(w.ok, Qt::Key_Tab);
    EXPECT_FALSE(w.ok->ShowsFocusMark());
    EXPECT_EQ(ChangedPixels(rest, w.ok->grab().toImage()), 0);
}

TEST(KeyboardAccess, EnterAndSpacePressTheFocusedButtonAsAClickDoes)
{
    Window w;
    QSignalSpy okClicks(w.ok, &PictureButton::clicked);
    QSignalSpy cancelPressed(w.cancel, &PictureButton::pressed);
    QSignalSpy cancelReleased(w.cancel, &PictureButton::released);
    QSignalSpy cancelClicks(w.cancel, &PictureButton::clicked);

    w.cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.cancel, Qt::Key_Space);
    QTest::keyClick(w.cancel, Qt::Key_Return);
    QTest::keyClick(w.cancel, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(cancelPressed.count(), 3);
    EXPECT_EQ(cancelReleased.count(), 3);
    EXPECT_EQ(cancelClicks.count(), 3);
    EXPECT_EQ(okClicks.count(), 0) << "Enter on another button does not press the default";

    // Keys a click has no counterpart for do nothing; an auto-repeated key presses once.
    QTest::keyClick(w.cancel, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(w.cancel, Qt::Key_A);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(w.cancel, &repeat);
    EXPECT_EQ(cancelClicks.count(), 3);

    // A window that disables the button on its press: no release and no click, as with the
    // mouse, whose release never reaches a disabled button.
    {
        PictureButton *b = w.help;
        QSignalSpy released(b, &PictureButton::released);
        QSignalSpy clicked(b, &PictureButton::clicked);
        auto c = QObject::connect(b, &PictureButton::pressed, b, [b] { b->setEnabled(false); });
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(released.count(), 0);
        b->setEnabled(true);
        b->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b, Qt::Key_Space);
        EXPECT_EQ(released.count(), 0);
        EXPECT_EQ(clicked.count(), 0);
        QObject::disconnect(c);
        b->setEnabled(true);
    }

    // A button disabled while focused: nothing, as a click on it does nothing.
    w.cancel->setEnabled(false);
    QTest::keyClick(w.cancel, Qt::Key_Space);
    w.cancel->Press();
    EXPECT_EQ(cancelClicks.count(), 3);
}

TEST(KeyboardAccess, EnterInTheWindowPressesItsDefaultButton)
{
    Window w;
    QSignalSpy okClicks(w.ok, &PictureButton::clicked);
    QSignalSpy cancelClicks(w.cancel, &PictureButton::clicked);

    QTest::keyClick(w.field, Qt::Key_Return);  // typing a name, then Enter
    EXPECT_EQ(okClicks.count(), 1);

    // Focus on a button without the keyboard's mark (the window's first control): Enter
    // still means the default; Space first shows the mark and presses nothing.
    w.cancel->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w.cancel, Qt::Key_Return);
    EXPECT_EQ(okClicks.count(), 2);
    EXPECT_EQ(cancelClicks.count(), 0);
    QTest::keyClick(w.cancel, Qt::Key_Space);
    EXPECT_TRUE(w.cancel->ShowsFocusMark());
    EXPECT_EQ(cancelClicks.count(), 0);

    // A disabled or hidden default: Enter does nothing.
    w.field->setFocus(Qt::OtherFocusReason);
    w.ok->setEnabled(false);
    QTest::keyClick(w.field, Qt::Key_Return);
    w.ok->setEnabled(true);
    w.ok->hide();
    QTest::keyClick(w.field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(okClicks.count(), 2);

    // A window without a default: Enter is harmless.
    w.dialog.SetDefaultButton(nullptr);
    QTest::keyClick(w.field, Qt::Key_Return);
    EXPECT_TRUE(w.dialog.isVisible());
}
