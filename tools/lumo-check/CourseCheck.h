#pragma once
// lumo-check's work: one course package looked at the way the player reads it (page count,
// content index, test testSlots) plus the problems its author should fix.
#include "player/core/ContentIndex.h"
#include "player/core/CourseScan.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace lumo::check {

struct SlotReport {
    int slot = 0;
    QString file;  // the file's name inside "\Content\Questions"
    bool fileFound = false;
    int askCount = 0;
    int questionCount = 0;
};

struct CourseReport {
    core::CourseEntry course;
    int pageCount = -1;
    std::vector<core::ModuleEntry> modules;  // only the modules found (none when the index is empty)
    std::vector<SlotReport> testSlots;
    QStringList problems;
};

// What a question file holds, as the player's question-file reader reads it: its ask count (the
// first three characters) and its number of questions, from the file's bytes as stored
// (scrambled).
struct QuestionCount {
    bool askCountValid = false;  // the first three characters are digits
    int askCount = 0;
    int questionCount = 0;
    bool truncated = false;  // more questions than the player's table holds
};
QuestionCount CountQuestions(const QByteArray &storedBytes);

// The plain text of a page, crudely: groups that hold no page text, control words and braces
// removed, escaped characters decoded, middle dots dropped as the player drops them.
QString PlainTextOfRtf(const QByteArray &rtf);
// The first position at or after from where the text holds the link text as a whole word, case
// mattering, as the player locates link texts on a page; -1 when there is none. The player
// skips an occurrence at position 0.
qsizetype FindLinkText(const QString &page, const QString &linkText, qsizetype from = 1);

CourseReport CheckCourse(const QString &programFolder, const core::CourseEntry &course);

QJsonObject ToJson(const CourseReport &report);
QString ToText(const CourseReport &report);

}  // namespace lumo::check
