// QuestionForm's results: the feedback and remark after Submit laid out below the answers, the
// test's result message in the question's place, and the close button that ends the test.
#include "player/assessment/windows/QuestionForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace lumo::assessment {

using namespace core;
using namespace widgets;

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

}  // namespace lumo::assessment
