#include "platform/skin/PictureNames.h"
#include "platform/widgets/Skin.h"
#include "player/assessment/TestEngine.h"
#include "player/assessment/windows/QuestionForm.h"
#include "player/core/PlayerState.h"
#include "support/Contrast.h"
#include "support/TestSupport.h"

#include "platform/widgets/Twips.h"
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>

using namespace lumo;
using namespace lumo::assessment;
using namespace lumo::core;

namespace {

class FakeHost : public TestHost {
public:
    QString Text(const QString &key) override { return texts.count(key) ? texts[key] : QString(); }
    int CurrentModuleNumber() override { return 1; }
    QString ModuleTitle(int) override { return QStringLiteral("Brewing"); }
    void ShowPage(int page) override
    {
        pages.push_back(page);
        if (onShowPage)
            onShowPage(page);
    }
    void EditCurrentModuleRecord(const std::function<void(ModuleTestRecord &)> &edit) override { edit(record); }

    std::map<QString, QString> texts{
        {"Of", "of"},
        {"Question", "Question"},
        {"Test_Results1", "You scored #. Module: # (#)."},
        {"Test_Results2", "Not yet: #. Study the course first."},
        {"Test_Results3", "Well done: #. You may skip ahead."},
    };
    std::vector<int> pages;
    ModuleTestRecord record;
    std::function<void(int)> onShowPage;  // the page's own test, as page display starts it
};

QuestionRecord Question(const QString &text, QStringList answers, int correct = 0, const QString &feedback = {},
                        const QString &remark = {})
{
    QuestionRecord q;
    q.text = text;
    q.answers = answers;
    q.correctCount = static_cast<std::int16_t>(correct);
    q.feedback = feedback;
    q.remark = remark;
    return q;
}

// A course of one module whose every test asks the same three kinds of question.
struct Fixture {
    PlayerState state;
    FakeHost host;
    QuestionForm form;
    TestEngine engine{state, form, host, [] { return 0.0; }};

    explicit Fixture(int askCount = 3)
    {
        state.pageCount = 30;
        state.currentPage = 12;
        state.questions->moduleCount = 1;
        state.questions->testSlots.resize(4);
        for (QuestionSlot &s : state.questions->testSlots) {
            s.fileFound = true;
            s.askCount = static_cast<std::int16_t>(askCount);
            s.questions = {
                Question("Which water temperature suits green tea?", {"80 degrees", "100 degrees", "40 degrees"}, 0,
                         "Green tea scalds in boiling water.", "Let the kettle rest a minute."),
                Question("Which of these are coffee beans?", {"Arabica", "Robusta", "Assam", "Darjeeling"}, 2,
                         "Assam and Darjeeling are teas.", "Blends mix both beans."),
                Question("What do you brew at home?", {}, 0, "Thanks.", "None"),
            };
        }
        form.SetEngine(&engine);
    }
};

bool Visible(const QWidget *w) { return !w->isHidden(); }

}  // namespace

TEST(QuestionForm, WrappedLinesAndCarriageReturnsSizeTheControls)
{
    QuestionForm form;
    const QFont font = form.Option[1]->font();
    EXPECT_EQ(QuestionForm::CountWrappedLines("Short answer", font), 1);

    // A long text wraps into lines that each fit the 6600 twips less the margin, and lose nothing.
    QString words;
    for (int i = 0; i < 60; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    words = words.trimmed();
    const QStringList lines = QuestionForm::WrapLines(words, font);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(QuestionForm::CountWrappedLines(words, font), lines.size());
    const QFontMetrics fm(font);
    for (const QString &line : lines)
        EXPECT_LE(fm.horizontalAdvance(line.trimmed()) * 15 + 100, 6600) << line.toStdString();
    EXPECT_EQ(lines.join(QString()), words);
    // Greedy: no line could have taken the first word of the next one.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QString longer = lines[i] + lines[i + 1].section(' ', 0, 0);
        EXPECT_GT(fm.horizontalAdvance(longer) * 15 + 100, 6600) << i;
    }

    // Two carriage returns make the answer two lines (as the control spaces them) taller than
    // the same text without them.
    form.FitText("One\rtwo\rthree", form.Option[3]);
    form.FitText("One", form.Option[4]);
    const int twoLines = form.Place(form.Option[3]).height - form.Place(form.Option[4]).height;
    EXPECT_GE(twoLines, 2 * fm.lineSpacing() * 15);
    form.FitText("Boil the water\rand wait\r", form.Option[1]);
    form.FitText("Boil the waterand wait", form.Option[2]);
    EXPECT_EQ(form.Place(form.Option[1]).height - form.Place(form.Option[2]).height, twoLines);
    EXPECT_EQ(form.Place(form.Option[1]).width, 6700);
    EXPECT_EQ(form.Option[1]->text().count('\n'), 2);

    // A label grows with its text; carriage returns break its lines too.
    form.FitText("One line", form.Label1);
    const int one = form.Place(form.Label1).height;
    form.FitText("One line\rTwo lines\rThree lines", form.Label1);
    EXPECT_GT(form.Place(form.Label1).height, 2 * one);
}

