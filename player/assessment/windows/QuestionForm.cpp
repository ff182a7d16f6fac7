#include "player/assessment/windows/QuestionForm.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/Skin.h"
#include "platform/widgets/SkinLabel.h"
#include "platform/widgets/WindowAccess.h"
#include "player/assessment/TestEngine.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>

namespace lumo::assessment {

using namespace core;
using namespace widgets;

namespace {

const unsigned kFrame = 0x00C8AF86;
const int kScrollLimit = 32700;  // tallest content the question area scrolls through
// Name of the dynamic property in which SetPlace leaves a control's rectangle for Place to read
// back.
const char kTwipsProperty[] = "twips";

// Sets both palette roles because it serves plain widgets as well as option buttons and check
// boxes. Without autoFillBackground a plain child widget would not paint its Window colour and its
// parent would show through.
void SetBackground(QWidget *w, const QColor &c)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
}

}  // namespace

// The window is built in steps, from the back to the front: the test's bar, the button row, the
// scrolling question area, its labels and the answers' controls, and last the keyboard's order
// over all of them (QuestionFormKeys.cpp).
QuestionForm::QuestionForm(QWidget *parent) : SkinnedDialog(parent, QStringLiteral("QuestionForm"), 10515, 7350)
{
    SetBackgroundPicture(skin::kFT_Background);
    MakeTestBar();
    MakeButtons();
    MakeQuestionArea();
    MakeQuestionLabels();
    MakeAnswerControls();
    SetKeyboardOrder();
    Resize_Form();
}

// Picture4: the bar that names the final assessment or the survey above the question area.
void QuestionForm::MakeTestBar()
{
    Picture4 = new QLabel(this);
    Picture4->setObjectName("Picture4");
    Picture4->setScaledContents(true);
    SetPlace(Picture4, 3600, 0, 3510, 630);
    Picture4->hide();
}

// The button row and the exit at the top right: their places, captions, pictures at rest, and
// what a release (or a click) and the mouse over them do.
void QuestionForm::MakeButtons()
{
    auto button = [this](const char *name, int x, int y, int w, int h, int labelIndex) {
        auto *b = new PictureButton(this, QLatin1String(name));
        b->SetPlaceTwips(x, y, w, h);
        SetPlace(b, x, y, w, h);
        if (labelIndex >= 0) {
            b->SetLabelText(QString());
            b->Label()->setObjectName(ArrayName(QStringLiteral("Label7"), labelIndex));
            b->SetLabelFont(DesignFont(QStringLiteral("Arial Black"), 12));
            SetLabelLook(b, Look::Rest);
            connect(b, &PictureButton::mouseMoved, this, [this, b] { HoverButton(b); });
        }
        return b;
    };
    Command1 = button("Command1", 990, 6135, 2010, 465, 0);
    Command2 = button("Command2", 3540, 6135, 3315, 465, 3);
    Finish_Btn = button("Finish_Btn", 3540, 5895, 3315, 465, -1);
    Command3 = button("Command3", 2265, 6135, 3315, 465, 2);
    Next_Btn = button("Next_Btn", 6120, 6135, 2010, 465, 5);
    Submit_Btn = button("Submit_Btn", 6120, 6135, 2010, 465, 6);
    Exit_Btn = button("Exit_Btn", 6120, 6135, 2010, 465, 4);
    Command4 = button("Command4", 9945, 135, 390, 390, -1);
    connect(Command4, &PictureButton::mouseMoved, this, [this] { HoverButton(Command4); });
    SetButtonText(Command1, tr("back"));
    SetButtonText(Command2, tr("finish"));
    SetButtonText(Command3, tr("open repository"));
    SetButtonText(Next_Btn, tr("next"));
    SetButtonText(Submit_Btn, tr("submit"));
    SetButtonText(Exit_Btn, tr("close"));
    Command1->SetPicture(skin::kFT_BackDis);
    Command2->SetPicture(skin::kFT_FinishDis);
    Finish_Btn->SetPicture(skin::kPT_FinishDis);
    Command3->SetPicture(skin::kMR_OpenReposOff);
    Next_Btn->SetPicture(skin::kFT_NextOff);
    Submit_Btn->SetPicture(skin::kMR_AnswerOff);
    Exit_Btn->SetPicture(skin::kHelp_CloseOff);
    Command4->SetPicture(skin::kMR_ExitOff);

    connect(Next_Btn, &PictureButton::released, this, &QuestionForm::NextReleased);
    connect(Command1, &PictureButton::released, this, &QuestionForm::BackReleased);
    connect(Submit_Btn, &PictureButton::released, this, &QuestionForm::SubmitReleased);
    connect(Finish_Btn, &PictureButton::clicked, this, &QuestionForm::FinishClicked);
    connect(Command2, &PictureButton::released, this, &QuestionForm::FinishReleased);
    connect(Command3, &PictureButton::released, this, &QuestionForm::RepositoryReleased);
    connect(Exit_Btn, &PictureButton::released, this, &QuestionForm::ExitReleased);
    connect(Command4, &PictureButton::released, this, &QuestionForm::ExitReleased);
    connect(this, &SkinnedDialog::backgroundMouseMoved, this, &QuestionForm::BackgroundMoved);
}

