#include "player/assessment/windows/QuestionForm.h"

#include "platform/skin/PictureNames.h"
#include "platform/widgets/WindowAccess.h"
#include "platform/widgets/Skin.h"
#include "platform/widgets/SkinLabel.h"
#include "player/assessment/TestEngine.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

namespace lumo::assessment {

using namespace core;
using namespace widgets;

namespace {

const unsigned kLabelText = 0x00A6620D;      // button label text at rest, hover background
const unsigned kLabelDisabled = 0x00876955;  // 5.6 : 1 on white
const unsigned kFrame = 0x00C8AF86;
const int kFitWidth = 6700;      // every fitted control
const int kWrapWidth = 6600;     // room a wrapped line may take
const int kMeasureMargin = 100;  // added to every measurement
const int kScrollLimit = 32700;  // tallest content the question area scrolls through
const char kTwipsProperty[] = "twips";

int TextWidthTwips(const QFontMetrics &fm, const QString &s)
{
    return ToTwips(fm.horizontalAdvance(s));
}

void SetBackground(QWidget *w, const QColor &c)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
}

// A button caption shows "&" as itself, and a carriage return as a line break.
QString CaptionText(const QStringList &lines)
{
    QString s = lines.join(QLatin1Char('\n'));
    s.replace(QLatin1Char('&'), QLatin1String("&&"));
    return s;
}

} // namespace

QuestionForm::QuestionForm(QWidget *parent)
    : SkinnedDialog(parent, QStringLiteral("QuestionForm"), 10515, 7350)
{
    SetBackgroundPicture(skin::kFT_Background);

    Picture4 = new QLabel(this);
    Picture4->setObjectName("Picture4");
    Picture4->setScaledContents(true);
    SetPlace(Picture4, 3600, 0, 3510, 630);
    Picture4->hide();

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
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) {
        Picture2->move(Picture2->x(), -Tw(v));
    });

    Picture3 = new QLabel(Picture2);
    Picture3->setObjectName("Picture3");
    Picture3->setScaledContents(true);
    Picture3->setPixmap(Skin::Picture(skin::kQF_Illustration));
    SetPlace(Picture3, 0, 240, 1785, 2520);
    widgets::HideFromScreenReaders(Picture3);  // a decoration beside every question

    Label4 = MakeLabel(Picture2, "Label4", 2160, 240, 3975, 375, 14.25, Bgr(kLabelText), Qt::AlignLeft | Qt::AlignVCenter, false);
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

    m_options = new QButtonGroup(this);
    for (int i = 1; i <= 9; ++i) {
        Option[i] = new QRadioButton(Picture2);
        Option[i]->setObjectName(QStringLiteral("Option%1").arg(i));
        Check[i] = new QCheckBox(Picture2);
        Check[i]->setObjectName(QStringLiteral("Check%1").arg(i));
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(Option[i]), static_cast<QAbstractButton *>(Check[i])}) {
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

    // By keyboard: the answers from the first down, then the buttons of the bottom row from
    // the left (only those on show are reached), and last the exit at the top, so the exit
    // is never where the keyboard starts.
    QList<QWidget *> order;
    for (int i = 1; i <= 8; ++i)
        order << Option[i];
    for (int i = 1; i <= 8; ++i)
        order << Check[i];
    order << Text1 << Command1 << Command3 << Finish_Btn << Command2 << Next_Btn << Submit_Btn << Exit_Btn << Command4;
    widgets::SetTabOrder(order);
    Command4->SetToolTipText(tr("close"));
    // The pre-test's finish shows its caption in its picture only: it is read as the other
    // tests' finish button is labelled.
    Finish_Btn->SetToolTipSource([this] { return Command2->LabelText(); });

    Resize_Form();
}

// --- Places in twips -------------------------------------------------------------------------

void QuestionForm::SetPlace(QWidget *control, int left, int top, int width, int height)
{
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
    const QRect g = control->geometry();
    return {ToTwips(g.x()), ToTwips(g.y()), ToTwips(g.width()), ToTwips(g.height())};
}

