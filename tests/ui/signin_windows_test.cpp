#include "platform/widgets/Skin.h"
#include "player/core/PlayerState.h"
#include "player/core/windows/CourseSelection.h"
#include "player/learners/windows/NewUserLogin.h"
#include "player/learners/windows/ProfileBox.h"
#include "player/learners/windows/UserLogin.h"
#include "player/learners/windows/Welcome.h"
#include "support/Contrast.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::core;
using namespace lumo::learners;

namespace {

// Records what the windows ask of the player; answers questions as told.
struct FakeHost : SignInHost, MessageBoxes {
    LearnerListing learners;
    bool answerYes = false;
    QStringList calls;
    QString warnedTitle, warnedText;
    // Keeps plain messages too, whereas warnedTitle and warnedText hold just the latest
    // exclamation.
    std::vector<std::pair<QString, Icon>> shown;  // title and icon of each message

    void PlayClick() override { calls << "click"; }
    // Returns the key in angle brackets, so a test sees which text was asked for: "ExitWrn"
    // becomes "<ExitWrn>".
    QString Message(const QString &key) const override { return "<" + key + ">"; }
    // The host is its own set of message boxes, so questions and messages land in the same record
    // as the other calls.
    MessageBoxes &Messages() override { return *this; }
    bool AskYesNo(const QString &text, const QString &title) override
    {
        // Title first, though the text is the first argument: the exit question reads "ask
        // <ExitHdr> <ExitWrn>".
        calls << "ask " + title + " " + text;
        return answerYes;
    }
    bool AskOkCancel(const QString &, const QString &) override { return true; }
    void Show(const QString &text, const QString &title, Icon icon) override
    {
        shown.push_back({title, icon});
        // Exclamations are noted as "warn"; every other icon counts as "inform" and leaves the
        // warned fields as they were.
        if (icon == Icon::Exclamation) {
            warnedTitle = title;
            warnedText = text;
            calls << "warn " + text;
        } else {
            calls << "inform " + text;
        }
    }
    LearnerListing ListLearners() override { return learners; }
    QString FindLearnerKey(const QString &name) override
    {
        // The two lists are parallel: the position of the display name picks the key, so both need
        // the same length and order. An unknown name gives a null string.
        const int i = learners.displayNames.indexOf(name);
        return i < 0 ? QString() : learners.keyNames[i];
    }
    void SignIn(const QString &key) override { calls << "signin " + key; }
    void Register(const QString &login, const QString &last, const QString &email) override
    {
        // The brackets make stray spaces visible: "[Ann ]" would not match "[Ann]".
        calls << "register [" + login + "][" + last + "][" + email + "]";
    }
    void SaveProfile(const QString &f, const QString &l, const QString &e) override
    {
        calls << "profile [" + f + "][" + l + "][" + e + "]";
    }
};

}  // namespace

// "Not Ann Smith" on the painted window: between the word and the name lies about one blank,
// whichever comes first, the word of the interface text file or the learner's name.
TEST(SignInWindows, WelcomeNamesTheLearnerRightAfterNot)
{
    PlayerState state;
    FakeHost host;
    Welcome w(state, host);
    w.show();
    QLabel *word = w.findChild<QLabel *>(QStringLiteral("Label2_2"));
    ASSERT_TRUE(word);
    const struct Case {
        const char *word;
        bool nameFirst;
    } cases[] = {{"Not", false}, {"Not", true}, {"Nicht", true}, {"Pas", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.nameFirst ? ", name first" : ", word first"));
        if (c.nameFirst)
            w.SetLearnerName(QStringLiteral("Ann Smith"));
        w.ApplyText(QStringLiteral("Label2"), 2, QString::fromLatin1(c.word));
        if (!c.nameFirst)
            w.SetLearnerName(QStringLiteral("Ann Smith"));
        const QRect row = word->geometry().united(w.New_lbl_3->geometry());
        const QImage with = w.grab(row).toImage();
        const QString name = w.New_lbl_3->text();
        word->setText(QString());
        w.New_lbl_3->setText(QString());
        const QImage bare = w.grab(row).toImage();
        word->setText(QString::fromLatin1(c.word));
        w.New_lbl_3->setText(name);
        // The columns that hold text, and the widest run of empty columns between two of them.
        int last = -1, widestGap = 0;
        for (int x = 0; x < with.width(); ++x) {
            bool text = false;
            for (int y = 0; y < with.height() && !text; ++y)
                text = with.pixel(x, y) != bare.pixel(x, y);
            if (!text)
                continue;
            if (last >= 0)
                widestGap = std::max(widestGap, x - last - 1);
            last = x;
        }
        const int blank = w.New_lbl_3->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        EXPECT_LE(widestGap, 2 * blank + 2) << "the name stands " << widestGap << " pixels after the word";
        EXPECT_GE(w.New_lbl_3->x(), word->x() + word->fontMetrics().horizontalAdvance(QString::fromLatin1(c.word)));
    }
}

