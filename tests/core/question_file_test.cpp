// Question files: the grammar, malformed input, the table limit and the slots of a course.
#include "platform/text/Text.h"
#include "player/assessment/QuestionFile.h"
#include "player/core/PlayerState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::assessment;
using namespace lumo::core;
using QFileParser::ParseQuestionFile;
using QFileParser::ParseQuestionText;

namespace {

// Follows question files from stored bytes to the slot tables of a course. Test text is written
// plainly and passed through Stored, because ParseQuestionFile unscrambles its input before
// decoding and parsing it; ParseQuestionText starts from characters and skips that step. The
// grammar cases compare the parsed records field by field. The slot tests then check how a slot
// number and the module count select a file name, and load real files from a temporary folder.
QByteArray Stored(const QByteArray &plain) { return text::ScrambleText(plain); }

}  // namespace

TEST(QuestionFile, ExampleOfTwoQuestions)
{
    // "002" is the ask count. "#2" opens a question with two correct answers, each "@" adds an
    // answer, "~" starts the feedback, and "^" opens a question whose correct count is 0.
    const auto f = ParseQuestionFile(Stored(
        "002#2Which of these are colours?@Red@Blue@Table~Red and blue are colours.^Any comments on this module?"));
    EXPECT_EQ(f.askCount, 2);
    ASSERT_EQ(f.questions.size(), 2u);
    const QuestionRecord &mc = f.questions[0];
    EXPECT_EQ(mc.text, "Which of these are colours?");
    EXPECT_EQ(mc.correctCount, 2);
    EXPECT_EQ(mc.answers, (QStringList{"Red", "Blue", "Table"}));
    EXPECT_EQ(mc.feedback, "Red and blue are colours.");
    const QuestionRecord &free = f.questions[1];
    EXPECT_EQ(free.text, "Any comments on this module?");
    EXPECT_TRUE(free.answers.isEmpty());
    EXPECT_EQ(free.correctCount, 0);
}

TEST(QuestionFile, Sections)
{
    struct Case {
        const char *name;
        QByteArray plain;
        int askCount;
        int questions;
        QString text, remark, feedback, spare;
        QStringList answers;
        int correctCount;
    };
    // Line feeds are dropped wherever they stand, so in "#\n2Q" the 2 still counts as the digit
    // after "#" and the text is "Q". Carriage returns and blanks are kept. The character after "#"
    // is consumed even when it is no digit: "#xQ" gives the text "Q" and a count of 0. A lone "#"
    // still opens a question, with every field empty.
    const Case cases[] = {
        {"single choice", "001^Q?@A@B", 1, 1, "Q?", "", "", "", {"A", "B"}, 0},
        {"three correct of four", "004#3Q@a@b@c@d", 4, 1, "Q", "", "", "", {"a", "b", "c", "d"}, 3},
        {"digit 0 behaves like ^", "001#0Q@a", 1, 1, "Q", "", "", "", {"a"}, 0},
        {"CR LF line ends keep CR only",
         "001\r\n^Line one\r\nLine two\r\n@A\r\n",
         1,
         1,
         "Line one\rLine two\r",
         "",
         "",
         "",
         {"A\r"},
         0},
        {"two feedback sections append", "001^Q~first ~second", 1, 1, "Q", "", "first second", "", {}, 0},
        {"remark, feedback, spare", "001^Q@A|rem~fb*sp", 1, 1, "Q", "rem", "fb", "sp", {"A"}, 0},
        {"line feed between # and digit", "001#\n2Q@a@b", 1, 1, "Q", "", "", "", {"a", "b"}, 2},
        {"text before the first question ignored", "001junk@x|y~z*w^Q", 1, 1, "Q", "", "", "", {}, 0},
        {"blanks kept", "001^ Q @ A ", 1, 1, " Q ", "", "", "", {" A "}, 0},
        {"non-digit after # is single choice and dropped", "001#xQ@a", 1, 1, "Q", "", "", "", {"a"}, 0},
        {"# as last character", "001#", 1, 1, "", "", "", "", {}, 0},
        {"ask count larger than the file", "009^Q", 9, 1, "Q", "", "", "", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = ParseQuestionFile(Stored(c.plain));
        EXPECT_EQ(f.askCount, c.askCount);
        // Must stop the test on a mismatch, as the next line indexes the first question.
        ASSERT_EQ(f.questions.size(), size_t(c.questions));
        const QuestionRecord &q = f.questions[0];
        EXPECT_EQ(q.text, c.text);
        EXPECT_EQ(q.remark, c.remark);
        EXPECT_EQ(q.feedback, c.feedback);
        EXPECT_EQ(q.spare, c.spare);
        EXPECT_EQ(q.answers, c.answers);
        EXPECT_EQ(q.correctCount, c.correctCount);
        EXPECT_FALSE(f.truncated);
    }
}

TEST(QuestionFile, MalformedHeads)
{
    struct Case {
        const char *plain;
        int askCount;
        size_t questions;
    };
    // The first three characters are always taken as the count, whatever they are. A leading
    // number is used, so "5x " gives 5, and "abc" gives 0. A negative count is passed on
    // unchanged, and the count is not limited to the questions found.
    const Case cases[] = {
        {"", 0, 0},       {"0", 0, 0},     {"12", 12, 0}, {"abc^Q", 0, 1},
        {"-05^Q", -5, 1}, {"5x ^Q", 5, 1}, {"1^Q", 1, 0},  // the "^" is one of the three count characters
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plain);
        // Parsed from characters directly, so the short heads reach the grammar without the
        // unscrambling step.
        const auto f = ParseQuestionText(QString::fromLatin1(c.plain));
        EXPECT_EQ(f.askCount, c.askCount);
        EXPECT_EQ(f.questions.size(), c.questions);
    }
}

