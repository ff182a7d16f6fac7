#pragma once
// GlossyParser: reads the glossary file ("\Glossary.txt" in the program folder) into the rows
// of the glossary's term list and its letter index. The file is a small markup: "^" starts a
// letter heading (one character each), "%" a term, "~" the definition of the term before it;
// line breaks carry no meaning and text before the first marker is dropped.
//
// Definitions are wrapped into lines of the list's second column: a line breaks at the first
// blank met after it has grown past 7300 twips (the blank dropped) and is cut inside a word
// when it reaches 8000 twips. Widths come through TextMeasure so this stays widget-free.
#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

namespace lumo::reference::GlossyParser {

enum class RowKind : quint8 { Spacer, Heading, Term, DefinitionLine };

// One row of the term list: first column (the letter of a heading, one blank for a term),
// second column (the term or one definition line).
struct GlossaryRow {
    RowKind kind = RowKind::Spacer;
    QString first;
    QString second;
    bool operator==(const GlossaryRow &) const = default;
};

// One letter of the index: its text and the row (0-based in `rows`) that holds its heading.
struct IndexEntry {
    QString letter;
    int row = 0;
    bool operator==(const IndexEntry &) const = default;
};

// The glossary as the list shows it. The texts of all rows lie one after the other in `text`;
// a row names its piece by place and length, so the whole takes a few bytes a row beyond the
// file's own text, however many entries it holds.
struct GlossaryData {
    struct Row {
        RowKind kind = RowKind::Spacer;
        quint32 start = 0;
        quint32 length = 0;
    };
    QString text;
    std::vector<Row> rows;
    std::vector<IndexEntry> index;

    // The heading's letter, the term or the definition line of a row; empty for a spacer.
    QStringView Text(size_t row) const { return QStringView(text).mid(rows[row].start, rows[row].length); }
    GlossaryRow RowAt(size_t row) const;
    std::vector<GlossaryRow> Rows() const;
};

// Width of a text in twips, in the glossary's list font.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual double WidthTwips(const QString &text) const = 0;
};

inline constexpr double kWrapAfterTwips = 7300;
inline constexpr double kCutAtTwips = 8000;

// Widths of single characters, each measured once: a wrap sums them, so its cost grows with
// the length of the text, not with the square of a line's.
class CharacterWidths {
public:
    explicit CharacterWidths(const TextMeasure &measure) : m_measure(measure) {}
    double Of(QStringView character);

private:
    const TextMeasure &m_measure;
    std::vector<double> m_bmp;  // by code unit, < 0 while not measured
    QHash<QString, double> m_other;
};

// Character-by-character reader. Feed every character (a whole one: a letter with its accents,
// a character outside the Basic Multilingual Plane), then Finish.
class Parser {
public:
    explicit Parser(const TextMeasure &measure) : m_widths(measure) {}
    void Feed(QStringView character);
    void Feed(QChar c) { Feed(QStringView(&c, 1)); }
    // Emits whatever is still being collected at the end of the file, in file order: a
    // letter heading, then a trailing term and its definition.
    void Finish();
    GlossaryData Take() { return std::move(m_data); }

private:
    enum class Part { None, Letter, Term, Definition };
    void EmitLetter();
    void EmitTerm();
    void EmitDefinition();
    void AddRow(RowKind kind, QStringView text);

    CharacterWidths m_widths;
    GlossaryData m_data;
    Part m_part = Part::None;
    QString m_letter, m_term, m_definition;
};

// Splits a definition into the lines of the list's second column by the wrap rule above,
// whole characters at a time; each line is handed over as a piece of the definition.
void WrapDefinition(QStringView definition, CharacterWidths &widths, const std::function<void(QStringView)> &line);
std::vector<QString> WrapDefinition(const QString &definition, const TextMeasure &measure);

// Parses a whole glossary text.
GlossaryData ParseGlossary(const QString &text, const TextMeasure &measure);

// Reads programFolder + "\Glossary.txt" (8-bit text, not scrambled). A missing file gives an
// empty glossary.
GlossaryData LoadGlossary(const QString &programFolder, const TextMeasure &measure);

}  // namespace lumo::reference::GlossyParser