TEST(SignInWindows, WelcomeSignsInTheOnlyLearnerAndExitAsks)
{
    PlayerState state;
    FakeHost host;
    host.learners = {{"Ann Lee"}, {"Ann Lee"}};
    Welcome w(state, host);
    w.SetLearnerName("Ann Lee");
    EXPECT_EQ(w.Welcome_lbl_1->text(), "Ann Lee");
    EXPECT_EQ(w.New_lbl_3->text(), "Ann Lee");
    w.show();
    // A real click, so the path from button to host is covered, not just the handler.
    QTest::mouseClick(w.SignIn_Btn_2, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(host.calls.contains("signin Ann Lee"));
    EXPECT_FALSE(w.isVisible());

    // Signing in has hidden the window, so it is shown again for the exit part. Answering no must
    // leave both the window and quitRequested untouched; answering yes changes both.
    w.show();
    host.answerYes = false;
    w.ExitClicked();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(state.quitRequested);
    host.answerYes = true;
    w.ExitClicked();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(state.quitRequested);
    EXPECT_TRUE(host.calls.contains("ask <ExitHdr> <ExitWrn>"));
}

TEST(SignInWindows, UserLoginEnablesSignInOnceANameIsChosen)
{
    PlayerState state;
    FakeHost host;
    // Listed out of order, to show that the window sorts the names itself.
    host.learners = {{"Zoe Park", "Ann Lee"}, {"Zoe Park", "Ann Lee"}};
    UserLogin w(state, host);
    w.show();
    EXPECT_EQ(w.UserName_Cmb_3->count(), 2);
    EXPECT_EQ(w.UserName_Cmb_3->itemText(0), "Ann Lee");  // sorted
    EXPECT_FALSE(w.SignIN_Btn_5->isEnabled());
    // A tick without a choice must not enable the button, even though the list has entries.
    w.TimerTick();
    EXPECT_FALSE(w.SignIN_Btn_5->isEnabled());
    EXPECT_EQ(w.SignIN_Btn_5->PictureName(), "UL_signIn_disabled.jpg");

    // After sorting, row 1 is Zoe Park, who is at position 0 in the host's listing. The sign-in
    // below therefore has to go by name; going by row would give Ann Lee.
    w.UserName_Cmb_3->setCurrentIndex(1);
    // Within a tick of the 100 ms timer.
    QTRY_VERIFY_WITH_TIMEOUT(w.SignIN_Btn_5->isEnabled(), 2000);
    EXPECT_EQ(w.SignIN_Btn_5->PictureName(), "UL_signIn_off.jpg");
    QTest::mouseClick(w.SignIN_Btn_5, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(host.calls.contains("signin Zoe Park"));
    EXPECT_FALSE(w.isVisible());
}

TEST(SignInWindows, UserLoginWithNoLearnersOffersOnlyRegistration)
{
    PlayerState state;
    FakeHost host;
    UserLogin w(state, host);
    w.show();
    w.TimerTick();
    EXPECT_EQ(w.UserName_Cmb_3->count(), 0);
    EXPECT_FALSE(w.SignIN_Btn_5->isEnabled());
    // Calls the handler directly, past the disabled button: the handler too has to refuse when no
    // name is chosen.
    w.SignInClicked();
    EXPECT_FALSE(host.calls.join(",").contains("signin"));
}

TEST(SignInWindows, RegistrationTrimsAndChecks)
{
    FakeHost host;
    QWidget signInWindow;
    NewUserLogin w(host);
    w.SetSignInWindow(&signInWindow);
    w.show();
    signInWindow.show();

    w.LoginBox->setText("Ann  ");
    w.TimerTick();
    EXPECT_FALSE(w.SignIn_Btn->isEnabled());  // e-mail still empty
    w.EMailBox->setText("ann@lee.com");
    w.TimerTick();
    EXPECT_TRUE(w.SignIn_Btn->isEnabled());  // an empty last name is allowed

    w.EMailBox->setText("annlee.com");
    w.SignInClicked();
    EXPECT_EQ(host.warnedText, "<EmailAddErr>");
    EXPECT_EQ(host.warnedTitle, "<EmailAddHdr>");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.LoginBox->text(), "Ann");  // trimmed and written back

    w.LoginBox->setText(" Ann");
    w.EMailBox->setText("ann@lee.com");
    w.SignInClicked();
    EXPECT_EQ(host.warnedText, "<LoginPreceedingSpcErr>");

    w.LoginBox->setText("Ann ");
    w.LastNameBox->setText("Lee ");
    w.SignInClicked();
    EXPECT_TRUE(host.calls.contains("register [Ann][Lee][ann@lee.com]"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(signInWindow.isVisible());

    // Opening registration again: login and e-mail empty, the last name kept.
    w.InitNewUserForm();
    EXPECT_EQ(w.LoginBox->text(), "");
    EXPECT_EQ(w.EMailBox->text(), "");
    EXPECT_EQ(w.LastNameBox->text(), "Lee");
    EXPECT_FALSE(w.SignIn_Btn->isEnabled());
}

// Each field of the profile window is named beside it, readable on the painted window (on the
// demo skin when it is built), and the name fits its place.
TEST(SignInWindows, ProfileFieldsHaveVisibleNames)
{
    if (QFileInfo::exists(test::binaryDir() + QStringLiteral("/demo/GUIimages")))
        widgets::Skin::SetProgramFolder(test::binaryDir() + QStringLiteral("/demo"));
    FakeHost host;
    ProfileBox w(host);
    w.show();
    for (const char *name : {"FirstNameLabel", "LastNameLabel", "EmailLabel"}) {
        SCOPED_TRACE(name);
        QLabel *l = w.findChild<QLabel *>(QLatin1String(name));
        ASSERT_TRUE(l);
        const QString text = l->text();
        ASSERT_FALSE(text.isEmpty());
        EXPECT_LE(l->fontMetrics().horizontalAdvance(text), l->width());
        ASSERT_TRUE(l->buddy());
        EXPECT_EQ(l->buddy()->accessibleName(), text);
        const test::Measured m =
            test::MeasureText(&w, l->geometry(), [&](bool on) { l->setText(on ? text : QString()); });
        ASSERT_GT(m.textPixels, 20);
        EXPECT_GE(m.worst, 4.5) << test::Describe(m);
    }
    widgets::Skin::SetProgramFolder(QString());
}

TEST(SignInWindows, ProfileChecksInItsOwnOrder)
{
    FakeHost host;
    ProfileBox w(host);
    // A field of nothing but spaces gets the leading space warning, while an empty one gets the
    // plain message below. Trimming before the check would merge the two cases.
    w.FirstNameField->setText("   ");
    w.LastNameField->setText("Lee");
    w.EmailField->setText("a@b.c");
    w.show();
    w.OkayClicked();
    EXPECT_EQ(host.warnedText, "<LoginPreceedingSpcErr>");
    w.FirstNameField->setText("");
    w.OkayClicked();
    // The text is the bare word "error". Without angle brackets, it did not come from the host's
    // Message lookup.
    EXPECT_TRUE(host.calls.contains("inform error"));
    // A plain box under the program's title: the message has no title of its own.
    EXPECT_EQ(host.shown.back(), std::make_pair(QString("LUMO"), MessageIcon::None));
    EXPECT_TRUE(w.isVisible());
    w.FirstNameField->setText("Anne ");
    w.OkayClicked();
    EXPECT_TRUE(host.calls.contains("profile [Anne][Lee][a@b.c]"));
    EXPECT_FALSE(w.isVisible());
}

TEST(SignInWindows, HoverLooksAndTheBackgroundRule)
{
    PlayerState state;
    FakeHost host;
    Welcome w(state, host);
    w.show();
    emit w.SignIn_Btn_2->mouseMoved();
    EXPECT_EQ(w.SignIn_Btn_2->GetLabelLook(), widgets::LabelLook::Hover);
    EXPECT_EQ(w.SignIn_Btn_2->PictureName(), "WS_signIn_on.jpg");
    emit w.backgroundMouseMoved();
    EXPECT_EQ(w.SignIn_Btn_2->GetLabelLook(), widgets::LabelLook::Rest);
    EXPECT_EQ(w.SignIn_Btn_2->PictureName(), "WS_signIn_off.jpg");
}

namespace {

// The object names of the controls Tab visits from the window's first control, once round.
QStringList TabRound(widgets::SkinnedDialog &w)
{
    QStringList visited;
    QWidget *first = QApplication::focusWidget();
    for (int i = 0; i < 20; ++i) {
        QWidget *at = QApplication::focusWidget();
        if (!at || (i > 0 && at == first))
            break;
        visited << at->objectName();
        QTest::keyClick(at, Qt::Key_Tab);
    }
    return visited;
}

QString AccessibleName(QWidget *w)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    // A widget without an accessible interface gives "(none)", which shows up plainly in a failed
    // comparison.
    return i ? i->text(QAccessible::Name) : QStringLiteral("(none)");
}

// The text of the label a screen reader announces for a control (its labelled-by relation).
QString LabelOf(QWidget *w)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    if (!i)
        return {};
    // Returns on the first label found; a control with no label, like one with no interface, gives
    // an empty string.
    for (const auto &relation : i->relations(QAccessible::Label))
        return relation.first->text(QAccessible::Name);
    return {};
}

}  // namespace

// Each sign-in window and the course list by keyboard: the window opens with the focus on its
// field or list, Tab goes round its controls in the order they stand (top to bottom, left to
// right), Enter anywhere presses its default button once (not a second time through the
// field), and a screen reader hears the window's title, the fields' and buttons' names.
TEST(SignInWindows, KeyboardOrderDefaultButtonAndNames)
{
    PlayerState state;
    FakeHost host;
    host.learners = {{"Ann Lee"}, {"Ann Lee"}};
    CourseSelection courses;
    courses.SetCourses({"Tea", "Coffee"});
    UserLogin login(state, host);
    NewUserLogin registration(host);
    ProfileBox profile(host);
    Welcome welcome(state, host);

    struct Case {
        widgets::SkinnedDialog *window;
        const char *title;
        QStringList tabRound;
        widgets::PictureButton *defaultButton;
        std::function<void()> ready;  // what makes the default button usable
    } cases[] = {
        {&courses,
         "Courses",
         {"CourseList", "BeginCourse", "Cancel", "Exit_Btn"},
         courses.BeginCourse,
         [&] { courses.CourseList->setCurrentIndex(0); }},
        {&login,
         "sign in",
         {"UserName_Cmb_3", "SignIN_Btn_5", "exit_Btn", "Here_Btn_5"},
         login.SignIN_Btn_5,
         [&] { login.UserName_Cmb_3->setCurrentIndex(0); }},
        {&registration,
         "first-time registration",
         {"LoginBox", "LastNameBox", "EMailBox", "SignIn_Btn", "Cancel_Btn"},
         registration.SignIn_Btn,
         [&] {
             registration.LoginBox->setText("Ann");
             registration.LastNameBox->setText("Lee");
             registration.EMailBox->setText("ann@example.org");
         }},
        {&profile,
         "edit user's profile",
         {"FirstNameField", "LastNameField", "EmailField", "OkayBut", "CancelBut"},
         profile.OkayBut,
         [] {}},
        {&welcome, "welcome", {"SignIn_Btn_2", "New_Btn_3", "Exit_btn"}, welcome.SignIn_Btn_2, [] {}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        c.window->show();
        c.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
        c.ready();
        QTest::qWait(250);  // the windows' timers enable their buttons
        ASSERT_TRUE(c.defaultButton->isEnabled());
        EXPECT_EQ(c.window->DefaultButton(), c.defaultButton);
        EXPECT_EQ(TabRound(*c.window), c.tabRound);
        EXPECT_EQ(AccessibleName(c.window), QString::fromUtf8(c.title));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(c.window)->role(), QAccessible::Dialog);
        // Every control has a name; a list's name is its choice, and the label above names it
        // as its label.
        for (QWidget *w : c.window->findChildren<QWidget *>()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible())
                continue;  // a list's drop-down is not shown
            if (qobject_cast<QComboBox *>(w))
                EXPECT_FALSE(LabelOf(w).isEmpty()) << w->objectName().toStdString() << " has no label";
            else
                EXPECT_FALSE(AccessibleName(w).isEmpty()) << w->objectName().toStdString() << " has no name";
        }
        // Enter in the first control presses the default button, once.
        int presses = 0;
        auto counted = QObject::connect(c.defaultButton, &widgets::PictureButton::pressed, [&] { ++presses; });
        QWidget *first = c.window->findChild<QWidget *>(c.tabRound.first());
        first->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(first, Qt::Key_Return);
        EXPECT_EQ(presses, 1);
        QObject::disconnect(counted);
        c.window->hide();
    }
    EXPECT_TRUE(host.calls.contains("signin Ann Lee"));
    EXPECT_TRUE(host.calls.contains("register [Ann][Lee][ann@example.org]"));
    EXPECT_EQ(AccessibleName(registration.LoginBox), "login");
    EXPECT_EQ(AccessibleName(profile.EmailField), "e-mail");
    EXPECT_EQ(LabelOf(courses.CourseList), "Choose the course you want to study.");
    EXPECT_EQ(LabelOf(login.UserName_Cmb_3), "Choose your name from the list.");
}