namespace {

// Pixels of the control's picture darker than mid-grey: the ink of its caption and indicator.
int Ink(QWidget *control)
{
    const QImage shot = control->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ink += qGray(shot.pixel(x, y)) < 128;
    return ink;
}

}  // namespace

TEST(QuestionForm, FittedAnswersShowEveryLineWhole)
{
    // Answers of three to five lines, and of long words: painted at the size FitText gives,
    // the answer shows as much ink as the same control painted with room to spare on every side.
    QString longWords;
    for (int i = 0; i < 24; ++i)
        longWords += QStringLiteral("Wmmwwmmw%1 ").arg(i);
    QString threeLines, fiveWrapped;
    for (int i = 0; i < 11; ++i)
        threeLines += QStringLiteral("steep leaves %1 ").arg(i);
    for (int i = 0; i < 21; ++i)
        fiveWrapped += QStringLiteral("pour water %1 ").arg(i);
    const struct {
        const char *name;
        QString text;
        int minLines;
    } answers[] = {
        {"three wrapped lines", threeLines.trimmed(), 3},
        {"four lines by returns", QStringLiteral("Warm the pot\rMeasure the leaves\rPour the water\rWait"), 4},
        {"five wrapped lines", fiveWrapped.trimmed(), 5},
        {"long words", longWords.trimmed(), 3},
    };
    QuestionForm form;
    form.show();
    for (QAbstractButton *control :
         {static_cast<QAbstractButton *>(form.Option[1]), static_cast<QAbstractButton *>(form.Check[1])}) {
        for (const auto &a : answers) {
            SCOPED_TRACE(std::string(a.name) + " in " + control->objectName().toStdString());
            form.FitText(a.text, control);
            control->show();
            ASSERT_GE(control->text().count('\n') + 1, a.minLines);
            const QSize fitted = control->size();
            const int shown = Ink(control);
            control->resize(fitted.width() + 400, fitted.height() + 200);
            const int whole = Ink(control);
            EXPECT_EQ(shown, whole) << "fitted " << fitted.width() << "x" << fitted.height();
        }
    }
}

TEST(QuestionForm, TenAnswersShowEightControls)
{
    QuestionForm form;
    form.SetUpTest(TestKind::PreTest, 0);
    form.SetDefaults();
    form.ShowQuestionText("Pick one");
    const int afterText = form.layoutTop;
    QStringList answers;
    for (int i = 1; i <= 10; ++i)
        answers << QStringLiteral("Answer %1").arg(i);
    form.ShowAnswerChoices(answers, false);
    for (int i = 1; i <= 8; ++i) {
        EXPECT_TRUE(Visible(form.Option[i])) << i;
        EXPECT_EQ(form.Option[i]->text(), answers[i - 1]);
        EXPECT_FALSE(Visible(form.Check[i])) << i;
    }
    EXPECT_TRUE(Visible(form.Option[9]));
    // Stacked under the question text: 100 twips before the first, 50 between the others.
    const auto label1 = form.Place(form.Label1);
    EXPECT_EQ(form.Place(form.Option[1]).top, label1.top + label1.height + 100);
    EXPECT_EQ(form.Place(form.Option[2]).top, form.Place(form.Option[1]).top + form.Place(form.Option[1]).height + 50);
    const auto eighth = form.Place(form.Option[8]);
    EXPECT_EQ(form.layoutTop, afterText + 8 * form.Place(form.Option[1]).height + 100 + 7 * 50);
    EXPECT_EQ(form.Place(form.Label5).top, std::max(eighth.top + eighth.height + 400, 240 + 2520 + 400));

    // A question without answers shows the free-text box right under the text.
    form.SetDefaults();
    form.ShowQuestionText("Tell us");
    form.ShowAnswerChoices({}, false);
    EXPECT_TRUE(Visible(form.Text1));
    EXPECT_EQ(form.Place(form.Text1).top, form.Place(form.Label1).top + form.Place(form.Label1).height);
    EXPECT_FALSE(Visible(form.Option[1]));
}

