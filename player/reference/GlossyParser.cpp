#include "player/reference/GlossyParser.h"

#include "platform/files/Files.h"
#include "platform/text/Text.h"

#include <QTextBoundaryFinder>

namespace lumo::reference::GlossyParser {

namespace {

// Calls each with every whole character (grapheme cluster) of the text, in order.
template <class Each>
void ForEachCharacter(QStringView text, Each &&each)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        each(text.mid(start, end - start));
        start = end;
    }
}

}  // namespace

GlossaryRow GlossaryData::RowAt(size_t row) const
{
    const QString t = Text(row).toString();
    switch (rows[row].kind) {
    case RowKind::Heading: return {RowKind::Heading, t, {}};
    case RowKind::Term: return {RowKind::Term, QStringLiteral(" "), t};
    case RowKind::DefinitionLine: return {RowKind::DefinitionLine, {}, t};
    case RowKind::Spacer: break;
    }
    return {};
}

std::vector<GlossaryRow> GlossaryData::Rows() const
{
    std::vector<GlossaryRow> all;
    all.reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        all.push_back(RowAt(r));
    return all;
}

double CharacterWidths::Of(QStringView c)
{
    if (c.size() == 1) {
        if (m_bmp.empty())
            m_bmp.assign(0x10000, -1.0);
        double &w = m_bmp[c.front().unicode()];
        if (w < 0)
            w = m_measure.WidthTwips(c.toString());
        return w;
    }
    const QString key = c.toString();
    auto it = m_other.constFind(key);
    if (it == m_other.constEnd())
        it = m_other.insert(key, m_measure.WidthTwips(key));
    return *it;
}

void Parser::Feed(QStringView c)
{
    if (c.size() == 1) {
        switch (c.front().unicode()) {
        case u'^':
        case u'%':
            // A term still open when the next heading or term starts has no definition: it
            // stands on its own with an empty one rather than running into the next name.
            if (!m_term.isEmpty())
                EmitTerm();
            m_part = c.front() == u'^' ? Part::Letter : Part::Term;
            return;
        case u'~': m_part = Part::Definition; return;
        case u'\r':
        case u'\n': return;
        default: break;
        }
    } else if (c == u"\r\n") {
        return;  // one character to the text, still only a line break
    }
    switch (m_part) {
    case Part::None: return;
    case Part::Letter:
        // A heading is one character: each further one starts a heading of its own.
        if (!m_letter.isEmpty())
            EmitLetter();
        if (!m_definition.isEmpty())
            EmitDefinition();
        m_letter += c;
        return;
    case Part::Term:
        if (!m_definition.isEmpty())
            EmitDefinition();
        if (!m_letter.isEmpty())
            EmitLetter();
        m_term += c;
        return;
    case Part::Definition:
        if (!m_term.isEmpty())
            EmitTerm();
        m_definition += c;
        return;
    }
}

void Parser::Finish()
{
    // A heading still collected always came before a term or definition still collected: a
    // character of a term or definition emits the heading before it.
    if (!m_letter.isEmpty())
        EmitLetter();
    if (!m_term.isEmpty())
        EmitTerm();
    if (!m_definition.isEmpty())
        EmitDefinition();
}

void Parser::AddRow(RowKind kind, QStringView text)
{
    m_data.rows.push_back({kind, quint32(m_data.text.size()), quint32(text.size())});
    m_data.text += text;
}

void Parser::EmitLetter()
{
    AddRow(RowKind::Spacer, {});
    AddRow(RowKind::Heading, m_letter);
    m_data.index.push_back({m_letter, int(m_data.rows.size()) - 1});
    m_letter.clear();
}

void Parser::EmitTerm()
{
    AddRow(RowKind::Spacer, {});
    AddRow(RowKind::Term, m_term);
    m_term.clear();
}

void Parser::EmitDefinition()
{
    WrapDefinition(m_definition, m_widths, [this](QStringView line) { AddRow(RowKind::DefinitionLine, line); });
    m_definition.clear();
}

void WrapDefinition(QStringView definition, CharacterWidths &widths, const std::function<void(QStringView)> &addLine)
{
    // The characters with their places and widths.
    struct Character {
        qsizetype start;
        double width;
        bool blank;
    };
    std::vector<Character> chars;
    ForEachCharacter(definition, [&](QStringView c) {
        chars.push_back({c.data() - definition.data(), widths.Of(c), c == u" "});
    });
    const size_t n = chars.size();
    const auto piece = [&](size_t from, size_t to) {
        const qsizetype end = to < n ? chars[to].start : definition.size();
        return definition.mid(chars[from].start, end - chars[from].start);
    };
    size_t pos = 0;
    while (pos < n) {
        const size_t first = pos++;
        double width = chars[first].width;
        size_t end = 0;    // the line is [first, end) once complete
        size_t blank = 0;  // the line's last blank after its first character, 0 for none
        for (;;) {
            if (pos >= n) {
                end = pos;
                break;
            }
            if (width >= kCutAtTwips) {
                // Cut inside a word: the word goes whole to the next line when a blank before
                // it allows; a word longer than a line is still cut.
                end = pos;
                if (!chars[pos].blank && blank > 0) {
                    end = blank;
                    pos = blank + 1;
                }
                break;
            }
            if (chars[pos].blank)
                blank = pos;
            width += chars[pos++].width;
            if (pos < n && chars[pos].blank && width > kWrapAfterTwips) {
                end = pos++;  // the blank at the break is dropped
                break;
            }
        }
        addLine(piece(first, end));
    }
}

std::vector<QString> WrapDefinition(const QString &definition, const TextMeasure &measure)
{
    CharacterWidths widths(measure);
    std::vector<QString> lines;
    WrapDefinition(definition, widths, [&](QStringView line) { lines.push_back(line.toString()); });
    return lines;
}

GlossaryData ParseGlossary(const QString &text, const TextMeasure &measure)
{
    Parser parser(measure);
    ForEachCharacter(text, [&](QStringView c) { parser.Feed(c); });
    parser.Finish();
    return parser.Take();
}

GlossaryData LoadGlossary(const QString &programFolder, const TextMeasure &measure)
{
    const auto bytes = files::ReadFile(files::Join(programFolder, QStringLiteral("\\Glossary.txt")));
    if (!bytes)
        return {};
    return ParseGlossary(text::DecodeText(*bytes), measure);
}

}  // namespace lumo::reference::GlossyParser
