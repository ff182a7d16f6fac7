#include "player/assessment/QuestionFile.h"

#include "platform/files/Files.h"
#include "platform/text/Text.h"
#include "player/core/ContentIndex.h"
#include "player/core/PlayerState.h"

namespace lumo::assessment {

using namespace core;

const QuestionSlot *QuestionTables::Slot(int slot) const
{
    if (slot < 0 || slot >= static_cast<int>(testSlots.size()))
        return nullptr;
    return &testSlots[static_cast<size_t>(slot)];
}

namespace QFileParser {
namespace {

enum class Section { None, Text, CorrectCount, Answer, Remark, Feedback, Spare };

}  // namespace

// Malformed input, and what it gives:
// - fewer than three characters: the ask count is read from what there is, no questions;
// - an ask count that is not a number: read as far as it is one (blanks, a sign, digits), so
//   "abc" is 0 and "-05" is -5; a test with an ask count below 1 does not start;
// - a character after "#" that is not a digit: the question is single choice (0) and the
//   character is consumed like the digit would have been;
// - "#" as the last character: a question with an empty text, which the engine skips;
// - more than 201 questions: everything from the 202nd question on is ignored.
ParsedQuestionFile ParseQuestionText(const QString &text)
{
    ParsedQuestionFile out;
    const qsizetype head = std::min<qsizetype>(3, text.size());
    out.askCount = static_cast<std::int16_t>(core::ModuleInfo::LeadingNumber(QStringView(text).left(head)));

    Section section = Section::None;
    QuestionRecord *q = nullptr;  // the newest question; nullptr before the first or once full
    auto startQuestion = [&](Section next) {
        if (out.questions.size() >= static_cast<size_t>(kMaxQuestions)) {
            out.truncated = true;
            q = nullptr;
            section = Section::None;
            return;
        }
        out.questions.emplace_back();
        q = &out.questions.back();
        section = next;
    };

    for (qsizetype i = head; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'^': startQuestion(Section::Text); continue;
        case u'#': startQuestion(Section::CorrectCount); continue;
        case u'\n': continue;
        case u'@':
            if (q) {
                q->answers.append(QString());
                section = Section::Answer;
            }
            continue;
        case u'|':
            if (q)
                section = Section::Remark;
            continue;
        case u'~':
            if (q)
                section = Section::Feedback;
            continue;
        case u'*':
            if (q)
                section = Section::Spare;
            continue;
        default: break;
        }
        if (!q)
            continue;
        switch (section) {
        case Section::None: break;
        case Section::CorrectCount:
            q->correctCount = (c >= u'0' && c <= u'9') ? static_cast<std::int16_t>(c.unicode() - u'0') : 0;
            section = Section::Text;
            break;
        case Section::Text: q->text.append(c); break;
        case Section::Answer: q->answers.last().append(c); break;
        case Section::Remark: q->remark.append(c); break;
        case Section::Feedback: q->feedback.append(c); break;
        case Section::Spare: q->spare.append(c); break;
        }
    }
    return out;
}

ParsedQuestionFile ParseQuestionFile(const QByteArray &storedBytes)
{
    return ParseQuestionText(text::DecodeText(text::ScrambleText(storedBytes)));
}

QString QuestionFileName(int slot, int moduleCount)
{
    const QString folder = QStringLiteral("\\Content\\Questions\\");
    if (slot == 0)
        return folder + QStringLiteral("PreTestQuestions.txt");
    if (slot >= 1 && slot <= moduleCount)
        return folder + QStringLiteral("Module") + QString::number(slot) + QStringLiteral(".txt");
    if (slot == moduleCount + 1)
        return folder + QStringLiteral("FinalQuestions.txt");
    if (slot == moduleCount + 2)
        return folder + QStringLiteral("SurveyQuestions.txt");
    return {};
}

QuestionTables ReadQuestionTables(const QString &courseFolder, int moduleCount)
{
    QuestionTables tables;
    tables.moduleCount = std::max(0, moduleCount);
    tables.testSlots.resize(static_cast<size_t>(tables.moduleCount + 3));
    for (int slot = 0; slot < static_cast<int>(tables.testSlots.size()); ++slot) {
        const auto bytes = files::ReadFile(files::Join(courseFolder, QuestionFileName(slot, tables.moduleCount)));
        if (!bytes)
            continue;
        ParsedQuestionFile parsed = ParseQuestionFile(*bytes);
        QuestionSlot &s = tables.testSlots[static_cast<size_t>(slot)];
        s.fileFound = true;
        s.askCount = parsed.askCount;
        s.questions = std::move(parsed.questions);
        s.truncated = parsed.truncated;
    }
    return tables;
}

void LoadQuestionFiles(PlayerState &state)
{
    state.questions = ReadQuestionTables(state.CourseFolder(), state.content.moduleUpper + 1);
}

}  // namespace QFileParser
}  // namespace lumo::assessment