TEST(QuestionForm, ScrollBarFollowsTheContentHeight)
{
    QuestionForm form;
    struct Case {
        int layoutTop, maximum, large, small;
    };
    for (const Case c : {Case{400, 0, -1, -1}, Case{5024, 0, -1, -1}, Case{5025, 100, 10, 1}, Case{5030, 105, 10, 1},
                         Case{10000, 5075, 507, 50}, Case{40000, 27375, 2737, 273}}) {
        form.layoutTop = c.layoutTop;
        form.Resize_Form();
        EXPECT_EQ(form.VScroll1->maximum(), c.maximum) << c.layoutTop;
        EXPECT_EQ(form.VScroll1->value(), 0);
        if (c.large > 0) {
            EXPECT_EQ(form.VScroll1->pageStep(), c.large) << c.layoutTop;
            EXPECT_EQ(form.VScroll1->singleStep(), c.small) << c.layoutTop;
        }
    }
    // Content taller than 32700 twips is cut there.
    EXPECT_EQ(form.Place(form.Picture2).height, 32700);
    // Moving the bar scrolls the content up.
    form.VScroll1->setValue(1500);
    EXPECT_EQ(form.Picture2->y(), -100);
    // The question area and the bar take their places in the window.
    EXPECT_EQ(form.Place(form.Picture1).left, 135);
    EXPECT_EQ(form.Place(form.Picture1).width, 10515 - 255 - 295);
    EXPECT_EQ(form.Place(form.VScroll1).left, 135 + 9965 + 60);
}

TEST(QuestionForm, NextButtonPicturesAndHoverLooks)
{
    Fixture f;
    f.form.show();
    f.engine.StartTest(TestKind::Final);
    f.engine.PresentNextQuestion();
    QuestionForm &form = f.form;
    EXPECT_EQ(form.Next_Btn->PictureName(), skin::kFT_NextOff);
    EXPECT_EQ(form.Command1->PictureName(), skin::kFT_BackDis);
    EXPECT_FALSE(form.Command1->isEnabled());
    EXPECT_EQ(form.Place(form.Next_Btn).left, 7395);
    EXPECT_TRUE(Visible(form.Picture4));
    EXPECT_TRUE(Visible(form.Command2));
    EXPECT_FALSE(Visible(form.Submit_Btn));

    form.HoverButton(form.Next_Btn);
    EXPECT_EQ(form.Next_Btn->PictureName(), skin::kMR_NextOn);
    EXPECT_EQ(form.Next_Btn->Label()->palette().color(QPalette::Window), widgets::Bgr(0x00A6620D));
    form.BackgroundMoved();
    // After a hover the final assessment's Next shows the module test's picture.
    EXPECT_EQ(form.Next_Btn->PictureName(), skin::kMR_NextOff);
    EXPECT_EQ(form.Next_Btn->Label()->palette().color(QPalette::WindowText), widgets::Bgr(0x00A6620D));
    // A disabled Back keeps its disabled picture and colours.
    EXPECT_EQ(form.Command1->PictureName(), skin::kFT_BackDis);
    EXPECT_EQ(form.Command1->Label()->palette().color(QPalette::WindowText), widgets::Bgr(0x00876955));

    // Through to the last question: Next off, Finish on; Back on from the second question.
    form.NextReleased();
    EXPECT_TRUE(form.Command1->isEnabled());
    form.NextReleased();
    EXPECT_FALSE(form.Next_Btn->isEnabled());
    EXPECT_EQ(form.Next_Btn->PictureName(), skin::kFT_NextDis);
    EXPECT_EQ(form.Command2->PictureName(), skin::kFT_FinishOff);
    form.FinishReleased();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(f.host.pages, std::vector<int>{30});
}

