// The reader over every RTF file of the shared corpus: it never crashes, and its plain text
// (white space folded) matches LibreOffice's reference text closely.
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/core/RtfTextSink.h"
#include "rtf/Corpus.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <unordered_map>
#include <vector>

using namespace lumo;

namespace {

// Edit distance (insert, delete, replace) by Myers' bit-parallel method in blocks of 64
// characters of a: O(len(a) * len(b) / 64).
int EditDistance(const std::u16string &a, const std::u16string &b)
{
    if (a.empty())
        return static_cast<int>(b.size());
    if (b.empty())
        return static_cast<int>(a.size());
    const std::size_t m = a.size();
    const std::size_t blocks = (m + 63) / 64;
    std::unordered_map<char16_t, std::vector<std::uint64_t>> peq;
    for (std::size_t i = 0; i < m; ++i) {
        auto &v = peq[a[i]];
        if (v.empty())
            v.assign(blocks, 0);
        v[i / 64] |= std::uint64_t(1) << (i % 64);
    }
    const std::vector<std::uint64_t> none(blocks, 0);
    std::vector<std::uint64_t> pv(blocks, ~std::uint64_t(0)), mv(blocks, 0);
    std::vector<long> score(blocks);
    for (std::size_t k = 0; k < blocks; ++k)
        score[k] = static_cast<long>((k + 1) * 64);
    const std::uint64_t high = std::uint64_t(1) << 63;
    for (char16_t c : b) {
        auto it = peq.find(c);
        const std::vector<std::uint64_t> &eqs = it == peq.end() ? none : it->second;
        int hin = 1;  // the top row grows by one per column
        for (std::size_t k = 0; k < blocks; ++k) {
            std::uint64_t eq = eqs[k];
            const std::uint64_t p = pv[k], mm = mv[k];
            const std::uint64_t xv = eq | mm;
            if (hin < 0)
                eq |= 1;
            const std::uint64_t xh = (((eq & p) + p) ^ p) | eq;
            std::uint64_t ph = mm | ~(xh | p);
            std::uint64_t mh = p & xh;
            int hout = 0;
            if (ph & high)
                hout = 1;
            if (mh & high)
                hout = -1;
            ph <<= 1;
            mh <<= 1;
            if (hin < 0)
                mh |= 1;
            else if (hin > 0)
                ph |= 1;
            pv[k] = mh | ~(xv | ph);
            mv[k] = ph & xv;
            score[k] += hout;
            hin = hout;
        }
    }
    // The last block is padded past a's end: walk back up from its bottom row to row m.
    long d = score[blocks - 1];
    const std::size_t last = blocks - 1;
    for (std::size_t row = blocks * 64; row > m; --row) {
        const std::size_t bit = row - 1 - last * 64;
        if (pv[last] >> bit & 1)
            d -= 1;
        else if (mv[last] >> bit & 1)
            d += 1;
    }
    return static_cast<int>(d);
}

// White space folded to single spaces; pictures dropped; bullet glyphs made one (LibreOffice
// draws its own bullet in place of the file's).
std::u16string Fold(const QString &text)
{
    std::u16string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    bool space = false;
    for (QChar c : text) {
        char16_t u = c.unicode();
        if (u == 0xFEFF || u == 0xFFFC)
            continue;
        if (c.isSpace() || u == 0x2028 || u == 0x2029) {
            space = !out.empty();
            continue;
        }
        switch (u) {
        case 0x25CF:
        case 0x25E6:
        case 0x2043:
        case 0x25AA:
        case 0x25A0:
        case 0x25CB:
        case 0x2013: u = 0x2022; break;
        default: break;
        }
        if (space)
            out.push_back(u' ');
        space = false;
        out.push_back(u);
    }
    return out;
}

double Similarity(const std::u16string &a, const std::u16string &b)
{
    const std::size_t len = std::max(a.size(), b.size());
    if (len == 0)
        return 1.0;
    return 1.0 - static_cast<double>(EditDistance(a, b)) / static_cast<double>(len);
}

// Files whose LibreOffice reference is not what the page shows, with the reason.
const std::map<QString, const char *> &Exceptions()
{
    static const std::map<QString, const char *> e = {
        {"pd_table_nested_bad_itap", "LibreOffice shows no text at all for this malformed nested table"},
        {"rp_x2x_ted_faces", "LibreOffice gives Symbol-font letters as private-use characters"},
        {"ab_corner_cases_abiword", "LibreOffice recomputes date and page fields at conversion time"},
        {"rp_x2x_fields_format", "LibreOffice recomputes file-name and document fields at conversion time"},
        {"pd_formatting_word", "LibreOffice's text export includes hidden text, which is not shown"},
        {"tk_various_word", "LibreOffice's text export leaves out the text box's text, which the page shows "
                            "(its HTML export has it)"},
    };
    return e;
}

}  // namespace

