#pragma once
// QuestionForm: the window every test is taken in. It shows what the test engine asks through
// QuestionView (question text, answers as option buttons, check boxes or a free-text box, the
// feedback after Submit, the counter, the navigation buttons) and lays the scrolling question
// area out; its buttons call the engine. It holds no rule of the tests.
//
// Use: construct once with Form1 as parent, hand it the engine (SetEngine), set playSound and
// openRepository; then RunTest(kind) starts a test and returns when the window has been hidden
// again (the test ended or the learner left it).
//
// Its files, by role: QuestionForm.cpp builds the window and sets up a test and a question,
// lays the question area out and shows the window; QuestionFormAnswers.cpp fits texts and
// places, reads and locks the answers; QuestionFormButtons.cpp the buttons' captions, looks and
// events; QuestionFormKeys.cpp the keyboard; QuestionFormResults.cpp the feedback and results.
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/SkinnedDialog.h"
#include "player/assessment/QuestionView.h"

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QScrollBar;

namespace lumo::assessment {

class TestEngine;

class QuestionForm : public widgets::SkinnedDialog, public QuestionView {
    Q_OBJECT
public:
    explicit QuestionForm(QWidget *parent = nullptr);

    void SetEngine(TestEngine *engine) { m_engine = engine; }
    // Starts a test of the kind through the engine; returns when the window is hidden again.
    void RunTest(core::TestKind kind);

    // Keys of the interface text file's "QuestionForm" section that name button labels
    // ("Command1", "Command2", "Command3", "Exit_Btn", "Next_Btn", "Submit_Btn").
    void ApplyText(const QString &key, const QString &text);

    // Puts a text into a label, option button or check box, sizing the control by measuring.
    void FitText(const QString &text, QWidget *control);
    // Lines of a greedy wrap at blanks in wrapWidth twips (100 twips margin on every
    // measurement), measured in the font.
    static int CountWrappedLines(const QString &text, const QFont &font, int wrapWidth = 6600);
    static QStringList WrapLines(const QString &text, const QFont &font, int wrapWidth = 6600);
    // The width in twips an answer's caption may take in its fitted control: the fitted width
    // less the indicator and its spacing, at most 6600.
    static int CaptionRoom(const QAbstractButton *button);

    // QuestionView.
    void SetUpTest(core::TestKind kind, int slot) override;
    void SetDefaults() override;
    void SetCounterText(const QString &text) override;
    void ShowQuestionText(const QString &text) override;
    void ShowAnswerChoices(const QStringList &answers, bool multipleChoice) override;
    void RestoreAnswer(const AnswerRecord &entry) override;
    // The keyboard's place: the first answer on show.
    void FocusFirstAnswer();
    ChoiceState ReadChoices() const override;
    void LockChoices() override;
    void UnlockChoices() override;
    void ShowFeedback(const QString &feedback, const QString &remark) override;
    void SetBackEnabled(bool on) override;
    void SetNextEnabled(bool on) override;
    void SetFinishEnabled(bool on) override;
    void ShowSubmitButton(bool submit) override;
    void ShowResultMessage(const QString &message) override;
    void ShowCloseButton() override;
    void Resize_Form() override;
    bool IsShown() const override;
    void ShowModal() override;
    void Hide() override;

    // Button events (also reached by their labels).
    void NextReleased();
    void BackReleased();
    void SubmitReleased();
    void FinishClicked();       // Finish_Btn, the pre-test
    void FinishReleased();      // Command2, final assessment and survey
    void RepositoryReleased();  // Command3
    void ExitReleased();        // Exit_Btn and Command4
    // Hover looks: a button under the mouse, or the window / question area under it.
    void HoverButton(widgets::PictureButton *button);
    void BackgroundMoved();

    // Running height of the question area's content, in twips.
    int layoutTop = 400;
    core::TestKind kind() const { return m_kind; }

    std::function<void(const QString &)> playSound;  // "\clickfast.wav"
    std::function<void()> openRepository;            // shows Repository modally over Form1

    widgets::PictureButton *Command1 = nullptr;    // Back
    widgets::PictureButton *Command2 = nullptr;    // Finish (final assessment, survey)
    widgets::PictureButton *Finish_Btn = nullptr;  // Finish (pre-test)
    widgets::PictureButton *Command3 = nullptr;    // repository
    widgets::PictureButton *Next_Btn = nullptr;
    widgets::PictureButton *Submit_Btn = nullptr;
    widgets::PictureButton *Exit_Btn = nullptr;
    widgets::PictureButton *Command4 = nullptr;  // exit at the top right
    QLabel *Picture4 = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QWidget *Picture1 = nullptr;
    QWidget *Picture2 = nullptr;
    QLabel *Picture3 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QRadioButton *Option[10] = {};  // Option[1] .. Option[9]
    QCheckBox *Check[10] = {};      // Check[1] .. Check[9]
    QPlainTextEdit *Text1 = nullptr;

    // Places and sizes in twips, as the layout rules compute them.
    struct TwipBox {
        int left = 0, top = 0, width = 0, height = 0;
    };
    TwipBox Place(const QWidget *control) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool OnUserClose() override;

private:
    enum class Look { Rest, Hover, Disabled };
    static constexpr unsigned kLabelText = 0x00A6620D;      // button label text at rest, hover background
    static constexpr unsigned kLabelDisabled = 0x00876955;  // 5.6 : 1 on white
    // The constructor's steps, from the back to the front.
    void MakeTestBar();
    void MakeButtons();
    void MakeQuestionArea();
    void MakeQuestionLabels();
    void MakeAnswerControls();
    void SetKeyboardOrder();
    bool m_focusOnNext = false;  // the answers were locked with the keyboard in the question
    bool m_focusMarked = false;  // ... on a Submit that showed its focus mark
    void SetPlace(QWidget *control, int left, int top, int width, int height);
    void SetLabelLook(widgets::PictureButton *b, Look look);
    void SetButtonText(widgets::PictureButton *b, const QString &text);
    void PlaceAnswers(const QStringList &answers, bool multipleChoice);
    void ClearChoices();
    void PlayClick();
    QAbstractButton *AnswerControl(bool multipleChoice, int number) const;
    // An arrow key on an answer: focus goes to the next (Down, Right) or previous (Up, Left)
    // answer on show. False when the control is no answer of the question.
    bool MoveBetweenAnswers(QAbstractButton *from, int key);

    TestEngine *m_engine = nullptr;
    core::TestKind m_kind = core::TestKind::PreTest;
    QButtonGroup *m_options = nullptr;
    int m_picture1Height = 5325;  // twips
    int m_picture2Height = 5535;
    bool m_inModal = false;    // ShowModal's loop is running (the window may be hidden already)
    bool m_showAgain = false;  // a test started while that loop was ending
};

}  // namespace lumo::assessment
