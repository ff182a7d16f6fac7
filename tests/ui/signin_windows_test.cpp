#include "player/core/PlayerState.h"
#include "player/learners/windows/NewUserLogin.h"
#include "player/learners/windows/ProfileBox.h"
#include "player/learners/windows/UserLogin.h"
#include "player/learners/windows/Welcome.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::learners;

namespace {

// Records what the windows ask of the player; answers questions as told.
struct FakeHost : SignInHost, MessageBoxes {
    LearnerListing learners;
    bool answerYes = false;
    QStringList calls;
    QString warnedTitle, warnedText;
    std::vector<std::pair<QString, Icon>> shown;  // title and icon of each message

    void PlayClick() override { calls << "click"; }
    QString Message(const QString &key) const override { return "<" + key + ">"; }
    MessageBoxes &Messages() override { return *this; }
    bool AskYesNo(const QString &text, const QString &title) override
    {
        calls << "ask " + title + " " + text;
        return answerYes;
    }
    bool AskOkCancel(const QString &, const QString &) override { return true; }
    void Show(const QString &text, const QString &title, Icon icon) override
    {
        shown.push_back({title, icon});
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
        const int i = learners.displayNames.indexOf(name);
        return i < 0 ? QString() : learners.keyNames[i];
    }
    void SignIn(const QString &key) override { calls << "signin " + key; }
    void Register(const QString &login, const QString &last, const QString &email) override
    {
        calls << "register [" + login + "][" + last + "][" + email + "]";
    }
    void SaveProfile(const QString &f, const QString &l, const QString &e) override
    {
        calls << "profile [" + f + "][" + l + "][" + e + "]";
    }
};

} // namespace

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
    QTest::mouseClick(w.SignIn_Btn_2, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(host.calls.contains("signin Ann Lee"));
    EXPECT_FALSE(w.isVisible());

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
    host.learners = {{"Zoe Park", "Ann Lee"}, {"Zoe Park", "Ann Lee"}};
    UserLogin w(state, host);
    w.show();
    EXPECT_EQ(w.UserName_Cmb_3->count(), 2);
    EXPECT_EQ(w.UserName_Cmb_3->itemText(0), "Ann Lee");  // sorted
    EXPECT_FALSE(w.SignIN_Btn_5->isEnabled());
    w.TimerTick();
    EXPECT_FALSE(w.SignIN_Btn_5->isEnabled());
    EXPECT_EQ(w.SignIN_Btn_5->PictureName(), "UL_signIn_disabled.jpg");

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
    EXPECT_TRUE(w.SignIn_Btn->isEnabled());   // an empty last name is allowed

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

TEST(SignInWindows, ProfileChecksInItsOwnOrder)
{
    FakeHost host;
    ProfileBox w(host);
    w.FirstNameField->setText("   ");
    w.LastNameField->setText("Lee");
    w.EmailField->setText("a@b.c");
    w.show();
    w.OkayClicked();
    EXPECT_EQ(host.warnedText, "<LoginPreceedingSpcErr>");
    w.FirstNameField->setText("");
    w.OkayClicked();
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
    EXPECT_EQ(w.SignIn_Btn_2->GetLabelLook(), ui::LabelLook::Hover);
    EXPECT_EQ(w.SignIn_Btn_2->PictureName(), "WS_signIn_on.jpg");
    emit w.backgroundMouseMoved();
    EXPECT_EQ(w.SignIn_Btn_2->GetLabelLook(), ui::LabelLook::Rest);
    EXPECT_EQ(w.SignIn_Btn_2->PictureName(), "WS_signIn_off.jpg");
}
