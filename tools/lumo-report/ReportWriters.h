#pragma once
// The report's three forms: CSV for spreadsheets, JSON for programs, and one self-contained
// HTML page (a sortable table and one bar chart per module, nothing fetched from anywhere).
#include "ReportModel.h"

#include <QByteArray>

namespace lumo::report {

// The text of the final assessment's column: the player never stores its result.
inline constexpr const char *kFinalNotRecorded = "not recorded";
inline constexpr const char *kFinalNotRecordedWhy =
    "The final assessment is not graded and its answers are not stored, so there is no result to report.";

// RFC 4180: comma-separated, CRLF line ends, UTF-8 with a byte-order mark (so that
// spreadsheets read names in any script). Fields holding a comma, quote, line break or
// surrounding blanks are quoted, quotes doubled; a text that a spreadsheet would take for a
// formula (beginning with = + - @ or a control character) gets a leading apostrophe.
QByteArray WriteCsv(const CourseReport &report);
// One CSV field, quoted and guarded as above.
QString CsvField(const QString &text);

QByteArray WriteJson(const CourseReport &report);
QByteArray WriteHtml(const CourseReport &report);

}  // namespace lumo::report