// The scrolling question area: the frame Picture1, the white Picture2 inside it that VScroll1
// moves, the buttons above both.
void QuestionForm::MakeQuestionArea()
{
    Picture1 = new QWidget(this);
    Picture1->setObjectName("Picture1");
    SetBackground(Picture1, Bgr(kFrame));
    SetPlace(Picture1, 240, 1320, 10230, 5325);
    Picture2 = new QWidget(Picture1);
    Picture2->setObjectName("Picture2");
    SetBackground(Picture2, Qt::white);
    SetPlace(Picture2, 0, 120, 9495, 5535);
    for (QWidget *w : {Picture1, Picture2}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    // The buttons lie above the question area.
    for (PictureButton *b : {Command1, Command2, Finish_Btn, Command3, Next_Btn, Submit_Btn, Exit_Btn, Command4})
        b->raise();

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName("VScroll1");
    SetPlace(VScroll1, 9120, 360, 255, 1215);
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) { Picture2->move(Picture2->x(), -Tw(v)); });
}

// In the question area: the illustration, the counter (Label4), the question (Label1), and the
// feedback's and the remark's headings and texts (Label5 over Label3, Label6 over Label2).
void QuestionForm::MakeQuestionLabels()
{
    Picture3 = new QLabel(Picture2);
    Picture3->setObjectName("Picture3");
    Picture3->setScaledContents(true);
    Picture3->setPixmap(Skin::Picture(skin::kQF_Illustration));
    SetPlace(Picture3, 0, 240, 1785, 2520);
    widgets::HideFromScreenReaders(Picture3);  // a decoration beside every question

    Label4 = MakeLabel(Picture2, "Label4", 2160, 240, 3975, 375, 14.25, Bgr(kLabelText),
                       Qt::AlignLeft | Qt::AlignVCenter, false);
    SetPlace(Label4, 2160, 240, 3975, 375);
    auto textLabel = [this](const char *name, int x, int y, int h, const QString &family, bool bold) {
        QLabel *l = MakeLabel(Picture2, name, x, y, 6600, h, 12, Qt::black, Qt::AlignLeft | Qt::AlignTop, bold);
        l->setFont(DesignFont(family, 12, bold));
        l->setTextFormat(Qt::PlainText);
        SetPlace(l, x, y, 6600, h);
        return l;
    };
    Label1 = textLabel("Label1", 2280, 600, 270, QStringLiteral("Arial"), false);
    Label3 = textLabel("Label3", 480, 4200, 300, QStringLiteral("MS Sans Serif"), false);
    Label2 = textLabel("Label2", 480, 5040, 300, QStringLiteral("MS Sans Serif"), false);
    Label5 = textLabel("Label5", 480, 4200, 255, QStringLiteral("Arial"), true);
    Label6 = textLabel("Label6", 480, 5040, 255, QStringLiteral("Arial"), true);
    for (QLabel *l : {Label2, Label3, Label5, Label6})
        l->hide();
}