// --- Public surface --------------------------------------------------------------------------

void QuestionForm::RunTest(TestKind kind)
{
    if (m_engine)
        m_engine->RunTest(kind);
}

void QuestionForm::ApplyText(const QString &key, const QString &text)
{
    const struct { const char *key; PictureButton *button; } places[] = {
        {"Command1", Command1}, {"Command3", Command3}, {"Command2", Command2},
        {"Exit_Btn", Exit_Btn}, {"Next_Btn", Next_Btn}, {"Submit_Btn", Submit_Btn},
    };
    for (const auto &p : places)
        if (key.compare(QLatin1String(p.key), Qt::CaseInsensitive) == 0)
            SetButtonText(p.button, text);
}

void QuestionForm::SetButtonText(PictureButton *b, const QString &text)
{
    b->SetLabelText(text);
    // The button's own label colours come with a new text: this window's look again.
    SetLabelLook(b, b->isEnabled() ? Look::Rest : Look::Disabled);
}

// --- Measuring -------------------------------------------------------------------------------

QStringList QuestionForm::WrapLines(const QString &text, const QFont &font, int wrapWidth)
{
    const QFontMetrics fm(font);
    auto tooWide = [&](const QString &s) { return TextWidthTwips(fm, s) + kMeasureMargin > wrapWidth; };
    QStringList lines;
    QString line = text;
    int previous = 0;  // 1-based position of the last blank that fitted, 0 for none
    int b = line.indexOf(QLatin1Char(' ')) + 1;
    while (b > 0) {
        if (tooWide(line.left(b))) {
            // Break after the previous blank; positions go on counting in the rest of the line.
            lines << line.left(previous);
            line = line.mid(previous);
            b -= previous;
        }
        previous = b;
        b = line.indexOf(QLatin1Char(' '), b) + 1;
    }
    if (tooWide(line) && previous > 0) {
        lines << line.left(previous);
        line = line.mid(previous);
    } else if (tooWide(line)) {
        lines << QString();  // one word wider than the line still takes a second line
    }
    lines << line;
    // A break before the first blank (a first word too wide) leaves an empty piece: keep the count,
    // but show the text on its lines without it.
    return lines;
}

int QuestionForm::CountWrappedLines(const QString &text, const QFont &font, int wrapWidth)
{
    return static_cast<int>(WrapLines(text, font, wrapWidth).size());
}

int QuestionForm::CaptionRoom(const QAbstractButton *button)
{
    // The style draws the caption beside the indicator: what is left of the fitted width.
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.rect = QRect(0, 0, Tw(kFitWidth), button->height());
    const bool check = qobject_cast<const QCheckBox *>(button) != nullptr;
    const QRect text = button->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                                       &opt, button);
    return qMin(kWrapWidth, ToTwips(text.width()));
}

void QuestionForm::FitText(const QString &text, QWidget *control)
{
    TwipBox box = Place(control);
    box.width = kFitWidth;
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QString shown = text;
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        label->setText(shown);
        label->setWordWrap(true);
        const int px = shown.isEmpty() ? 0 : label->heightForWidth(Tw(kFitWidth));
        box.height = ToTwips(qMax(0, px));
        SetPlace(control, box.left, box.top, box.width, box.height);
        return;
    }
    auto *button = qobject_cast<QAbstractButton *>(control);
    if (!button)
        return;
    // Lines wrap in the room the caption really has beside the indicator, and the control is
    // as tall as the style draws the wrapped caption (its line spacing, its margins); a control
    // sized by lines of the letter height alone cuts off the top and bottom of a long answer.
    const int room = CaptionRoom(button);
    QStringList shown;
    for (const QString &piece : text.split(QLatin1Char('\r')))
        for (const QString &line : WrapLines(piece, button->font(), room))
            if (!line.isEmpty() || piece.isEmpty())
                shown << line;
    button->setText(CaptionText(shown));
    box.height = ToTwips(button->sizeHint().height());
    SetPlace(control, box.left, box.top, box.width, box.height);
}