TEST(RtfCorpus, EditDistanceMatchesTheDefinition)
{
    struct Case {
        const char16_t *a, *b;
        int d;
    };
    for (const Case &c : {Case{u"", u"abc", 3}, Case{u"kitten", u"sitting", 3}, Case{u"flaw", u"lawn", 2},
                          Case{u"same", u"same", 0}, Case{u"abc", u"", 3}})
        EXPECT_EQ(EditDistance(c.a, c.b), c.d) << std::u16string(c.a).size();
    // Across block boundaries: 150 characters, one changed, one removed, two added.
    std::u16string a(150, u'x'), b = a;
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = b[i] = static_cast<char16_t>(u'a' + i % 26);
    b[70] = u'#';
    b.erase(b.begin() + 10);
    b += u"yz";
    EXPECT_EQ(EditDistance(a, b), 4);
    EXPECT_EQ(EditDistance(b, a), 4);
}

TEST(RtfCorpus, TextMatchesLibreOfficeReference)
{
    LUMO_NEED_RTF_CORPUS();
    const QDir dir(test::RtfCorpusDir());
    const QStringList files = dir.entryList({"*.rtf"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 100) << "corpus not found in " << dir.path().toStdString();
    int compared = 0, good = 0, excepted = 0;
    double sum = 0;
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        QTextDocument doc;
        rtf::ReadRtf(f.readAll(), doc);  // every file, reference or not: it must not crash
        const QString base = name.chopped(4);
        QFile ref(dir.filePath("reference/" + base + ".lo.txt"));
        if (!ref.open(QIODevice::ReadOnly))
            continue;
        const double sim = Similarity(Fold(rtf::PlainText(doc)), Fold(QString::fromUtf8(ref.readAll())));
        if (Exceptions().count(base)) {
            ++excepted;
            std::printf("  %-32s %.3f (exception: %s)\n", qPrintable(base), sim, Exceptions().at(base));
            continue;
        }
        ++compared;
        sum += sim;
        if (sim >= 0.98)
            ++good;
        else
            std::printf("  %-32s %.3f\n", qPrintable(base), sim);
    }
    const double share = compared ? static_cast<double>(good) / compared : 0;
    const double mean = compared ? sum / compared : 0;
    std::printf("RTF corpus: %d files compared (%d exceptions), %d at >= 0.98 (%.1f%%), mean similarity %.4f\n",
                compared, excepted, good, share * 100, mean);
    EXPECT_GE(share, 0.97);
    EXPECT_GE(mean, 0.99);
}

// lumo-rtf text reads through the reader's text sink, without a document: its text is the
// document's, character for character, on every file (tables, merged cells and lists included).
TEST(RtfCorpus, TextSinkGivesTheDocumentsText)
{
    LUMO_NEED_RTF_CORPUS();
    const QDir dir(test::RtfCorpusDir());
    int same = 0;
    for (const QString &name : dir.entryList({"*.rtf"}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = f.readAll();
        QTextDocument doc;
        rtf::ReadRtf(data, doc);
        const QString viaText = QString::fromStdU16String(
            rtf::RtfToText(std::string_view(data.constData(), static_cast<std::size_t>(data.size()))));
        EXPECT_EQ(viaText, rtf::PlainText(doc)) << name.toStdString();
        same += viaText == rtf::PlainText(doc);
    }
    EXPECT_GE(same, 100);
}