// The answers' controls in the question area: option buttons and check boxes 1 to 8 (hidden
// until a question shows them), the two marks 9, and the free-text box Text1.
void QuestionForm::MakeAnswerControls()
{
    m_options = new QButtonGroup(this);
    for (int i = 1; i <= 9; ++i) {
        Option[i] = new QRadioButton(Picture2);
        Option[i]->setObjectName(QStringLiteral("Option%1").arg(i));
        Check[i] = new QCheckBox(Picture2);
        Check[i]->setObjectName(QStringLiteral("Check%1").arg(i));
        for (QAbstractButton *b :
             {static_cast<QAbstractButton *>(Option[i]), static_cast<QAbstractButton *>(Check[i])}) {
            b->setFont(DesignFont(QStringLiteral("Arial"), 12));
            SetBackground(b, Qt::white);
            // Locked after Submit, an answer still reads beside its feedback: the caption of
            // a disabled button in the colour of the window's disabled button labels.
            QPalette locked = b->palette();
            for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                locked.setColor(QPalette::Disabled, role, Bgr(kLabelDisabled));
            b->setPalette(locked);
            b->hide();
        }
        m_options->addButton(Option[i], i);
    }
    // The ninth option button and check box carry no answer: two small marks in the frame colour.
    SetBackground(Option[9], Bgr(kFrame));
    SetBackground(Check[9], Bgr(kFrame));
    SetPlace(Option[9], 9240, 120, 135, 135);
    SetPlace(Check[9], 9240, 300, 75, 195);
    // They are no answers: the keyboard never reaches them, so an arrow never chooses them.
    Option[9]->setFocusPolicy(Qt::NoFocus);
    Check[9]->setFocusPolicy(Qt::NoFocus);
    widgets::HideFromScreenReaders(Option[9]);
    widgets::HideFromScreenReaders(Check[9]);
    for (int i = 1; i <= 8; ++i) {
        Option[i]->installEventFilter(this);
        Check[i]->installEventFilter(this);
    }

    Text1 = new QPlainTextEdit(Picture2);
    Text1->setObjectName("Text1");
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setFont(DesignFont(QStringLiteral("Arial"), 12));
    SetPlace(Text1, 1800, 1560, 7215, 3255);
    Text1->setTabChangesFocus(true);  // Tab leaves the answer box; it never types a tab
    Text1->hide();
}

// --- Places in twips -------------------------------------------------------------------------

void QuestionForm::SetPlace(QWidget *control, int left, int top, int width, int height)
{
    // Pixel geometry is rounded, so the exact twips are kept beside it and stacking many controls
    // does not add up rounding errors. Code that moves a control with setGeometry alone leaves the
    // old rectangle here, and Place() would go on returning it.
    control->setProperty(kTwipsProperty, QRect(left, top, width, height));
    control->setGeometry(TwRect(left, top, width, height));
}

