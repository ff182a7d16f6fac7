/*
 * Sorts the interface texts of a course onto the windows that show them. Each entry carries a
 * window name, a control name, an index and a text; small lookup functions turn control and index
 * into the key the window's ApplyText expects, and an empty key means the entry is dropped. The
 * main routine walks the entries once and picks the window by name, while the course list has a
 * routine of its own because its texts are applied separately. No state is kept between calls
 * apart from the constant lookup tables.
 */
#include "player/mainwindow/windows/WindowTexts.h"

#include "player/assessment/windows/QuestionForm.h"
#include "player/assessment/windows/Status.h"
#include "player/core/windows/About.h"
#include "player/core/windows/CourseSelection.h"
#include "player/core/windows/Help.h"
#include "player/learners/windows/NewUserLogin.h"
#include "player/learners/windows/UserLogin.h"
#include "player/learners/windows/Welcome.h"
#include "player/reference/windows/Glossary.h"
#include "player/reference/windows/Repository.h"

#include <QHash>

namespace lumo::mainwindow {

using namespace core;
using namespace widgets;

namespace {
// Interface-text keys of the question window and the progress view, by the control they set.
QString QuestionFormKey(const ControlText &t)
{
    // An index missing from the table gives an empty string from value(), which the caller takes
    // as "no such text". Label7(3) becomes "Command2", while Label7(9) is skipped.
    static const QHash<int, QString> byLabel7{{0, "Command1"},   {3, "Command2"}, {2, "Command3"},
                                              {6, "Submit_Btn"}, {5, "Next_Btn"}, {4, "Exit_Btn"}};
    return t.control == QLatin1String("Label7") ? byLabel7.value(t.index) : QString();
}

QString StatusKey(const ControlText &t)
{
    // The same index means different keys under the two labels: Label2(5) is "Label1", but
    // Label1(5) is "Label6". The control name therefore has to be tested before the index is
    // looked up.
    static const QHash<int, QString> byLabel2{
        {5, "Label1"}, {2, "ModStatus"}, {3, "TopStatus"}, {1, "Command1"}, {0, "Command2"}};
    static const QHash<int, QString> byLabel1{{0, "Label2"}, {3, "Label3"}, {4, "Label4"}, {2, "Label5"},
                                              {5, "Label6"}, {6, "Label7"}, {1, "Label8"}};
    if (t.control == QLatin1String("Label2"))
        return byLabel2.value(t.index);
    if (t.control == QLatin1String("Label1"))
        return byLabel1.value(t.index);
    return {};
}

// The keys of the document and glossary windows, by their Label2 index.
QString RepositoryKey(const ControlText &t)
{
    static const QHash<int, QString> byLabel2{{5, "Title"},    {0, "Help_Btn"},  {1, "Detach_Btn"},
                                              {2, "View_Btn"}, {3, "Print_Btn"}, {4, "Cancel_Btn"}};
    return t.control == QLatin1String("Label2") ? byLabel2.value(t.index) : QString();
}

QString GlossaryKey(const ControlText &t)
{
    static const QHash<int, QString> byLabel2{{5, "Title"}, {0, "Print_Btn"}, {1, "Cancel_Btn"}};
    return t.control == QLatin1String("Label2") ? byLabel2.value(t.index) : QString();
}

QString HelpKey(const ControlText &t)
{
    if (t.control != QLatin1String("Label2"))
        return {};
    return t.index == 5 ? QStringLiteral("Title") : t.index == 1 ? QStringLiteral("Command1") : QString();
}
}  // namespace

// Entries for unknown windows are ignored. The repository and glossary pointers may be null, and
// their texts are then skipped; every other window named in the entries must be set, since its
// pointer is used unchecked.
void ApplyWindowTexts(const TextWindows &w, const std::vector<ControlText> &controls)
{
    for (const ControlText &t : controls) {
        if (t.window == QLatin1String("QuestionForm")) {
            if (const QString key = QuestionFormKey(t); !key.isEmpty())
                w.questionForm->ApplyText(key, t.text);
        } else if (t.window == QLatin1String("Status")) {
            if (const QString key = StatusKey(t); !key.isEmpty())
                w.status->ApplyText(key, t.text);
        } else if (t.window == QLatin1String("Help")) {
            if (const QString key = HelpKey(t); !key.isEmpty())
                w.help->ApplyText(key, t.text);
        } else if (t.window == QLatin1String("Repository")) {
            if (const QString key = RepositoryKey(t); !key.isEmpty() && w.repository)
                w.repository->ApplyText(key, t.text);
        } else if (t.window == QLatin1String("Glossary")) {
            if (const QString key = GlossaryKey(t); !key.isEmpty() && w.glossary)
                w.glossary->ApplyText(key, t.text);
        }
        // These windows get control and index as they stand and do their own mapping, except
        // About: there any control other than Label2 and Label1 sets "Close".
        if (t.window == QLatin1String("Welcome"))
            w.welcome->ApplyText(t.control, t.index, t.text);
        else if (t.window == QLatin1String("UserLogin"))
            w.userLogin->ApplyText(t.control, t.index, t.text);
        else if (t.window == QLatin1String("NewUserLogin"))
            w.newUserLogin->ApplyText(t.control, t.index, t.text);
        else if (t.window == QLatin1String("About"))
            w.about->ApplyText(t.control == QLatin1String("Label2")   ? QStringLiteral("Title")
                               : t.control == QLatin1String("Label1") ? QStringLiteral("Message")
                                                                      : QStringLiteral("Close"),
                               t.text);
    }
}

// The window name of an entry is not looked at, so the list passed in must hold the course list's
// controls only. A control without a mapping is passed on under its own name as the key.
void ApplyCourseSelectionTexts(CourseSelection &window, const std::vector<ControlText> &controls)
{
    for (const ControlText &t : controls) {
        const QString key = t.control == QLatin1String("Label2")      ? QStringLiteral("Title")
                            : t.control == QLatin1String("OKlbl")     ? QStringLiteral("Okay")
                            : t.control == QLatin1String("Cancellbl") ? QStringLiteral("Cancel")
                                                                      : t.control;
        window.ApplyText(key, t.text);
    }
}

}  // namespace lumo::mainwindow
