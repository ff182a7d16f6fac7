#pragma once
// Pictures and documents of the demo courses: page illustrations, each course's splash
// picture, and small PDF documents for the repositories.
#include <QImage>
#include <QString>
#include <QStringList>

namespace lumo::skintool {

// Names of every illustration DrawIllustration knows ("coffee_cup", "brew_ratio", ...).
QStringList IllustrationNames();
// The illustration of that name, or a null image for an unknown name.
QImage DrawIllustration(const QString &name);
// A course's splash picture (6315 x 6330 twips) carrying the course's title.
QImage DrawCourseSplash(const QString &title, const QString &motif);
// Renders a plain-text source as a one- or two-page PDF: the first line is the title, lines
// with "|" are table rows (the first of a run is the header), "- " lines are bullets, other
// lines paragraphs. False when the source cannot be read or the PDF cannot be written.
bool WritePdf(const QString &sourcePath, const QString &pdfPath, QString *error);

}  // namespace lumo::skintool