// Texts from the interface file keep the window's label colours: white with blue text at
// rest, pale text on a disabled button.
TEST(QuestionForm, ButtonTextsKeepTheLabelLook)
{
    Fixture f;
    // The built-in texts, before any from the interface file.
    EXPECT_EQ(f.form.Exit_Btn->Label()->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(f.form.Exit_Btn->Label()->palette().color(QPalette::WindowText), widgets::Bgr(0x00A6620D));
    f.form.show();
    f.engine.StartTest(TestKind::Module);
    f.engine.PresentNextQuestion();
    f.form.SetBackEnabled(false);
    for (const char *key : {"Submit_Btn", "Command3", "Next_Btn", "Exit_Btn", "Command1"})
        f.form.ApplyText(key, QStringLiteral("label of %1").arg(key));
    for (widgets::PictureButton *b : {f.form.Submit_Btn, f.form.Command3, f.form.Next_Btn, f.form.Exit_Btn}) {
        EXPECT_EQ(b->Label()->palette().color(QPalette::Window), QColor(Qt::white)) << b->objectName().toStdString();
        EXPECT_EQ(b->Label()->palette().color(QPalette::WindowText), widgets::Bgr(0x00A6620D))
            << b->objectName().toStdString();
    }
    EXPECT_EQ(f.form.Command1->Label()->palette().color(QPalette::WindowText), widgets::Bgr(0x00876955));
    EXPECT_EQ(f.form.Submit_Btn->LabelText(), "label of Submit_Btn");
}

TEST(QuestionForm, BackRestoresTheLoggedChoices)
{
    Fixture f;
    f.form.show();
    f.engine.StartTest(TestKind::PreTest);
    f.engine.PresentNextQuestion();
    QuestionForm &form = f.form;
    form.Option[2]->setChecked(true);
    form.NextReleased();
    ASSERT_TRUE(Visible(form.Check[4]));
    form.Check[1]->setChecked(true);
    form.Check[3]->setChecked(true);
    form.NextReleased();
    ASSERT_TRUE(Visible(form.Text1));
    form.Text1->setPlainText("Oolong");
    form.BackReleased();
    EXPECT_TRUE(Visible(form.Check[1]));
    EXPECT_TRUE(form.Check[1]->isChecked());
    EXPECT_FALSE(form.Check[2]->isChecked());
    EXPECT_TRUE(form.Check[3]->isChecked());
    EXPECT_FALSE(Visible(form.Option[1]));
    form.BackReleased();
    EXPECT_TRUE(form.Option[2]->isChecked());
    EXPECT_FALSE(form.Command1->isEnabled());
    EXPECT_EQ(form.Label4->text(), "Question 1 of 3");
    form.NextReleased();
    form.NextReleased();
    EXPECT_TRUE(Visible(form.Text1));
    EXPECT_EQ(form.Text1->toPlainText(), "Oolong");
}

TEST(QuestionForm, SubmitShowsFeedbackAndRemark)
{
    Fixture f;
    f.form.show();
    ASSERT_TRUE(f.engine.StartTest(TestKind::Module));
    f.engine.PresentNextQuestion();
    QuestionForm &form = f.form;
    EXPECT_TRUE(Visible(form.Submit_Btn));
    EXPECT_FALSE(Visible(form.Next_Btn));
    EXPECT_TRUE(Visible(form.Command3));
    EXPECT_FALSE(Visible(form.Command1));
    form.Option[1]->setChecked(true);
    form.SubmitReleased();

    EXPECT_TRUE(Visible(form.Label3));
    EXPECT_EQ(form.Label3->text(), "Green tea scalds in boiling water.");
    EXPECT_TRUE(Visible(form.Label2));
    EXPECT_EQ(form.Label2->text(), "Let the kettle rest a minute.");
    EXPECT_TRUE(Visible(form.Label6));
    // Feedback below the answers (and never beside the illustration), remark below it.
    EXPECT_EQ(form.Place(form.Label3).top, form.Place(form.Label5).top);
    EXPECT_GE(form.Place(form.Label3).top, 240 + 2520 + 400);
    EXPECT_EQ(form.Place(form.Label2).top, form.Place(form.Label3).top + form.Place(form.Label3).height + 300);
    EXPECT_FALSE(form.Option[1]->isEnabled());
    EXPECT_TRUE(Visible(form.Next_Btn));
    EXPECT_FALSE(Visible(form.Submit_Btn));
    EXPECT_EQ(form.layoutTop, 400);

    // The next question clears the feedback and unlocks the answers.
    form.NextReleased();
    EXPECT_FALSE(Visible(form.Label3));
    EXPECT_FALSE(Visible(form.Label2));
    EXPECT_TRUE(form.Check[1]->isEnabled());
    EXPECT_TRUE(Visible(form.Submit_Btn));

    // A short remark does not show its position mark.
    form.SubmitReleased();
    form.NextReleased();
    form.SubmitReleased();
    EXPECT_EQ(form.Label2->text(), "None");
    EXPECT_FALSE(Visible(form.Label6));
    // The free-text question's feedback and remark lie below its box, inside the content.
    const auto text1 = form.Place(form.Text1);
    EXPECT_GE(form.Place(form.Label3).top, text1.top + text1.height);
    const auto remark = form.Place(form.Label2);
    EXPECT_LE(remark.top + remark.height, form.Place(form.Picture2).height);

    // The end: the score message and the close button.
    form.NextReleased();
    EXPECT_EQ(form.Label1->text(), "You scored 1 of 3. Module: Brewing (Brewing).");
    EXPECT_TRUE(Visible(form.Exit_Btn));
    EXPECT_FALSE(Visible(form.Next_Btn));
    EXPECT_FALSE(Visible(form.Option[9]));
    EXPECT_EQ(f.host.record.currentTest, "100");
}

TEST(QuestionForm, ExitButtonLeavesEarlyAndRunTestReturns)
{
    Fixture f;
    bool sawWindow = false;
    QTimer::singleShot(0, &f.form, [&] {
        sawWindow = f.form.isVisible() && Visible(f.form.Option[1]);
        f.form.Command4->released();
    });
    // A watchdog, so a window that fails to close fails the test instead of hanging it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &f.form, [&] { f.form.hide(); });
    watchdog.start(20000);
    f.form.RunTest(TestKind::PreTest);
    EXPECT_TRUE(sawWindow);
    EXPECT_FALSE(f.form.isVisible());
    EXPECT_TRUE(f.engine.Run().ended);
    EXPECT_EQ(f.host.pages, std::vector<int>{13});
    // Nothing was graded or stored.
    EXPECT_EQ(f.host.record.taken, "0");
}

// Leaving the final assessment shows the next page, here the survey's: the survey starts while
// the window's loop is still ending, and must show once that loop has returned.
TEST(QuestionForm, LeavingOntoAnotherTestPageShowsThatTest)
{
    Fixture f;
    bool surveyStarted = false;
    f.host.onShowPage = [&](int) {
        if (!surveyStarted) {
            surveyStarted = true;
            f.engine.RunTest(TestKind::Survey);
        }
    };
    // Leave the final assessment once it is up, then the survey once it is up.
    std::vector<TestKind> seen;
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (++polls > 500) {  // 5 s: the second window never came; end the loop
            f.form.hide();
            return;
        }
        if (!f.form.isVisible() || (!seen.empty() && seen.back() == f.form.kind()))
            return;
        seen.push_back(f.form.kind());
        f.form.ExitReleased();
    });
    poll.start(10);
    f.form.RunTest(TestKind::Final);
    poll.stop();
    EXPECT_EQ(seen, (std::vector<TestKind>{TestKind::Final, TestKind::Survey}));
    EXPECT_EQ(f.engine.Run().kind, TestKind::Survey);
    EXPECT_FALSE(f.form.isVisible());
}

