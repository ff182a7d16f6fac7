// The glossary reader: rows and letter index from the marker text, and definition wrapping.
#include "player/reference/GlossyParser.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumo::reference::GlossyParser;

namespace {

// Every character is 100 twips wide: a line passes 7300 twips at 74 characters and reaches
// 8000 at 80.
class FixedMeasure : public TextMeasure {
public:
    // size() counts UTF-16 units, not visible characters, so a character outside the Basic
    // Multilingual Plane measures 200 twips and the widths in the wrapping cases follow from
    // string length alone.
    double WidthTwips(const QString &text) const override { return 100.0 * text.size(); }
};

const FixedMeasure kMeasure;

// Builders for the expected rows, kept short so that a case reads like the table it describes. A
// term carries a single blank in its first column and its text in the second; a heading has its
// text in the first column, a definition line in the second.
GlossaryRow Sp() { return {RowKind::Spacer, {}, {}}; }
GlossaryRow H(const char *l) { return {RowKind::Heading, QString::fromUtf8(l), {}}; }
GlossaryRow T(const char *t) { return {RowKind::Term, QStringLiteral(" "), QString::fromUtf8(t)}; }
GlossaryRow D(const QString &d) { return {RowKind::DefinitionLine, {}, d}; }
GlossaryRow D(const char *d) { return D(QString::fromUtf8(d)); }

// Turns rows into one line of text for the failure message. The kind is used as an index into the
// names, so their order has to match the enumerators of RowKind, and a kind added there needs a
// name here or the lookup runs past the array.
std::string Describe(const std::vector<GlossaryRow> &rows)
{
    std::string s;
    for (const auto &r : rows) {
        static const char *kinds[] = {"sp", "H", "T", "D"};
        s += std::string(kinds[int(r.kind)]) + "[" + r.first.toStdString() + "|" + r.second.toStdString() + "] ";
    }
    return s;
}

// One glossary text with the rows and letter index it must give. An index entry holds the heading
// and its zero-based row, counted with the spacers: in "^A%Apple~A fruit.^B" the rows are spacer,
// A, spacer, Apple, definition, spacer, B, so A is at 1 and B at 6.
struct ParseCase {
    const char *name;
    QString text;
    std::vector<GlossaryRow> rows;
    std::vector<IndexEntry> index;
};

class GlossaryParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(GlossaryParse, RowsAndIndex)
{
    const ParseCase &c = GetParam();
    const GlossaryData g = ParseGlossary(c.text, kMeasure);
    EXPECT_EQ(g.Rows(), c.rows) << Describe(g.Rows());
    EXPECT_EQ(g.index, c.index);
}

// In these texts "^" starts headings, "%" a term and "~" its definition. Each heading and each
// term brings its own spacer row, while a definition follows directly. The lambda makes the case
// name part of the test name, so names must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Markup, GlossaryParse,
    ::testing::Values(
        ParseCase{
            "ThreeLetters",
            QStringLiteral("^A%Apple~A fruit.^B%Ball~A toy.^C"),
            {Sp(), H("A"), Sp(), T("Apple"), D("A fruit."), Sp(), H("B"), Sp(), T("Ball"), D("A toy."), Sp(), H("C")},
            {{"A", 1}, {"B", 6}, {"C", 11}}},
        ParseCase{
            "TwoHeadingsFromOneMarker", QStringLiteral("^AB"), {Sp(), H("A"), Sp(), H("B")}, {{"A", 1}, {"B", 3}}},
        ParseCase{"LineBreaksVanish",
                  QStringLiteral("^A\r\n%Ap\r\nple~A fr\nuit.\r\n^B"),
                  {Sp(), H("A"), Sp(), T("Apple"), D("A fruit."), Sp(), H("B")},
                  {{"A", 1}, {"B", 6}}},
        ParseCase{"TextBeforeFirstMarkerDropped",
                  QStringLiteral("Glossary 2024\r\n^A%Axe~A tool.^Z"),
                  {Sp(), H("A"), Sp(), T("Axe"), D("A tool."), Sp(), H("Z")},
                  {{"A", 1}, {"Z", 6}}},
        ParseCase{"TrailingTermAndDefinitionShown",
                  QStringLiteral("^A%Apple~A fruit.%Axe~A tool."),
                  {Sp(), H("A"), Sp(), T("Apple"), D("A fruit."), Sp(), T("Axe"), D("A tool.")},
                  {{"A", 1}}},
        ParseCase{
            "TrailingTermWithoutDefinition", QStringLiteral("^A%Apple"), {Sp(), H("A"), Sp(), T("Apple")}, {{"A", 1}}},
        // A term without definition keeps its own row and the next term its own.
        ParseCase{"TermWithoutDefinitionBeforeNextTerm",
                  QStringLiteral("%Apple%Ball~toy"),
                  {Sp(), T("Apple"), Sp(), T("Ball"), D("toy")},
                  {}},
        ParseCase{"TermWithoutDefinitionBeforeHeading",
                  QStringLiteral("^A%Apple^B%Ball~toy"),
                  {Sp(), H("A"), Sp(), T("Apple"), Sp(), H("B"), Sp(), T("Ball"), D("toy")},
                  {{"A", 1}, {"B", 5}}},
        ParseCase{"TermWithEmptyDefinitionMarker",
                  QStringLiteral("%Apple~%Ball~toy"),
                  {Sp(), T("Apple"), Sp(), T("Ball"), D("toy")},
                  {}},
        ParseCase{"SeveralTermsUnderOneLetter",
                  QStringLiteral("^A%a1~d1%a2~d2^B"),
                  {Sp(), H("A"), Sp(), T("a1"), D("d1"), Sp(), T("a2"), D("d2"), Sp(), H("B")},
                  {{"A", 1}, {"B", 9}}},
        // At the end of the file a heading still collected comes before the definition after it.
        ParseCase{"TrailingHeadingBeforeTrailingDefinition",
                  QStringLiteral("^A~A loose definition."),
                  {Sp(), H("A"), D("A loose definition.")},
                  {{"A", 1}}},
        // A heading is one whole character: one outside the Basic Multilingual Plane, or a
        // letter with a combining accent, is one heading.
        ParseCase{"HeadingOutsideTheBmp",
                  QStringLiteral("^\U0001F600%Smile~A face.^B"),
                  {Sp(), H("\U0001F600"), Sp(), T("Smile"), D("A face."), Sp(), H("B")},
                  {{"\U0001F600", 1}, {"B", 6}}},
        ParseCase{"DecomposedAccentedHeading",
                  QStringLiteral("^E\u0301%\u00c9clair~A cake."),
                  {Sp(), H("E\u0301"), Sp(), T("\u00c9clair"), D("A cake.")},
                  {{"E\u0301", 1}}},
        ParseCase{"Empty", QString(), {}, {}}, ParseCase{"OnlyMarkers", QStringLiteral("^%~\r\n"), {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// One definition and the lines it must be wrapped into, in order.
struct WrapCase {
    const char *name;
    QString definition;
    std::vector<QString> lines;
};

class GlossaryWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(GlossaryWrap, Lines)
{
    const WrapCase &c = GetParam();
    const auto lines = WrapDefinition(c.definition, kMeasure);
    EXPECT_EQ(lines, c.lines);
    // No character is lost: only blanks at the breaks are dropped.
    QString joined;
    for (const auto &l : lines)
        joined += l;
    // Blanks are removed from both sides because a break may drop one; every other character must
    // survive in its original order.
    EXPECT_EQ(joined.remove(u' '), QString(c.definition).remove(u' '));
}

// A word of n characters with no blank to break at, n times 100 twips wide.
QString X(int n) { return QString(n, u'x'); }

// Two limits work together: past 7300 twips the next blank ends the line, and at 8000 the line
// must end anyway. With 72 characters, a blank and 20 more, the blank comes at 7200, too early to
// break, but the second word reaches 8000, so the line goes back to that blank and the word moves
// down whole. With 70, a blank and 9, the line is exactly 8000 wide and the word ends there, so it
// stays.
INSTANTIATE_TEST_SUITE_P(
    Wrapping, GlossaryWrap,
    ::testing::Values(
        WrapCase{"ShortStaysOneLine", QStringLiteral("A fruit."), {QStringLiteral("A fruit.")}},
        // 74 characters are wider than 7300 twips: the next blank breaks the line and goes.
        WrapCase{"BreaksAtFirstBlankPast7300", X(74) + QStringLiteral(" tail"), {X(74), QStringLiteral("tail")}},
        // Blanks before 7300 twips do not break.
        WrapCase{"BlankBefore7300Kept", X(60) + QStringLiteral(" ") + X(5), {X(60) + QStringLiteral(" ") + X(5)}},
        WrapCase{"BlankAt7300ExactlyKept", X(73) + QStringLiteral(" ab"), {X(73) + QStringLiteral(" ab")}},
        // A word running to 8000 twips is cut there.
        WrapCase{"CutAt8000", X(85), {X(80), X(5)}},
        WrapCase{"WordReachingTheCutMovesWhole", X(72) + QStringLiteral(" ") + X(20), {X(72), X(20)}},
        WrapCase{"CutAtAWordsEndKeepsTheLine",
                 X(70) + QStringLiteral(" ") + X(9) + QStringLiteral(" z"),
                 {X(70) + QStringLiteral(" ") + X(9), QStringLiteral("z")}},
        WrapCase{"LastLineOfOneCharacter", X(81), {X(80), X(1)}}, WrapCase{"ExactlyEightyCharacters", X(80), {X(80)}},
        WrapCase{"SingleCharacter", QStringLiteral("x"), {QStringLiteral("x")}},
        WrapCase{"LongTextSeveralLines",
                 X(74) + QStringLiteral(" ") + X(74) + QStringLiteral(" end"),
                 {X(74), X(74), QStringLiteral("end")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GlossaryWrap, CutsBetweenWholeCharacters)
{
    // 85 characters outside the Basic Multilingual Plane, 200 twips each here: lines of 40,
    // never half of one.
    QString faces;
    for (int i = 0; i < 85; ++i)
        faces += QStringLiteral("\U0001F600");
    const auto lines = WrapDefinition(faces, kMeasure);
    // Stops the test here on a wrong count, since the checks below index the first and third line.
    ASSERT_EQ(lines.size(), 3u);
    // Forty characters of 200 twips fill 8000, and each takes two UTF-16 units, hence 80. The 85
    // characters split into 40, 40 and 5, which leaves 10 units for the last line.
    EXPECT_EQ(lines[0].size(), 80);
    EXPECT_EQ(lines[2].size(), 10);
    for (const QString &l : lines)
        EXPECT_FALSE(l.front().isLowSurrogate() || l.back().isHighSurrogate());
}

// The index must count wrapped lines as rows: the 85 characters take two definition rows, 4 and 5,
// so the spacer is row 6 and the heading Y row 7.
TEST(GlossaryWrapInParse, DefinitionLinesFollowTheTerm)
{
    const GlossaryData g = ParseGlossary(QStringLiteral("^W%Word~") + X(85) + QStringLiteral("^Y"), kMeasure);
    EXPECT_EQ(g.Rows(), (std::vector<GlossaryRow>{Sp(), H("W"), Sp(), T("Word"), D(X(80)), D(X(5)), Sp(), H("Y")}))
        << Describe(g.Rows());
    EXPECT_EQ(g.index.back().row, 7);
}

// The folder exists but is empty; loading must still return a usable glossary with no rows and no
// index.
TEST(GlossaryLoad, MissingFileGivesEmptyGlossary)
{
    QTemporaryDir tmp;
    const GlossaryData g = LoadGlossary(tmp.path(), kMeasure);
    EXPECT_TRUE(g.rows.empty());
    EXPECT_TRUE(g.index.empty());
}

TEST(GlossaryLoad, ReadsFileWhateverTheCaseAndCodePage)
{
    QTemporaryDir tmp;
    // The byte E9 is "é" in the Windows Western code page and is not valid UTF-8 before "~", so
    // the expected term shows which way the bytes were decoded.
    lumo::test::writeFile(tmp.path() + QStringLiteral("/GLOSSARY.TXT"), QByteArray("^C%Caf\xe9~Coffee.\r\n^D"));
    const GlossaryData g = LoadGlossary(tmp.path(), kMeasure);
    // Spacer, C, spacer, term, definition, spacer, D: seven rows, with the term at row 3. The
    // assertion guards the row access below.
    ASSERT_EQ(g.rows.size(), 7u);
    EXPECT_EQ(g.RowAt(3).second, QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(g.index.size(), 2u);
}

}  // namespace