// --- Setting up and clearing -----------------------------------------------------------------

void QuestionForm::SetUpTest(TestKind kind, int slot)
{
    m_kind = kind;
    layoutTop = 400;
    // The test's name is drawn in its pictures; screen readers are told it in words.
    setAccessibleName(kind == TestKind::PreTest ? tr("pre-test")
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

void QuestionForm::ClearChoices()
{
    m_options->setExclusive(false);
    for (int i = 1; i <= 9; ++i) {
        Option[i]->setChecked(false);
        Check[i]->setChecked(false);
    }
    m_options->setExclusive(true);
    Text1->clear();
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
    for (QWidget *w : {static_cast<QWidget *>(Text1), static_cast<QWidget *>(Label3),
                       static_cast<QWidget *>(Label5), static_cast<QWidget *>(Label6)})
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

void QuestionForm::SetCounterText(const QString &text)
{
    Label4->setText(text);
}

void QuestionForm::ShowQuestionText(const QString &text)
{
    FitText(text, Label1);
    layoutTop += Place(Label1).height;
}

// --- Answers ---------------------------------------------------------------------------------

QAbstractButton *QuestionForm::AnswerControl(bool multipleChoice, int number) const
{
    return multipleChoice ? static_cast<QAbstractButton *>(Check[number]) : static_cast<QAbstractButton *>(Option[number]);
}

void QuestionForm::PlaceAnswers(const QStringList &answers, bool multipleChoice)
{
    const TwipBox label1 = Place(Label1);
    const int n = static_cast<int>(qMin<qsizetype>(answers.size(), 8));
    for (int i = 0; i < n; ++i) {
        QAbstractButton *control = AnswerControl(multipleChoice, i + 1);
        FitText(answers[i], control);
        const TwipBox previous = i == 0 ? label1 : Place(AnswerControl(multipleChoice, i));
        const int spacing = i == 0 ? 100 : 50;
        TwipBox box = Place(control);
        SetPlace(control, label1.left, previous.top + previous.height + spacing, box.width, box.height);
        control->show();
        layoutTop += box.height + spacing;
        const TwipBox placed = Place(control);
        const TwipBox l5 = Place(Label5);
        SetPlace(Label5, l5.left, placed.top + placed.height + 400, l5.width, l5.height);
    }
}

void QuestionForm::FocusFirstAnswer()
{
    for (QWidget *w : {static_cast<QWidget *>(Option[1]), static_cast<QWidget *>(Check[1]), static_cast<QWidget *>(Text1)})
        if (!w->isHidden() && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void QuestionForm::ShowAnswerChoices(const QStringList &answers, bool multipleChoice)
{
    (multipleChoice ? static_cast<QWidget *>(Check[9]) : static_cast<QWidget *>(Option[9]))->show();
    if (answers.isEmpty()) {
        const TwipBox l1 = Place(Label1);
        const TwipBox t = Place(Text1);
        SetPlace(Text1, l1.left, l1.top + l1.height, t.width, t.height);
        Text1->show();
        // The feedback of a module test goes below the box, as it goes below answers; left
        // where the previous question put it, it would lie under the box.
        const TwipBox l5 = Place(Label5);
        SetPlace(Label5, l5.left, l1.top + l1.height + t.height + 400, l5.width, l5.height);
        layoutTop += t.height + 400;
        FocusFirstAnswer();
        return;
    }
    PlaceAnswers(answers, multipleChoice);
    if (!multipleChoice) {
        // Feedback never starts beside the illustration.
        const TwipBox p3 = Place(Picture3);
        const TwipBox l5 = Place(Label5);
        if (p3.top + p3.height + 400 > l5.top)
            SetPlace(Label5, l5.left, p3.top + p3.height + 400, l5.width, l5.height);
    }
    FocusFirstAnswer();
}

void QuestionForm::RestoreAnswer(const AnswerRecord &entry)
{
    if (entry.shownAnswers.isEmpty()) {
        Text1->setPlainText(entry.typedAnswer);
        Text1->show();
        return;
    }
    const bool multipleChoice = entry.tickedBoxes.size() > 1;
    PlaceAnswers(entry.shownAnswers, multipleChoice);
    if (!multipleChoice && entry.chosenOption >= 1 && entry.chosenOption <= 8)
        Option[entry.chosenOption]->setChecked(true);
    if (multipleChoice)
        for (std::int16_t b : entry.tickedBoxes)
            if (b >= 1 && b <= 8)
                Check[b]->setChecked(true);
    FocusFirstAnswer();
}

ChoiceState QuestionForm::ReadChoices() const
{
    ChoiceState c;
    for (int i = 1; i <= 8; ++i) {
        if (!Option[i]->isHidden() && Option[i]->isChecked() && c.chosenOption == 0)
            c.chosenOption = i;
        if (!Check[i]->isHidden() && Check[i]->isChecked())
            c.tickedBoxes.push_back(i);
    }
    c.typedText = Text1->toPlainText();
    return c;
}

void QuestionForm::LockChoices()
{
    QWidget *focus = focusWidget();
    m_focusOnNext = focus == Submit_Btn || focus == Text1 || qobject_cast<QAbstractButton *>(focus);
    m_focusMarked = Submit_Btn->ShowsFocusMark();
    for (int i = 1; i <= 9; ++i) {
        Option[i]->setEnabled(false);
        Check[i]->setEnabled(false);
    }
}

void QuestionForm::UnlockChoices()
{
    for (int i = 1; i <= 9; ++i) {
        Option[i]->setEnabled(true);
        Check[i]->setEnabled(true);
    }
}

void QuestionForm::ShowFeedback(const QString &feedback, const QString &remark)
{
    const TwipBox label1 = Place(Label1);
    layoutTop += Place(Label5).height;
    FitText(feedback, Label3);
    TwipBox l3 = Place(Label3);
    layoutTop += l3.height;
    SetPlace(Label3, label1.left, Place(Label5).top, l3.width, l3.height);
    l3 = Place(Label3);
    const TwipBox l6 = Place(Label6);
    SetPlace(Label6, l6.left, l3.top + l3.height + 300, l6.width, l6.height);
    layoutTop += l6.height + 300;
    FitText(remark, Label2);
    const TwipBox l2 = Place(Label2);
    layoutTop += l2.height;
    SetPlace(Label2, label1.left, Place(Label6).top, l2.width, l2.height);
    Label3->show();
    Label5->show();
    Label2->show();
    Label6->setVisible(remark.size() > 5);
    Resize_Form();
}

// --- Buttons ---------------------------------------------------------------------------------

void QuestionForm::SetLabelLook(PictureButton *b, Look look)
{
    QLabel *l = b->Label();
    QPalette p = l->palette();
    switch (look) {
    case Look::Rest:
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, Bgr(kLabelText));
        break;
    case Look::Hover:
        p.setColor(QPalette::Window, Bgr(kLabelText));
        p.setColor(QPalette::WindowText, Qt::white);
        break;
    case Look::Disabled:
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, Bgr(kLabelDisabled));
        break;
    }
    l->setAutoFillBackground(true);
    l->setPalette(p);
}

void QuestionForm::SetBackEnabled(bool on)
{
    Command1->setEnabled(on);
    Command1->SetPicture(on ? skin::kFT_BackOff : skin::kFT_BackDis);
    SetLabelLook(Command1, on ? Look::Rest : Look::Disabled);
}

void QuestionForm::SetNextEnabled(bool on)
{
    Next_Btn->setEnabled(on);
    Next_Btn->SetPicture(on ? skin::kFT_NextOff : skin::kFT_NextDis);
    SetLabelLook(Next_Btn, on ? Look::Rest : Look::Disabled);
}

void QuestionForm::SetFinishEnabled(bool on)
{
    Command2->setEnabled(on);
    Command2->SetPicture(on ? skin::kFT_FinishOff : skin::kFT_FinishDis);
    SetLabelLook(Command2, on ? Look::Rest : Look::Disabled);
    Finish_Btn->setEnabled(on);
    Finish_Btn->SetPicture(on ? skin::kPT_FinishOff : skin::kPT_FinishDis);
}

void QuestionForm::ShowSubmitButton(bool submit)
{
    Submit_Btn->setVisible(submit);
    Next_Btn->setVisible(!submit);
    SetDefaultButton(submit ? Submit_Btn : Next_Btn);
    // The keyboard goes on from the locked answers or the hidden Submit to Next, the step
    // after them, not round to the exit.
    if (!submit && m_focusOnNext)
        Next_Btn->setFocus(m_focusMarked ? Qt::TabFocusReason : Qt::OtherFocusReason);
    m_focusOnNext = false;
}

void QuestionForm::ShowResultMessage(const QString &message)
{
    Option[9]->hide();
    Check[9]->hide();
    FitText(message, Label1);
}

void QuestionForm::ShowCloseButton()
{
    for (QWidget *w : {Next_Btn, Command1, Command2, Finish_Btn, Submit_Btn})
        w->hide();
    Exit_Btn->show();
    SetDefaultButton(Exit_Btn);
    Exit_Btn->setFocus(Qt::OtherFocusReason);
}

void QuestionForm::HoverButton(PictureButton *b)
{
    if (!b->isEnabled())
        return;
    const struct { PictureButton *button; const char *on; } pictures[] = {
        {Command1, skin::kFT_BackOn}, {Command2, skin::kFT_FinishOn}, {Next_Btn, skin::kMR_NextOn},
        {Submit_Btn, skin::kMR_AnswerOn}, {Command3, skin::kMR_OpenReposOn}, {Exit_Btn, skin::kHelp_CloseOn},
        {Command4, skin::kMR_ExitOn},
    };
    for (const auto &p : pictures)
        if (p.button == b) {
            b->SetPicture(p.on);
            if (b != Command4)
                SetLabelLook(b, Look::Hover);
        }
}

void QuestionForm::BackgroundMoved()
{
    // Every button to its "off" picture; Next, Back and Finish only while they are enabled.
    // Next goes back to the module test's picture in every kind of test.
    const struct { PictureButton *button; const char *off; bool onlyEnabled; } pictures[] = {
        {Command1, skin::kFT_BackOff, true}, {Command2, skin::kFT_FinishOff, true},
        {Next_Btn, skin::kMR_NextOff, true}, {Submit_Btn, skin::kMR_AnswerOff, false},
        {Command3, skin::kMR_OpenReposOff, false}, {Exit_Btn, skin::kHelp_CloseOff, false},
        {Command4, skin::kMR_ExitOff, false},
    };
    for (const auto &p : pictures) {
        if (p.onlyEnabled && !p.button->isEnabled())
            continue;
        p.button->SetPicture(p.off);
        if (p.button != Command4)
            SetLabelLook(p.button, Look::Rest);
    }
}

void QuestionForm::PlayClick()
{
    if (playSound)
        playSound(QStringLiteral("\\clickfast.wav"));
}

void QuestionForm::NextReleased()
{
    PlayClick();
    UnlockChoices();
    for (QWidget *w : {static_cast<QWidget *>(Label2), static_cast<QWidget *>(Label3), static_cast<QWidget *>(Label5),
                       static_cast<QWidget *>(Label6), static_cast<QWidget *>(Text1)})
        w->hide();
    layoutTop = 400;
    if (m_engine)
        m_engine->Next();
}

void QuestionForm::BackReleased()
{
    PlayClick();
    Command1->SetPicture(skin::kFT_BackOff);
    const int before = layoutTop;
    layoutTop = 400;
    if (m_engine && m_engine->GoBack())
        Resize_Form();
    else
        layoutTop = before;
}

void QuestionForm::SubmitReleased()
{
    PlayClick();
    if (m_engine)
        m_engine->Submit();
    layoutTop = 400;
}

void QuestionForm::FinishClicked()
{
    PlayClick();
    if (m_engine)
        m_engine->Finish();
    Resize_Form();
}

void QuestionForm::FinishReleased()
{
    PlayClick();
    if (m_engine)
        m_engine->Finish();
    Option[9]->hide();
    Check[9]->hide();
}

void QuestionForm::RepositoryReleased()
{
    PlayClick();
    Command3->SetPicture(skin::kMR_OpenReposOff);
    if (openRepository)
        openRepository();
}

void QuestionForm::ExitReleased()
{
    PlayClick();
    if (m_engine)
        m_engine->Leave();
    else
        Hide();
}

// --- Layout ----------------------------------------------------------------------------------

void QuestionForm::Resize_Form()
{
    const int innerWidth = 10515, vscrollWidth = 255;
    const int pictureWidth = innerWidth - vscrollWidth - 295;
    SetPlace(Picture1, 135, 685, pictureWidth, m_picture1Height);
    SetPlace(VScroll1, 135 + pictureWidth + 60, 665, vscrollWidth, m_picture1Height);

    if (layoutTop > kScrollLimit)
        m_picture2Height = kScrollLimit;
    else if (m_picture1Height - 300 > layoutTop)
        m_picture2Height = m_picture1Height;
    else
        m_picture2Height = layoutTop + 400;
    SetPlace(Picture2, 0, 0, pictureWidth, m_picture2Height);

    const int maximum = std::abs(m_picture1Height - m_picture2Height);
    VScroll1->blockSignals(true);
    VScroll1->setRange(0, maximum);
    if (maximum > 0) {
        VScroll1->setPageStep(qMax(1, maximum / 10));
        VScroll1->setSingleStep(qMax(1, maximum / 100));
    }
    VScroll1->setValue(VScroll1->minimum());
    VScroll1->blockSignals(false);
    Picture2->move(0, -Tw(VScroll1->minimum()));
}

bool QuestionForm::IsShown() const
{
    return isVisible();
}

void QuestionForm::ShowModal()
{
    // Leaving a test shows the next page, which may start another test (the survey right after
    // the final assessment) while the window's loop has not returned yet: that test is shown
    // once the loop has ended, by the same call.
    if (m_inModal) {
        m_showAgain = true;
        return;
    }
    m_inModal = true;
    do {
        m_showAgain = false;
        CentreOverOwner();
        exec();
    } while (m_showAgain);
    m_inModal = false;
}

void QuestionForm::Hide()
{
    hide();
}

bool QuestionForm::OnUserClose()
{
    // Closing the window leaves the test early, as the exit button does.
    ExitReleased();
    return false;
}

bool QuestionForm::MoveBetweenAnswers(QAbstractButton *from, int key)
{
    const bool multipleChoice = qobject_cast<QCheckBox *>(from) != nullptr;
    int at = 0;
    for (int i = 1; i <= 8; ++i)
        if (AnswerControl(multipleChoice, i) == from)
            at = i;
    if (at == 0)
        return false;
    const int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1 : -1;
    for (int i = at + step; i >= 1 && i <= 8; i += step) {
        QAbstractButton *to = AnswerControl(multipleChoice, i);
        if (!to->isVisible() || !to->isEnabled())
            continue;
        to->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // An option button is chosen as it is reached, as a click on it chooses it.
        if (!multipleChoice)
            to->click();
        return true;
    }
    return true;  // the first or last answer on show: the arrow goes nowhere
}

bool QuestionForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        const bool arrow = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right;
        if (arrow && !(key->modifiers() & ~Qt::KeypadModifier))
            if (auto *b = qobject_cast<QAbstractButton *>(watched); b && MoveBetweenAnswers(b, k))
                return true;
    }
    if (event->type() == QEvent::MouseMove && (watched == Picture1 || watched == Picture2))
        BackgroundMoved();
    return SkinnedDialog::eventFilter(watched, event);
}

} // namespace lumo::assessment