TEST(QuestionForm, PreTestEndsWithItsResultMessage)
{
    Fixture f(2);
    f.form.show();
    f.engine.StartTest(TestKind::PreTest);
    f.engine.PresentNextQuestion();
    QuestionForm &form = f.form;
    EXPECT_EQ(form.BackgroundPicture(), skin::kPT_Background);
    EXPECT_TRUE(Visible(form.Finish_Btn));
    // Finish sits in the button row, clear of the question area and of Back and Next.
    const auto finish = form.Place(form.Finish_Btn), area = form.Place(form.Picture1);
    EXPECT_GE(finish.top, area.top + area.height);
    EXPECT_GE(finish.left, form.Place(form.Command1).left + form.Place(form.Command1).width);
    EXPECT_LE(finish.left + finish.width, form.Place(form.Next_Btn).left);
    EXPECT_FALSE(form.Finish_Btn->isEnabled());
    form.NextReleased();
    EXPECT_TRUE(form.Finish_Btn->isEnabled());
    form.FinishClicked();
    EXPECT_EQ(form.Label1->text(), "Not yet: 0 of 2. Study the course first.");
    EXPECT_TRUE(Visible(form.Exit_Btn));
    EXPECT_FALSE(Visible(form.Finish_Btn));
    EXPECT_FALSE(Visible(form.Command1));
    EXPECT_EQ(form.Label4->text(), "");
    EXPECT_EQ(f.host.pages, std::vector<int>{30});
}