QuestionForm::TwipBox QuestionForm::Place(const QWidget *control) const
{
    const QVariant v = control->property(kTwipsProperty);
    if (v.isValid()) {
        const QRect r = v.toRect();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    // Reached for a control that never went through SetPlace; its pixel geometry is converted,
    // with the rounding that brings.
    const QRect g = control->geometry();
    return {ToTwips(g.x()), ToTwips(g.y()), ToTwips(g.width()), ToTwips(g.height())};
}

// --- Setting up a test and a question --------------------------------------------------------

void QuestionForm::RunTest(TestKind kind)
{
    if (m_engine)
        m_engine->RunTest(kind);
}

void QuestionForm::SetUpTest(TestKind kind, int slot)
{
    m_kind = kind;
    layoutTop = 400;
    // The test's name is drawn in its pictures; screen readers are told it in words.
    setAccessibleName(kind == TestKind::PreTest  ? tr("pre-test")
                      : kind == TestKind::Module ? tr("module test")
                      : kind == TestKind::Final  ? tr("final assessment")
                                                 : tr("survey"));
    // A remark left from an earlier module test never shows in the next test.
    Label2->hide();
    // Enter on an answer presses the test's next step: Submit in a module test, else Next.
    SetDefaultButton(kind == TestKind::Module ? Submit_Btn : Next_Btn);
    switch (kind) {
    case TestKind::PreTest:
        SetBackgroundPicture(skin::kPT_Background);
        Picture4->hide();
        Command1->show();
        Finish_Btn->show();
        Next_Btn->show();
        for (QWidget *w : {Exit_Btn, Command2, Submit_Btn, Command3})
            w->hide();
        // Finish in the button row, where the other tests have theirs: at its design place it
        // would reach into the question area's frame. Next clear of it, as in the final
        // assessment.
        SetPlace(Finish_Btn, 3540, 6135, 3315, 465);
        SetPlace(Next_Btn, 7395, 6135, 2010, 465);
        break;
    case TestKind::Module:
        SetBackgroundPicture(skin::kMR_Background);
        Picture4->setPixmap(Skin::Picture(skin::kFinalTestBar));
        Picture4->setVisible(slot == 28);
        Submit_Btn->show();
        Command3->show();
        for (QWidget *w : {Exit_Btn, Next_Btn, Finish_Btn})
            w->hide();
        SetPlace(Next_Btn, 6120, 6135, 2010, 465);
        Next_Btn->setEnabled(true);
        Next_Btn->SetPicture(skin::kMR_NextOff);
        SetLabelLook(Next_Btn, Look::Rest);
        break;
    case TestKind::Final:
    case TestKind::Survey:
        SetBackgroundPicture(skin::kFT_Background);
        Picture4->setPixmap(Skin::Picture(kind == TestKind::Final ? skin::kFinalTestBar : skin::kSurveyBar));
        for (QWidget *w : {static_cast<QWidget *>(Picture4), static_cast<QWidget *>(Command1),
                           static_cast<QWidget *>(Command2), static_cast<QWidget *>(Next_Btn)})
            w->show();
        for (QWidget *w : {Exit_Btn, Finish_Btn, Submit_Btn, Command3})
            w->hide();
        SetPlace(Next_Btn, kind == TestKind::Final ? 7395 : 7005, 6135, 2010, 465);
        break;
    }
}

void QuestionForm::SetDefaults()
{
    Label1->setText(QString());
    TwipBox l1 = Place(Label1);
    SetPlace(Label1, l1.left, l1.top, l1.width, 0);
    UnlockChoices();
    for (int i = 1; i <= 8; ++i) {
        Option[i]->hide();
        Check[i]->hide();
    }
    for (QWidget *w : {static_cast<QWidget *>(Text1), static_cast<QWidget *>(Label3), static_cast<QWidget *>(Label5),
                       static_cast<QWidget *>(Label6)})
        w->hide();
    ClearChoices();
    switch (m_kind) {
    case TestKind::Module:
        Command1->hide();
        Command2->hide();
        break;
    case TestKind::Final:
    case TestKind::Survey:
        Command1->show();
        Command2->show();
        break;
    case TestKind::PreTest:
        Finish_Btn->show();
        Command1->show();
        break;
    }
}

void QuestionForm::SetCounterText(const QString &text) { Label4->setText(text); }

// Adds to layoutTop, so it belongs once to a question and after the reset: a text 540 high takes
// 400 to 940, and a second call would count the height twice.
void QuestionForm::ShowQuestionText(const QString &text)
{
    FitText(text, Label1);
    layoutTop += Place(Label1).height;
}

// --- Layout and showing ----------------------------------------------------------------------

void QuestionForm::Resize_Form()
{
    // The width comes to 10515 - 255 - 295 = 9965, which puts the scroll bar at 135 + 9965 + 60 =
    // 10160 and its right edge at 10415, inside the window.
    const int innerWidth = 10515, vscrollWidth = 255;
    const int pictureWidth = innerWidth - vscrollWidth - 295;
    SetPlace(Picture1, 135, 685, pictureWidth, m_picture1Height);
    SetPlace(VScroll1, 135 + pictureWidth + 60, 665, vscrollWidth, m_picture1Height);

    // Were m_picture1Height 5000, a layoutTop of 4000 would give a sheet of 5000 and nothing to
    // scroll, 4800 would give 5200 and a range of 200, and 40000 would be cut to 32700. The 300
    // makes the sheet start to grow shortly before the contents reach the lower edge.
    if (layoutTop > kScrollLimit)
        m_picture2Height = kScrollLimit;
    else if (m_picture1Height - 300 > layoutTop)
        m_picture2Height = m_picture1Height;
    else
        m_picture2Height = layoutTop + 400;
    SetPlace(Picture2, 0, 0, pictureWidth, m_picture2Height);

    const int maximum = std::abs(m_picture1Height - m_picture2Height);
    // Keeps the range and value changes from moving the sheet halfway through; the move at the end
    // sets its place once.
    VScroll1->blockSignals(true);
    VScroll1->setRange(0, maximum);
    if (maximum > 0) {
        // The lower bound of 1 keeps small ranges scrollable: a range of 200 gives steps of 20 and
        // 2, but a range of 5 would divide to 0.
        VScroll1->setPageStep(qMax(1, maximum / 10));
        VScroll1->setSingleStep(qMax(1, maximum / 100));
    }
    VScroll1->setValue(VScroll1->minimum());
    VScroll1->blockSignals(false);
    Picture2->move(0, -Tw(VScroll1->minimum()));
}

bool QuestionForm::IsShown() const { return isVisible(); }

void QuestionForm::ShowModal()
{
    // Leaving a test shows the next page, which may start another test (the survey right after
    // the final assessment) while the window's loop has not returned yet: that test is shown
    // once the loop has ended, by the same call.
    if (m_inModal) {
        // The inner call returns at once, before the new test is on screen, so its caller must not
        // take the return to mean that the test is over.
        m_showAgain = true;
        return;
    }
    m_inModal = true;
    do {
        // Cleared before exec(), so that just the requests made while the window is open lead to
        // another round.
        m_showAgain = false;
        CentreOverOwner();
        exec();
    } while (m_showAgain);
    m_inModal = false;
}

void QuestionForm::Hide() { hide(); }

bool QuestionForm::OnUserClose()
{
    // Closing the window leaves the test early, as the exit button does.
    ExitReleased();
    return false;
}

}  // namespace lumo::assessment