TEST(SignInWindows, AnAmpersandInAFieldsLabelShowsAsItStands)
{
    // The interface text file's "&" is text: the label naming a field shows it as a label
    // without a field does (no underlined mnemonic), and a screen reader names the field by it.
    PlayerState state;
    FakeHost host;
    CourseSelection courses;
    UserLogin login(state, host);
    NewUserLogin registration(host);
    const QString text = QStringLiteral("Pick tea & coffee courses");
    courses.ApplyText("Label1", text);
    login.ApplyText("Label2", 8, text);
    registration.ApplyText("Label2", 4, text);
    const std::pair<QLabel *, QWidget *> labels[] = {
        {courses.findChild<QLabel *>("Label1"), courses.CourseList},
        {login.findChild<QLabel *>("Label2_8"), login.UserName_Cmb_3},
        {registration.findChild<QLabel *>("Label2_4"), registration.LoginBox},
    };
    for (const auto &[label, field] : labels) {
        ASSERT_TRUE(label);
        SCOPED_TRACE(label->objectName().toStdString());
        ASSERT_EQ(label->buddy(), field);
        label->window()->show();
        const QImage shown = label->grab().toImage();
        EXPECT_EQ(field == registration.LoginBox ? AccessibleName(field) : LabelOf(field), text);
        // The same label without a field to name, given the text as it stands.
        label->setBuddy(nullptr);
        label->clear();
        label->setText(text);
        EXPECT_TRUE(shown == label->grab().toImage());
        label->window()->hide();
    }
}
