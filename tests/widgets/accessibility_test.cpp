// What a screen reader is told of the shared widgets: picture buttons are named push buttons
// with a press action, labels are static text, the page text a read-only text with its
// characters readable and its links as children.
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/RichTextBox.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/WindowAccess.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumo;
using widgets::PictureButton;

namespace {

QAccessibleInterface *Of(QWidget *w)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    EXPECT_NE(i, nullptr);
    return i;
}

}  // namespace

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

    // The press action does what a click does, once the screen reader's call has returned (a
    // window the click opens runs an event loop of its own), and is gone while the button is
    // disabled.
    QAccessibleActionInterface *action = Of(ownTip)->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    QSignalSpy clicks(ownTip, &PictureButton::clicked);
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 0) << "pressed inside the screen reader's call";
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks.count(), 1);
    // A button that reacts to no click has a press of its own for screen readers.
    int ownPresses = 0;
    caption->SetScreenReaderPress([&ownPresses] { ++ownPresses; });
    QSignalSpy captionClicks(caption, &PictureButton::clicked);
    Of(caption)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(ownPresses, 1);
    EXPECT_EQ(captionClicks.count(), 0);
    ownTip->setEnabled(false);
    EXPECT_TRUE(action->actionNames().isEmpty());
    EXPECT_TRUE(Of(ownTip)->state().disabled);
    EXPECT_FALSE(Of(ownTip)->state().focusable);
    action->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks.count(), 1);
}

TEST(Accessibility, LabelsAreStaticTextAndThePageTextIsReadable)
{
    QWidget window;
    window.resize(600, 400);
    QLabel *title = widgets::MakeLabel(&window, QStringLiteral("Label1"), 0, 0, 6000, 375, 14.25);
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

// The page text's links are its children: links named by their text, over their characters,
// each opened by its press action once the screen reader's call has returned. The text is named
// as the widget is.
TEST(Accessibility, PageTextListsItsLinksWithAPressThatOpensThem)
{
    QWidget window;
    window.resize(600, 400);
    auto *page = new widgets::RichTextBox(&window);
    page->setGeometry(0, 0, 500, 300);
    page->LoadRtf(QByteArrayLiteral(R"({\rtf1\ansi Read the brewing guide, then the grind size topic.})"));
    page->setAccessibleName(QStringLiteral("Brewing: Ratios"));
    std::vector<widgets::RichTextBox::Link> links{{9, 22, QStringLiteral("brewing guide")},
                                                  {33, 49, QStringLiteral("grind size topic")}};
    QStringList opened;
    page->SetScreenReaderLinks([&links] { return links; },
                               [&opened](const widgets::RichTextBox::Link &l) { opened << l.text; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface *t = Of(page);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text(QAccessible::Name), QStringLiteral("Brewing: Ratios"));
    ASSERT_EQ(t->childCount(), 2);
    QAccessibleInterface *second = t->child(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->role(), QAccessible::Link);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("grind size topic"));
    EXPECT_EQ(second->parent(), t);
    EXPECT_EQ(t->indexOfChild(second), 1);
    const QRect over = second->rect();
    EXPECT_TRUE(over.isValid());
    EXPECT_EQ(t->childAt(over.center().x(), over.center().y()), second) << "the link lies over its words";
    EXPECT_EQ(t->textInterface()->text(33, 49), QStringLiteral("grind size topic"));

    QAccessibleActionInterface *press = second->actionInterface();
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(opened.isEmpty()) << "opened inside the screen reader's call";
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList{QStringLiteral("grind size topic")});

    // Another page with one link: the second child is gone.
    links.pop_back();
    EXPECT_EQ(t->childCount(), 1);
    EXPECT_EQ(t->child(1), nullptr);
    EXPECT_FALSE(second->isValid());
}

// A drop-down list chosen by a screen reader: selecting an item of the closed list (its Toggle)
// makes it the list's choice.
TEST(Accessibility, SelectingAnItemOfAClosedListChoosesIt)
{
    QWidget window;
    auto *list = new QComboBox(&window);
    list->addItems({QStringLiteral("Coffee_Brewing"), QStringLiteral("Tea_Brewing")});
    list->setCurrentIndex(-1);
    widgets::ChooseOnScreenReaderSelection(list);
    window.show();

    QAccessibleInterface *box = Of(list);
    ASSERT_NE(box, nullptr);
    QAccessibleInterface *items = box->child(0);
    ASSERT_NE(items, nullptr);
    QAccessibleInterface *tea = nullptr;
    for (int i = 0; i < items->childCount(); ++i)
        if (items->child(i)->text(QAccessible::Name) == QStringLiteral("Tea_Brewing"))
            tea = items->child(i);
    ASSERT_NE(tea, nullptr);
    tea->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(list->currentText(), QStringLiteral("Tea_Brewing"));
    EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Tea_Brewing"));
}

// A control left out of what screen readers see: its parent lists only the others.
TEST(Accessibility, AControlHiddenFromScreenReadersIsNoChildOfItsParent)
{
    QWidget window;
    auto *area = new QWidget(&window);
    auto *answer = new QCheckBox(QStringLiteral("Washed"), area);
    auto *mark = new QCheckBox(area);
    widgets::HideFromScreenReaders(mark);
    window.show();

    QAccessibleInterface *a = Of(area);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->childCount(), 1);
    EXPECT_EQ(a->child(0)->object(), answer);
    EXPECT_EQ(a->indexOfChild(Of(mark)), -1);
    EXPECT_TRUE(mark->isVisible()) << "it still shows";
}

// A window's Tab order follows the places of its controls (row by row, left to right, picture
// buttons included whatever their state), never the order they were made in; a window is named
// by its title label, as that label reads at the time.
TEST(Accessibility, TabOrderByPlaceAndWindowNamedByItsTitle)
{
    QDialog window;
    window.setWindowTitle(QStringLiteral("UserLogin"));
    window.resize(400, 300);
    auto *title = new QLabel(QStringLiteral("sign in"), &window);
    // Made bottom-up and right to left; two share a row with slightly different tops.
    auto *ok = new PictureButton(&window, QStringLiteral("ok"));
    ok->setGeometry(200, 250, 80, 30);
    auto *cancel = new PictureButton(&window, QStringLiteral("cancel"));
    cancel->setGeometry(300, 246, 80, 30);
    cancel->setEnabled(false);  // placed all the same, for when it is enabled
    auto *field = new QLineEdit(&window);
    field->setObjectName(QStringLiteral("field"));
    field->setGeometry(20, 120, 200, 24);
    auto *exit = new PictureButton(&window, QStringLiteral("exit"));
    exit->setGeometry(360, 5, 30, 30);
    widgets::SetTabOrderByPlace(&window);
    widgets::NameWindowAfter(&window, title);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    cancel->setEnabled(true);
    exit->setFocus(Qt::TabFocusReason);
    QStringList round;
    for (int i = 0; i < 4; ++i) {
        round << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(round, (QStringList{"exit", "field", "ok", "cancel"}));
    EXPECT_EQ(QApplication::focusWidget(), exit);

    QAccessibleInterface *w = Of(&window);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->role(), QAccessible::Dialog);
    EXPECT_EQ(w->text(QAccessible::Name), QStringLiteral("sign in"));
    title->setText(QStringLiteral("Sign in to the course"));
    EXPECT_EQ(w->text(QAccessible::Name), QStringLiteral("Sign in to the course"));
    title->clear();
    EXPECT_EQ(w->text(QAccessible::Name), QStringLiteral("UserLogin")) << "an empty title: the window title";
}