TEST(QuestionFile, MoreThan201QuestionsKeepsTheFirst201)
{
    QByteArray plain = "010";
    // Numbered 0 to 204, so the 201 kept ones end at Q200 and four are dropped.
    for (int i = 0; i < 205; ++i)
        plain += "^Q" + QByteArray::number(i) + "@A" + QByteArray::number(i) + "~F";
    const auto f = ParseQuestionFile(Stored(plain));
    ASSERT_EQ(f.questions.size(), 201u);
    EXPECT_TRUE(f.truncated);
    EXPECT_EQ(f.questions.back().text, "Q200");
    EXPECT_EQ(f.questions.back().answers, QStringList{"A200"});
    // Feedback sections append, so if the four dropped questions leaked into this one it would
    // read "FFFFF", and its answers would run on to A204.
    EXPECT_EQ(f.questions.back().feedback, "F");  // later sections do not reach the last kept question
}

TEST(QuestionFile, TextsAreDecodedAfterUnscrambling)
{
    // Windows-1252 bytes (e acute, middle dot) and UTF-8 both come out as the same characters.
    const auto cp = ParseQuestionFile(Stored("001^Caf\xE9 \xB7"));
    ASSERT_EQ(cp.questions.size(), 1u);
    EXPECT_EQ(cp.questions[0].text, QString::fromUtf8("Café ·"));
    const auto utf8 = ParseQuestionFile(Stored("001^Caf\xC3\xA9 \xC2\xB7"));
    ASSERT_EQ(utf8.questions.size(), 1u);
    EXPECT_EQ(utf8.questions[0].text, QString::fromUtf8("Café ·"));
    // Unscrambled bytes are not read as a question file.
    EXPECT_TRUE(ParseQuestionFile("001^Q@A").questions.empty());
}

TEST(QuestionFile, SlotFileNames)
{
    // The second argument is the module count n: slot 0 is the pre-test, 1 to n are the modules, n
    // + 1 is the final test and n + 2 the survey. With n = 3, slot 4 is therefore the final test
    // and not Module4. Numbers outside 0 to n + 2 give an empty name.
    EXPECT_EQ(QFileParser::QuestionFileName(0, 3), "\\Content\\Questions\\PreTestQuestions.txt");
    EXPECT_EQ(QFileParser::QuestionFileName(3, 3), "\\Content\\Questions\\Module3.txt");
    EXPECT_EQ(QFileParser::QuestionFileName(12, 12), "\\Content\\Questions\\Module12.txt");
    EXPECT_EQ(QFileParser::QuestionFileName(4, 3), "\\Content\\Questions\\FinalQuestions.txt");
    EXPECT_EQ(QFileParser::QuestionFileName(5, 3), "\\Content\\Questions\\SurveyQuestions.txt");
    EXPECT_EQ(QFileParser::QuestionFileName(6, 3), "");
    EXPECT_EQ(QFileParser::QuestionFileName(-1, 3), "");
}