// Pictures of the window for review: set LUMO_SCREENSHOT_DIR (and LUMO_SKIN_FOLDER, a program
// folder with GUIimages, for the skin) and run under Xvfb.
TEST(QuestionForm, ScreensForReview)
{
    const QString out = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "LUMO_SCREENSHOT_DIR not set";
    QDir().mkpath(out);
    if (qEnvironmentVariableIsSet("LUMO_SKIN_FOLDER"))
        widgets::Skin::SetProgramFolder(qEnvironmentVariable("LUMO_SKIN_FOLDER"));
    const struct {
        TestKind kind;
        const char *name;
    } kinds[] = {{TestKind::PreTest, "pretest"},
                 {TestKind::Module, "module"},
                 {TestKind::Final, "final"},
                 {TestKind::Survey, "survey"}};
    const char *questions[] = {"single", "multiple", "freetext"};
    for (const auto &k : kinds) {
        Fixture f;
        f.form.ApplyText("Next_Btn", "Next");
        f.form.ApplyText("Command1", "Back");
        f.form.ApplyText("Command2", "Finish");
        f.form.ApplyText("Command3", "Repository");
        f.form.ApplyText("Submit_Btn", "Submit");
        f.form.ApplyText("Exit_Btn", "Close");
        f.form.show();
        ASSERT_TRUE(f.engine.StartTest(k.kind));
        f.engine.PresentNextQuestion();
        for (int q = 0; q < 3; ++q) {
            if (q == 0)
                f.form.Option[2]->setChecked(true);
            if (q == 1)
                f.form.Check[1]->setChecked(true);
            if (q == 2)
                f.form.Text1->setPlainText("A pot of Earl Grey, most mornings.");
            EXPECT_TRUE(f.form.grab().save(QStringLiteral("%1/question_%2_%3.png").arg(out, k.name, questions[q])));
            if (k.kind == TestKind::Module) {
                f.form.SubmitReleased();
                if (q == 0)
                    EXPECT_TRUE(f.form.grab().save(out + "/question_module_feedback.png"));
            }
            if (q < 2)
                f.form.NextReleased();
        }
        if (k.kind == TestKind::Module) {
            f.form.NextReleased();
            EXPECT_TRUE(f.form.grab().save(out + "/question_module_result.png"));
        }
        if (k.kind == TestKind::PreTest) {
            f.form.FinishClicked();
            EXPECT_TRUE(f.form.grab().save(out + "/question_pretest_result_low.png"));
        }
    }
    // Twelve right answers: the pre-test's other message.
    Fixture f(12);
    f.state.questions->testSlots[0].questions = {
        Question("Which water temperature suits green tea?", {"80 degrees", "100 degrees"})};
    f.form.show();
    ASSERT_TRUE(f.engine.StartTest(TestKind::PreTest));
    f.engine.PresentNextQuestion();
    for (int i = 0; i < 12; ++i) {
        for (int o = 1; o <= 2; ++o)
            if (f.form.Option[o]->text() == "80 degrees")
                f.form.Option[o]->setChecked(true);
        if (i < 11)
            f.form.NextReleased();
    }
    f.form.FinishClicked();
    EXPECT_EQ(f.form.Label1->text(), "Well done: 12 of 12. You may skip ahead.");
    EXPECT_TRUE(f.form.grab().save(out + "/question_pretest_result_high.png"));
}

