// What a screen reader is told of the shared widgets: picture buttons are named push buttons
// with a press action, labels are static text, the page text a read-only text with its
// characters readable.
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/RichTextBox.h"
#include "platform/widgets/SkinLabel.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumo;
using ui::PictureButton;

namespace {

QAccessibleInterface *Of(QWidget *w)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    EXPECT_NE(i, nullptr);
    return i;
}

} // namespace

TEST(Accessibility, PictureButtonsArePushButtonsNamedByCaptionElseToolTip)
{
    QWidget window;
    window.resize(400, 200);
    auto *caption = new PictureButton(&window, QStringLiteral("Modules"));
    caption->SetLabelText(QStringLiteral("Modules"));
    caption->setToolTip(QStringLiteral("Open the list of modules"));
    auto *qtTip = new PictureButton(&window, QStringLiteral("NextBtn"));
    qtTip->setToolTip(QStringLiteral("Next page"));
    auto *ownTip = new PictureButton(&window, QStringLiteral("Exit_Pic"));
    ownTip->SetToolTipText(QStringLiteral("Exit"));
    auto *emptyCaption = new PictureButton(&window, QStringLiteral("toolBar_Slice(3)"));
    emptyCaption->SetLabelText(QString());  // a slot without a caption falls back too
    emptyCaption->SetToolTipText(QStringLiteral("Print page"));
    window.show();

    struct Case {
        PictureButton *button;
        const char *name;
        const char *description;
    } cases[] = {
        {caption, "Modules", "Open the list of modules"},
        {qtTip, "Next page", ""},
        {ownTip, "Exit", ""},
        {emptyCaption, "Print page", ""},
    };
    for (const Case &c : cases) {
        QAccessibleInterface *i = Of(c.button);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->role(), QAccessible::Button) << c.name;
        EXPECT_EQ(i->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(i->text(QAccessible::Description), QString::fromUtf8(c.description)) << c.name;
        EXPECT_TRUE(i->state().focusable) << c.name;
        EXPECT_EQ(i->childCount(), 0) << c.name << ": the caption is read once, as the button's name";
    }

    // A caption set later renames the button.
    qtTip->SetLabelText(QStringLiteral("Next"));
    EXPECT_EQ(Of(qtTip)->text(QAccessible::Name), QStringLiteral("Next"));

    // The press action does what a click does, and is gone while the button is disabled.
    QAccessibleActionInterface *action = Of(ownTip)->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    QSignalSpy clicks(ownTip, &PictureButton::clicked);
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 1);
    ownTip->setEnabled(false);
    EXPECT_TRUE(action->actionNames().isEmpty());
    EXPECT_TRUE(Of(ownTip)->state().disabled);
    EXPECT_FALSE(Of(ownTip)->state().focusable);
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 1);
}

TEST(Accessibility, LabelsAreStaticTextAndThePageTextIsReadable)
{
    QWidget window;
    window.resize(600, 400);
    QLabel *title = ui::MakeLabel(&window, QStringLiteral("Label1"), 0, 0, 6000, 375, 14.25);
    title->setText(QStringLiteral("Brewing: Water temperature"));
    auto *page = new widgets::RichTextBox(&window);
    page->setGeometry(0, 40, 500, 300);
    page->setReadOnly(true);
    page->setFocusPolicy(Qt::NoFocus);
    page->setTextInteractionFlags(Qt::NoTextInteraction);  // as the main window shows its pages
    page->LoadRtf(QByteArrayLiteral(R"({\rtf1\ansi Water at 92 \u176?C draws the flavour.\par Then pour.})"));
    window.show();

    QAccessibleInterface *l = Of(title);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->role(), QAccessible::StaticText);
    EXPECT_EQ(l->text(QAccessible::Name), QStringLiteral("Brewing: Water temperature"));

    QAccessibleInterface *t = Of(page);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->role() == QAccessible::EditableText || t->role() == QAccessible::Document)
        << "role " << int(t->role());
    EXPECT_TRUE(t->state().readOnly);
    QAccessibleTextInterface *text = t->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), page->TextLength());
    const QString all = text->text(0, text->characterCount());
    EXPECT_TRUE(all.startsWith(QStringLiteral("Water at 92 \u00B0C draws the flavour."))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Then pour.")));
    // A screen reader reads by line and by word as well.
    int start = -1, end = -1;
    const QString word = text->textAtOffset(3, QAccessible::WordBoundary, &start, &end);
    EXPECT_EQ(word, QStringLiteral("Water"));
}