TEST(QuestionFile, LoadsEverySlotOfACourseWithoutRegardToCase)
{
    QTemporaryDir dir;
    PlayerState state;
    state.programFolder = dir.path();
    state.courseFolderName = QStringLiteral("\\Demo_PCK");
    // This is the index of the last module, so 2 yields three modules and 3 + 3 = 6 slots.
    state.content.moduleUpper = 2;  // three modules
    // The folder names, like several file names below, differ in case from those QuestionFileName
    // returns, which matters on a file system that tells case apart.
    const QString q = dir.path() + "/Demo_PCK/content/QUESTIONS/";
    test::writeFile(q + "pretestquestions.txt", Stored("001^Pre"));
    test::writeFile(q + "Module1.txt", Stored("002^M1a^M1b"));
    test::writeFile(q + "module3.TXT", Stored("001^M3"));
    test::writeFile(q + "FinalQuestions.txt", Stored("001^Fin"));
    test::writeFile(q + "SurveyQuestions.txt", Stored("001^Sur"));
    // Slot 4 belongs to the final test here, so this file must not turn up in any slot.
    test::writeFile(q + "Module4.txt", Stored("001^not a slot of this course"));

    QFileParser::LoadQuestionFiles(state);
    const QuestionTables &t = *state.questions;
    ASSERT_EQ(t.testSlots.size(), 6u);
    EXPECT_EQ(t.FinalSlot(), 4);
    EXPECT_EQ(t.SurveySlot(), 5);
    // The null entry is slot 2: no Module2.txt was written. A missing file leaves its slot empty
    // without moving the later ones down.
    const char *first[] = {"Pre", "M1a", nullptr, "M3", "Fin", "Sur"};
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        const QuestionSlot &slot = *t.Slot(s);
        if (!first[s]) {
            EXPECT_FALSE(slot.fileFound);
            EXPECT_EQ(slot.askCount, 0);
            EXPECT_EQ(slot.questionCount(), 0);
            continue;
        }
        EXPECT_TRUE(slot.fileFound);
        // Guards the access to the first question on the next line.
        ASSERT_GE(slot.questionCount(), 1);
        EXPECT_EQ(slot.questions[0].text, first[s]);
    }
    EXPECT_EQ(t.Slot(1)->askCount, 2);
    EXPECT_EQ(t.Slot(1)->questionCount(), 2);
    // Slot returns null outside the table, so callers with an unchecked number have to test the
    // pointer.
    EXPECT_EQ(t.Slot(6), nullptr);
    EXPECT_EQ(t.Slot(-1), nullptr);

    // A reload rebuilds from scratch: a removed file empties its slot.
    QFile::remove(q + "module3.TXT");
    QFileParser::LoadQuestionFiles(state);
    // Reached through state.questions again and not through t, which was bound before the reload.
    EXPECT_FALSE(state.questions->Slot(3)->fileFound);
    EXPECT_EQ(state.questions->Slot(3)->questionCount(), 0);
}

TEST(QuestionFile, CourseWithoutModulesHasThreeSlots)
{
    QTemporaryDir dir;
    // Neither the course folder nor any module exists, yet the result still has the 0 + 3 fixed
    // slots, with the final test right after the pre-test.
    const auto t = QFileParser::ReadQuestionTables(dir.path() + "/missing_PCK", 0);
    ASSERT_EQ(t.testSlots.size(), 3u);
    EXPECT_EQ(t.FinalSlot(), 1);
    EXPECT_EQ(t.SurveySlot(), 2);
    for (const auto &s : t.testSlots)
        EXPECT_FALSE(s.fileFound);
}
