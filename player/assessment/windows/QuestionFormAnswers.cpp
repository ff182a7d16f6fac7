// QuestionForm's answers: fitting a text to a label or an answer's control (the greedy wrap the
// layout rules count lines with), placing a question's answers below it, and reading, locking
// and clearing the choices.
#include "player/assessment/windows/QuestionForm.h"

#include "platform/widgets/Twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace lumo::assessment {

using namespace core;
using namespace widgets;

namespace {

const int kFitWidth = 6700;      // every fitted control
const int kWrapWidth = 6600;     // room a wrapped line may take
const int kMeasureMargin = 100;  // added to every measurement

int TextWidthTwips(const QFontMetrics &fm, const QString &s) { return ToTwips(fm.horizontalAdvance(s)); }

// A button caption shows "&" as itself, and a carriage return as a line break.
QString CaptionText(const QStringList &lines)
{
    QString s = lines.join(QLatin1Char('\n'));
    s.replace(QLatin1Char('&'), QLatin1String("&&"));
    return s;
}

}  // namespace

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
    const QRect text = button->style()->subElementRect(
        check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, button);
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

// --- Answers ---------------------------------------------------------------------------------

QAbstractButton *QuestionForm::AnswerControl(bool multipleChoice, int number) const
{
    return multipleChoice ? static_cast<QAbstractButton *>(Check[number])
                          : static_cast<QAbstractButton *>(Option[number]);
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

}  // namespace lumo::assessment
