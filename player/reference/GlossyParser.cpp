#include "player/reference/GlossyParser.h"

#include "platform/files/Files.h"
#include "platform/text/Text.h"

namespace lumo::GlossyParser {

void Parser::Feed(QChar c)
{
    switch (c.unicode()) {
    case u'^':
    case u'%':
        // A term still open when the next heading or term starts has no definition: it stands
        // on its own with an empty one rather than running into the next name.
        if (!m_term.isEmpty())
            EmitTerm();
        m_part = c == u'^' ? Part::Letter : Part::Term;
        return;
    case u'~': m_part = Part::Definition; return;
    case u'\r':
    case u'\n': return;
    default: break;
    }
    switch (m_part) {
    case Part::None:
        return;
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
    if (!m_term.isEmpty())
        EmitTerm();
    if (!m_definition.isEmpty())
        EmitDefinition();
    if (!m_letter.isEmpty())
        EmitLetter();
}

void Parser::EmitLetter()
{
    m_data.rows.push_back({RowKind::Spacer, {}, {}});
    m_data.rows.push_back({RowKind::Heading, m_letter, {}});
    m_data.index.push_back({m_letter, int(m_data.rows.size()) - 1});
    m_letter.clear();
}

void Parser::EmitTerm()
{
    m_data.rows.push_back({RowKind::Spacer, {}, {}});
    m_data.rows.push_back({RowKind::Term, QStringLiteral(" "), m_term});
    m_term.clear();
}

void Parser::EmitDefinition()
{
    for (QString &line : WrapDefinition(m_definition, m_measure))
        m_data.rows.push_back({RowKind::DefinitionLine, {}, std::move(line)});
    m_definition.clear();
}

std::vector<QString> WrapDefinition(const QString &definition, const TextMeasure &measure)
{
    std::vector<QString> lines;
    qsizetype pos = 0;
    const qsizetype n = definition.size();
    while (pos < n) {
        QString line(definition.at(pos++));
        for (;;) {
            if (pos >= n)
                break;
            if (measure.WidthTwips(line) >= kCutAtTwips) {
                // Cut inside a word: the word goes whole to the next line when a blank before
                // it allows; a word longer than a line is still cut.
                const qsizetype blank = line.lastIndexOf(u' ');
                if (definition.at(pos) != u' ' && blank > 0) {
                    pos -= line.size() - blank - 1;
                    line.truncate(blank);
                }
                break;
            }
            line += definition.at(pos++);
            if (pos < n && definition.at(pos) == u' ' && measure.WidthTwips(line) > kWrapAfterTwips) {
                ++pos;  // the blank at the break is dropped
                break;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

GlossaryData ParseGlossary(const QString &text, const TextMeasure &measure)
{
    Parser parser(measure);
    for (QChar c : text)
        parser.Feed(c);
    parser.Finish();
    return parser.Take();
}

GlossaryData LoadGlossary(const QString &programFolder, const TextMeasure &measure)
{
    const auto bytes = text::ReadFileBytes(files::Join(programFolder, QStringLiteral("\\Glossary.txt")));
    if (!bytes)
        return {};
    return ParseGlossary(text::DecodeText(*bytes), measure);
}

} // namespace lumo::GlossyParser