// The question counter and a disabled button's caption read against what the window paints
// behind them (4.5 : 1): they were a pale blue on white.
TEST(QuestionForm, CounterAndDisabledCaptionRead)
{
    Fixture f;
    f.form.show();
    f.engine.StartTest(TestKind::PreTest);
    f.engine.PresentNextQuestion();
    QuestionForm &form = f.form;
    ASSERT_FALSE(form.Command1->isEnabled());
    QLabel *caption = form.Command1->Label();
    const QString captionText = caption->text();
    const QString counterText = form.Label4->text();
    for (auto [label, text] : {std::pair{form.Label4, counterText}, std::pair{caption, captionText}}) {
        ASSERT_FALSE(text.isEmpty());
        const QRect area(label->mapTo(&form, QPoint(0, 0)), label->size());
        const test::Measured m =
            test::MeasureText(&form, area, [&](bool on) { label->setText(on ? text : QString()); });
        ASSERT_GT(m.textPixels, 20) << label->objectName().toStdString();
        EXPECT_GE(m.worst, 4.5) << label->objectName().toStdString() << ": " << test::Describe(m);
    }
}

// After Submit the answers are locked, and the learner reads the choice beside the feedback:
// the option buttons and check boxes keep readable captions.
TEST(QuestionForm, LockedAnswersReadAfterSubmit)
{
    Fixture f;
    f.form.show();
    ASSERT_TRUE(f.engine.StartTest(TestKind::Module));
    f.engine.PresentNextQuestion();
    QuestionForm &form = f.form;
    for (int question = 0; question < 2; ++question) {
        SCOPED_TRACE(question == 0 ? "option buttons" : "check boxes");
        QAbstractButton *answers[9] = {};
        for (int i = 1; i <= 8; ++i)
            answers[i] = question == 0 ? static_cast<QAbstractButton *>(form.Option[i]) : form.Check[i];
        answers[1]->setChecked(true);
        form.SubmitReleased();
        int measured = 0;
        for (int i = 1; i <= 8; ++i) {
            QAbstractButton *b = answers[i];
            if (b->isHidden())
                continue;
            ASSERT_FALSE(b->isEnabled());
            const QString text = b->text();
            const QRect area(b->mapTo(&form, QPoint(0, 0)), b->size());
            const test::Measured m =
                test::MeasureText(&form, area, [&](bool on) { b->setText(on ? text : QString()); });
            ASSERT_GT(m.textPixels, 20) << b->objectName().toStdString();
            EXPECT_GE(m.worst, 4.5) << b->objectName().toStdString() << ": " << test::Describe(m);
            ++measured;
        }
        EXPECT_GE(measured, 3);
        form.NextReleased();
    }
}

