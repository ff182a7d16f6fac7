#pragma once
// Question files: the questions of every test of the open course, read once when the course
// is prepared (and again after a registration) into one table per test slot.
//
// Slots: 0 pre-test, 1 .. M module tests ("Module<i>.txt"), M + 1 final assessment, M + 2
// survey, M being the number of modules. A file is stored scrambled; its bytes go through
// ScrambleText, are decoded like every 8-bit text file, and are then read character by
// character: three characters of ask count, then a body of marked sections:
//   ^ new question   # new question whose next character is its number of correct answers
//   @ new answer     | remark     ~ feedback     * spare     line feed dropped
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace lumo::core {
struct PlayerState;
}

namespace lumo::assessment {

struct QuestionRecord {
    QString text;
    QStringList answers;            // file order; empty for a free-text question
    QString remark;                 // shown second after Submit in a module test
    QString feedback;               // shown first after Submit in a module test
    QString spare;                  // read and kept, never shown
    std::int16_t correctCount = 0;  // 0 single choice (answer 0 correct); k: answers 0..k-1 correct
};

// The questions of one test slot.
struct QuestionSlot {
    bool fileFound = false;
    std::int16_t askCount = 0;              // questions presented per run; 0 without a file
    std::vector<QuestionRecord> questions;  // file order, at most kMaxQuestions
    bool truncated = false;                 // the file held more questions than the table

    std::int16_t questionCount() const { return static_cast<std::int16_t>(questions.size()); }
};

// The question tables of the open course (a member of PlayerState).
struct QuestionTables {
    int moduleCount = 0;                  // M
    std::vector<QuestionSlot> testSlots;  // 0 .. M + 2 once loaded; empty before

    int PreTestSlot() const { return 0; }
    int ModuleSlot(int moduleNumber) const { return moduleNumber + 1; }
    int FinalSlot() const { return moduleCount + 1; }
    int SurveySlot() const { return moduleCount + 2; }
    // The slot's table, or nullptr for a number outside the course's slots.
    const QuestionSlot *Slot(int slot) const;
};

namespace QFileParser {

inline constexpr int kMaxQuestions = 201;

// What one question file holds.
struct ParsedQuestionFile {
    std::int16_t askCount = 0;
    std::vector<QuestionRecord> questions;
    bool truncated = false;  // questions beyond the 201st were dropped
};

// Reads a question file's text, already unscrambled and decoded. Never fails: malformed input
// gives what can be read of it (see the .cpp for each case).
ParsedQuestionFile ParseQuestionText(const QString &text);
// Reads a question file's bytes as stored (scrambled).
ParsedQuestionFile ParseQuestionFile(const QByteArray &storedBytes);

// The slot's file inside the course folder, written the Windows way
// ("\Content\Questions\Module3.txt"); empty outside 0 .. moduleCount + 2.
QString QuestionFileName(int slot, int moduleCount);

// Builds the tables of a course folder with moduleCount modules from its question files;
// a missing or unreadable file leaves its slot empty.
QuestionTables ReadQuestionTables(const QString &courseFolder, int moduleCount);
// Rebuilds state.questions for the open course (M = moduleUpper + 1 of the content index).
void LoadQuestionFiles(core::PlayerState &state);

}  // namespace QFileParser
}  // namespace lumo::assessment
