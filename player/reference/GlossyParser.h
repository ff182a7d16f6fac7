#pragma once
// GlossyParser: reads the glossary file ("\Glossary.txt" in the program folder) into the rows
// of the glossary's term list and its letter index. The file is a small markup: "^" starts a
// letter heading (one character each), "%" a term, "~" the definition of the term before it;
// line breaks carry no meaning and text before the first marker is dropped.
//
// Definitions are wrapped into lines of the list's second column: a line breaks at the first
// blank met after it has grown past 7300 twips (the blank dropped) and is cut inside a word
// when it reaches 8000 twips. Widths come through TextMeasure so this stays widget-free.
#include <QString>
#include <vector>

namespace lumo::GlossyParser {

enum class RowKind { Spacer, Heading, Term, DefinitionLine };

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

struct GlossaryData {
    std::vector<GlossaryRow> rows;
    std::vector<IndexEntry> index;
};

// Width of a text in twips, in the glossary's list font.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual double WidthTwips(const QString &text) const = 0;
};

inline constexpr double kWrapAfterTwips = 7300;
inline constexpr double kCutAtTwips = 8000;

// Character-by-character reader. Feed every character, then Finish.
class Parser {
public:
    explicit Parser(const TextMeasure &measure) : m_measure(measure) {}
    void Feed(QChar c);
    // Emits whatever is still being collected at the end of the file, in file order: a
    // trailing term, its definition and a letter heading are all shown.
    void Finish();
    GlossaryData Take() { return std::move(m_data); }

private:
    enum class Part { None, Letter, Term, Definition };
    void EmitLetter();
    void EmitTerm();
    void EmitDefinition();

    const TextMeasure &m_measure;
    GlossaryData m_data;
    Part m_part = Part::None;
    QString m_letter, m_term, m_definition;
};

// Splits a definition into the lines of the list's second column by the wrap rule above.
std::vector<QString> WrapDefinition(const QString &definition, const TextMeasure &measure);

// Parses a whole glossary text.
GlossaryData ParseGlossary(const QString &text, const TextMeasure &measure);

// Reads programFolder + "\Glossary.txt" (8-bit text, not scrambled). A missing file gives an
// empty glossary.
GlossaryData LoadGlossary(const QString &programFolder, const TextMeasure &measure);

} // namespace lumo::GlossyParser