// The answers by keyboard: arrows go only between the answers on show (never onto the hidden
// ones or the frame's mark, the ninth control) and an option button reached is chosen, as a
// click would; check boxes are only visited. Tab goes from the answers to the buttons of the
// bottom row.
TEST(QuestionForm, ArrowsMoveBetweenTheVisibleAnswersOnly)
{
    Fixture f;
    f.form.show();
    f.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form));
    f.engine.StartTest(TestKind::Module);
    f.engine.PresentNextQuestion();
    QuestionForm &form = f.form;
    ASSERT_TRUE(Visible(form.Option[3]));
    ASSERT_FALSE(Visible(form.Option[4]));
    ASSERT_TRUE(Visible(form.Option[9]));
    EXPECT_EQ(form.Option[9]->focusPolicy(), Qt::NoFocus);

    ASSERT_EQ(QApplication::focusWidget(), form.Option[1]);
    QTest::keyClick(form.Option[1], Qt::Key_Space);
    EXPECT_TRUE(form.Option[1]->isChecked());
    struct Step {
        Qt::Key key;
        int focused;  // the option with the focus and chosen after the key
    } steps[] = {
        {Qt::Key_Up, 1},    {Qt::Key_Left, 1},  // nothing above the first
        {Qt::Key_Down, 2},  {Qt::Key_Right, 3},
        {Qt::Key_Right, 3}, {Qt::Key_Down, 3},  // the last on show: neither the hidden fourth nor the ninth
        {Qt::Key_Left, 2},
    };
    for (const Step &s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_EQ(QApplication::focusWidget(), form.Option[s.focused]) << QKeySequence(s.key).toString().toStdString();
        for (int i = 1; i <= 9; ++i)
            EXPECT_EQ(form.Option[i]->isChecked(), i == s.focused) << "option " << i;
    }
    // Tab goes on to the bottom row (Submit), never visiting the ninth mark or a hidden control,
    // and chooses nothing.
    for (int i = 0; i < 10 && QApplication::focusWidget() != form.Submit_Btn; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(QApplication::focusWidget()->isVisible());
        EXPECT_NE(QApplication::focusWidget(), form.Option[9]);
    }
    EXPECT_EQ(QApplication::focusWidget(), form.Submit_Btn);
    EXPECT_TRUE(form.Option[2]->isChecked());

    // Check boxes: the arrows visit, Space ticks.
    form.SubmitReleased();
    form.NextReleased();
    ASSERT_TRUE(Visible(form.Check[4]));
    form.Check[1]->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), form.Check[4]);
    QTest::keyClick(form.Check[4], Qt::Key_Space);
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(form.Check[i]->isChecked(), i == 4) << "check box " << i;

    // The free-text box: Tab goes on to the buttons instead of typing a tab.
    form.SubmitReleased();
    form.NextReleased();
    ASSERT_TRUE(Visible(form.Text1));
    form.Text1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.Text1, Qt::Key_Tab);
    EXPECT_TRUE(qobject_cast<widgets::PictureButton *>(QApplication::focusWidget()))
        << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_TRUE(form.Text1->toPlainText().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&form)->text(QAccessible::Name), "module test");
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(form.Command4)->text(QAccessible::Name).isEmpty());
}

// The keyboard starts on the first answer, never on the exit at the top right, also after
// Submit; Enter on an answer presses the test's next step (Submit, then Next), and the exit is
// reached by Tab after the bottom row.
TEST(QuestionForm, KeyboardStartsOnTheFirstAnswerAndEnterTakesTheNextStep)
{
    Fixture f;
    QuestionForm &form = f.form;
    struct Seen {
        QWidget *atStart, *afterSubmit, *afterNext;
        QString counter;
        bool locked, exitByTab;
    } seen{};
    QTimer::singleShot(0, &form, [&] {
        QTest::qWaitForWindowActive(&form);
        seen.atStart = QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Submit
        seen.locked = !form.Option[1]->isEnabled() && !form.Label3->isHidden();
        seen.afterSubmit = QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Next
        seen.afterNext = QApplication::focusWidget();
        seen.counter = form.Label4->text();
        for (int i = 0; i < 12 && QApplication::focusWidget() != form.Command4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.exitByTab = QApplication::focusWidget() == form.Command4;
        form.Command4->released();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &form, [&] { form.hide(); });
    watchdog.start(20000);
    form.RunTest(TestKind::Module);
    EXPECT_EQ(seen.atStart, form.Option[1]);
    EXPECT_TRUE(seen.locked) << "Enter on the answer submitted it";
    EXPECT_EQ(seen.afterSubmit, form.Next_Btn);
    EXPECT_EQ(seen.counter, "Question 2 of 3") << "Enter after Submit went on to the next question";
    EXPECT_EQ(seen.afterNext, form.Check[1]);
    EXPECT_TRUE(seen.exitByTab);
    EXPECT_FALSE(form.isVisible());
}
