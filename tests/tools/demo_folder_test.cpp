// The built demo program folder (build/demo): skin pictures, sounds, interface text, glossary,
// help pages and the registration script.
#include "platform/files/Files.h"
#include "platform/skin/PictureNames.h"
#include "platform/text/Text.h"
#include "player/core/InterfaceText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSize>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace {

using lumo::test::binaryDir;
using lumo::test::binDir;

// Reads the demo program's files back from the build tree and holds them against the picture list,
// the interface text sections and the text loader that the lumo libraries supply. Tests on the
// DemoFolder fixture stop before their body when VB_Text.txt is absent, while the PictureList test
// needs no built folder. Small local readers take apart JPEG headers, WAV fields and the interface
// text, so a file is judged by its bytes as well as by what the player's loader makes of it. The
// registration test runs register.sh and lumo-reg as child processes, with a ScopedRegistry on a
// temporary directory.
QString DemoDir() { return binaryDir() + QStringLiteral("/demo"); }

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file, so callers notice
    // it through their own size, signature or content checks.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Width and height from a JPEG's start-of-frame segment.
std::optional<QSize> JpegSize(const QByteArray &jpeg)
{
    // The four-byte minimum comes first so that indexing is valid; FF D8 is the marker that starts
    // a JPEG.
    if (jpeg.size() < 4 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8)
        return std::nullopt;
    qsizetype i = 2;
    // The furthest byte read below is i + 8, so this bound keeps the reads inside a truncated
    // file.
    while (i + 9 < jpeg.size()) {
        if (uchar(jpeg[i]) != 0xFF)
            return std::nullopt;
        const uchar marker = uchar(jpeg[i + 1]);
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        // C0 to C3 are frame headers; C4 is a Huffman table, so the range must stop before it.
        // Height is stored ahead of width: bytes 02 58 03 20 from i + 5 mean 600 high and 800
        // wide, which QSize takes in the opposite order.
        if (marker >= 0xC0 && marker <= 0xC3)
            return QSize((uchar(jpeg[i + 7]) << 8) | uchar(jpeg[i + 8]),
                         (uchar(jpeg[i + 5]) << 8) | uchar(jpeg[i + 6]));
        // The stored length counts its own two bytes but not the marker's two. A first segment of
        // length 16 therefore moves i from 2 to 20.
        i += 2 + length;
    }
    return std::nullopt;
}

class DemoFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so an unbuilt folder gives
        // this one hint instead of a string of missing files. One file stands in for the whole
        // folder here.
        ASSERT_TRUE(QFileInfo(DemoDir() + QStringLiteral("/VB_Text.txt")).isFile())
            << "the demo program folder is not built: cmake --build build --target lumo_demo";
    }
};

TEST(PictureList, NamesAreUniqueWithoutRegardToCaseAndSpellingsShareOneFile)
{
    QSet<QString> seen;
    for (const QString &name : lumo::skin::AllPictureNames()) {
        EXPECT_TRUE(name.endsWith(QLatin1String(".jpg"))) << name.toStdString();
        // Comparing lower-case forms makes two names that differ only in letter case count as a
        // duplicate, since lookups ignore case.
        EXPECT_FALSE(seen.contains(name.toLower())) << "listed twice: " << name.toStdString();
        seen.insert(name.toLower());
    }
    // The windows name some files in two letter cases; both find the same picture.
    const std::pair<const char *, const char *> spellings[] = {
        {lumo::skin::kCC_okay_off, lumo::skin::kcc_okay_off},
        {lumo::skin::kCC_cancel_off, lumo::skin::kcc_cancel_off},
        {lumo::skin::kNextOff, lumo::skin::knextOff},
        {lumo::skin::kModuleMenu_ButtonOpenON, lumo::skin::kModuleMenu_ButtonOpenOn},
    };
    for (const auto &[a, b] : spellings) {
        const auto *pa = lumo::skin::FindPicture(QString::fromLatin1(a));
        // Must be fatal: two failed lookups would both be null and pass the equality check below.
        ASSERT_NE(pa, nullptr) << a;
        // Compares addresses, so both spellings must lead to the very same list entry, not to two
        // entries with equal content.
        EXPECT_EQ(pa, lumo::skin::FindPicture(QString::fromLatin1(b))) << a << " / " << b;
    }
    EXPECT_EQ(lumo::skin::FindPicture(QStringLiteral("NoSuchPicture.jpg")), nullptr);
}

TEST_F(DemoFolder, EveryPictureOfTheSkinIsInGUIimagesAtItsControlsSize)
{
    const QString gui = DemoDir() + QStringLiteral("/GUIimages");
    for (const auto &info : lumo::skin::AllPictures()) {
        // Looked up the way the player does: the name's letter case does not matter.
        const QString path = lumo::files::Resolve(gui + QLatin1Char('/') + QString::fromLatin1(info.name).toUpper());
        ASSERT_FALSE(path.isEmpty()) << "missing from GUIimages: " << info.name;
        // Only the frame header is parsed; the picture itself is not decoded for the size check.
        const auto size = JpegSize(ReadAll(path));
        ASSERT_TRUE(size.has_value()) << "not a JPEG picture: " << info.name;
        EXPECT_EQ(*size, QSize(info.WidthPixels(), info.HeightPixels())) << info.name;
    }
}

// The pictures of one kind of button in its states (at rest, under the mouse, disabled) must be
// told apart at a glance: they differ clearly on average over the whole picture.
TEST_F(DemoFolder, ButtonStatesAreToldApartAtAGlance)
{
    using lumo::skin::PictureState;
    // Holds a pointer to the list's own entry, so the entries of AllPictures() must outlive the
    // vector.
    struct Loaded {
        const lumo::skin::PictureInfo *info;
        QImage image;
    };
    std::vector<Loaded> pictures;
    for (const auto &info : lumo::skin::AllPictures()) {
        if (info.role == lumo::skin::PictureRole::Background)
            continue;
        QImage img(lumo::files::Resolve(DemoDir() + QStringLiteral("/GUIimages/") + QString::fromLatin1(info.name)));
        ASSERT_FALSE(img.isNull()) << info.name;
        // One common pixel format for both sides keeps the channel differences comparable whatever
        // the decoder returned.
        pictures.push_back({&info, img.convertToFormat(QImage::Format_RGB32)});
    }
    int pairs = 0;
    for (const Loaded &a : pictures) {
        for (const Loaded &b : pictures) {
            // Partners share role, size and window. The strict order on state drops a picture
            // paired with itself and takes two states once: three states give three pairs, not
            // nine.
            if (a.info->role != b.info->role || a.image.size() != b.image.size()
                || int(a.info->state) >= int(b.info->state) || std::strcmp(a.info->window, b.info->window) != 0)
                continue;
            double sum = 0;
            for (int y = 0; y < a.image.height(); ++y)
                for (int x = 0; x < a.image.width(); ++x) {
                    const QRgb p = a.image.pixel(x, y), q = b.image.pixel(x, y);
                    sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
                }
            // Mean difference per colour channel, from 0 to 255. A shift of 30 in all three
            // channels gives 30 and passes; a shift of 60 in a single channel gives 20 and fails.
            const double mean = sum / (3.0 * a.image.width() * a.image.height());
            EXPECT_GT(mean, 25) << a.info->name << " and " << b.info->name << " look alike";
            ++pairs;
        }
    }
    // Without a minimum, filters that match nothing would let the test pass with no comparison
    // made.
    EXPECT_GT(pairs, 40);
}

TEST_F(DemoFolder, SoundsAreShortQuietPcmEndingInAQuarterSecondOfSilence)
{
    for (const char *name : {"clickfast.wav", "click.wav", "menu.wav"}) {
        SCOPED_TRACE(name);
        const QByteArray wav = ReadAll(DemoDir() + QLatin1Char('/') + QLatin1String(name));
        // The fixed offsets below reach into a 44-byte header, so the size must be settled before
        // they are read.
        ASSERT_GT(wav.size(), 44);
        ASSERT_TRUE(wav.startsWith("RIFF") && wav.mid(8, 8) == "WAVEfmt ");
        // Reads little-endian values at a byte offset on hosts of either byte order, with no
        // bounds check of its own.
        const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
        ASSERT_EQ(u16(20), 1);   // PCM
        ASSERT_EQ(u16(22), 1);   // mono
        ASSERT_EQ(u16(34), 16);  // 16-bit
        // Finding the data chunk at 36 shows that the format chunk has 16 bytes and nothing stands
        // between, which is why samples start at 44.
        ASSERT_EQ(wav.mid(36, 4), "data");
        const quint32 rate = u32(24), bytes = u32(40);
        // The declared data must fill the rest of the file exactly; this also keeps the sample
        // loop within the buffer.
        ASSERT_EQ(qsizetype(44 + bytes), wav.size());
        const int samples = int(bytes / 2);
        EXPECT_LT(samples, int(rate));  // under a second
        // A quarter second counted in samples, rounded down: a rate of 22050 gives 5512.
        const int silence = int(rate) / 4;
        int peak = 0, lastSound = -1;
        for (int i = 0; i < samples; ++i) {
            // Widening to int before taking the absolute value lets the sample -32768 become
            // 32768, which 16 bits cannot hold.
            const int v = qAbs(int(qint16(u16(44 + 2 * i))));
            peak = qMax(peak, v);
            if (v != 0)
                lastSound = i;
        }
        EXPECT_GT(peak, 1000) << "inaudible";
        EXPECT_LT(peak, 32767 / 2) << "too loud";
        EXPECT_LE(lastSound, samples - silence) << "the last 250 ms must be silent";
    }
}

// Every section and key the player's interface text code knows. "SubQuest" is left out on
// purpose: wherever it stands it either shifts the toolbar entries away from their actions or
// adds an eighth entry that does nothing.
std::map<std::string, std::set<std::string>> KnownKeys()
{
    std::map<std::string, std::set<std::string>> keys;
    for (const auto &section : lumo::core::KnownInterfaceTextSections()) {
        // Indexing creates the section even if no key is added to it, so the section itself still
        // counts as known.
        auto &set = keys[section.name.toStdString()];
        for (const QString &key : section.keys)
            if (key != QLatin1String("SubQuest"))
                set.insert(key.toStdString());
    }
    return keys;
}

struct Entry {
    std::string section, key;
    QString value;
};

// The file's entries in order, read with the grammar of the interface text file.
std::vector<Entry> ReadInterfaceText(const QByteArray &bytes)
{
    std::vector<Entry> entries;
    std::string section;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = QString::fromLatin1(raw).remove(QLatin1Char('\r'));
        const int close = line.indexOf(QLatin1Char('>'));
        // Position 1 is skipped unread and the name runs up to the first '>': in "-<Help>" close
        // is 6 and the name is the four characters from 2. Requiring more than 2 rules out empty
        // names and a missing '>'. In an entry, the value is what follows the first '=', or the
        // whole line if there is none.
        if (line.startsWith(QLatin1Char('-')) && close > 2)
            section = line.mid(2, close - 2).toStdString();
        else if (line.startsWith(QLatin1Char('~')) && close > 2)
            entries.push_back(
                {section, line.mid(2, close - 2).toStdString(), line.mid(line.indexOf(QLatin1Char('=')) + 1)});
    }
    return entries;
}

TEST_F(DemoFolder, InterfaceTextSetsEveryKnownSectionAndKeyInAscii)
{
    const QByteArray bytes = ReadAll(DemoDir() + QStringLiteral("/VB_Text.txt"));
    // Tabs are refused too. Bytes above 127 fail whether char is signed or not: negative values
    // miss the lower bound, large ones the upper.
    for (char c : bytes)
        ASSERT_TRUE(c == '\n' || c == '\r' || (c >= 32 && c < 127)) << "not plain ASCII: " << int(uchar(c));
    const auto entries = ReadInterfaceText(bytes);
    const auto known = KnownKeys();
    ASSERT_FALSE(known.empty());
    std::map<std::string, std::map<std::string, QString>> set;
    for (const Entry &e : entries) {
        // Fatal because known.at() on the next line would throw for a section that is not in the
        // map.
        ASSERT_TRUE(known.count(e.section)) << "entry under an unknown section: " << e.section;
        EXPECT_TRUE(known.at(e.section).count(e.key)) << "unknown key " << e.section << "/" << e.key;
        EXPECT_FALSE(e.value.trimmed().isEmpty()) << e.section << "/" << e.key;
        // A repeated key keeps its last value, and the checks further down compare against that
        // one.
        set[e.section][e.key] = e.value;
    }
    // The loop above proves that the file holds nothing unknown; this one proves the reverse, that
    // nothing known is left out. A wholly absent section is reported key by key.
    for (const auto &[section, keys] : known)
        for (const auto &key : keys)
            EXPECT_TRUE(set[section].count(key)) << "not set: " << section << "/" << key;

    // Read by the player: the toolbar entries in the order of their actions, the counter
    // "Question 3 of 10", the result messages with their placeholders.
    lumo::text::TextStream stream(QString::fromLatin1(bytes));
    lumo::core::InterfaceText text;
    lumo::core::LoadInterfaceText(stream, text);
    // Fatal because the loop below indexes seven entries.
    ASSERT_EQ(text.ToolBarCount(), 7);
    const char *toolbarKeys[] = {"PP", "CkProg", "Rep", "Glossary", "EP", "ChC", "ATC"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(text.toolBar[i], set["Form1"][toolbarKeys[i]]) << "toolbar entry " << i;
    // The blanks come from the test, so a stray blank at either end of the two words in the file
    // would break the match.
    EXPECT_EQ(text.Question + QStringLiteral(" 3 ") + text.Of + QStringLiteral(" 10"),
              QStringLiteral("Question 3 of 10"));
    EXPECT_EQ(text.Test_Results1.count(QLatin1Char('#')), 3);
    EXPECT_EQ(text.Test_Results2.count(QLatin1Char('#')), 1);
    EXPECT_EQ(text.Test_Results3.count(QLatin1Char('#')), 1);
    // Three values separated by commas meet the three '#' of the message. No '#' may remain, and
    // the repeated title must show up twice, so that neither occurrence is dropped.
    const QString filled =
        lumo::core::FillPlaceholders(text.Test_Results1, QStringLiteral("4 of 5,Coffee Beans,Coffee Beans"));
    EXPECT_FALSE(filled.contains(QLatin1Char('#')));
    EXPECT_EQ(filled.count(QLatin1String("Coffee Beans")), 2);
    EXPECT_GE(set["About"]["Message"].count(QLatin1Char('>')), 2) << "the about text has several lines";
    auto &form1 = set["Form1"];
    // Design texts kept as the windows show them.
    EXPECT_EQ(form1["ToolBar"], QStringLiteral("toolbar"));
    EXPECT_EQ(set["Repository"]["Detach_Btn"], QStringLiteral("detach"));
    EXPECT_EQ(set["Help"]["Title"], QStringLiteral("help"));
}

TEST_F(DemoFolder, GlossaryHasFortyTermsOverMostLettersAndEndsWithAHeading)
{
    const QByteArray bytes = ReadAll(DemoDir() + QStringLiteral("/Glossary.txt"));
    ASSERT_FALSE(bytes.isEmpty());
    // The glossary markup: "^" letter headings (one character each), "%" terms, "~" definitions;
    // line breaks carry no meaning.
    QString text = QString::fromLatin1(bytes);
    // Must come before matching and before the check on the last two characters, which a trailing
    // line break would upset. Words on both sides of a break are joined without a blank.
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QStringList letters, terms;
    int definitions = 0;
    QChar lastMarker;
    // A match is one marker plus the text up to the next marker. "^A%Arabica~A bean.^Z" yields
    // letter A, term Arabica, one definition and letter Z.
    static const QRegularExpression part(QStringLiteral("([\\^%~])([^\\^%~]*)"));
    for (auto it = part.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        lastMarker = m.captured(1).at(0);
        if (lastMarker == QLatin1Char('^')) {
            // Characters are counted singly, so a heading with two characters adds two letters.
            for (QChar c : m.captured(2))
                letters << QString(c);
        } else if (lastMarker == QLatin1Char('%')) {
            terms << m.captured(2);
        } else {
            ++definitions;
            EXPECT_FALSE(m.captured(2).trimmed().isEmpty()) << "empty definition after " << terms.last().toStdString();
        }
    }
    EXPECT_GE(terms.size(), 40);
    // A term left without a definition, or given a second one, makes the counts differ.
    EXPECT_EQ(definitions, terms.size());
    EXPECT_GE(letters.size(), 20);
    EXPECT_EQ(lastMarker, QLatin1Char('^')) << "the file ends with a letter heading";
    // With '^' second from the end, the closing heading carries exactly one character.
    EXPECT_EQ(text.right(2).at(0), QLatin1Char('^'));

    // The printable glossary holds every term.
    const QByteArray rtf = ReadAll(DemoDir() + QStringLiteral("/aceGlossary.rtf"));
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    // Terms are sought as plain Latin-1 bytes, so one that RTF control words split or that needs
    // escaping would be reported as missing.
    for (const QString &term : terms)
        EXPECT_TRUE(rtf.contains(term.toLatin1())) << "missing from aceGlossary.rtf: " << term.toStdString();
}

TEST_F(DemoFolder, HelpPagesAreRichText)
{
    for (const char *name : {"RepositoryHelp.rtf", "StatusHelp.rtf"}) {
        const QByteArray rtf = ReadAll(DemoDir() + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << name;
        // Trimming allows a final line break after the brace that closes the document's outer
        // group.
        EXPECT_TRUE(rtf.trimmed().endsWith('}')) << name;
        EXPECT_GT(rtf.size(), 1500) << name;
    }
}

QString RunLumoReg(const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(binDir() + QStringLiteral("/lumo-reg"), args);
    p.waitForFinished(60000);
    // A crash is reported as -1, which keeps it apart from a normal exit with code 0.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Trimming drops the line end, so a single value can be compared exactly.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST_F(DemoFolder, RegisterScriptRegistersBothCoursesAndThePath)
{
    if (!QFileInfo(binDir() + QStringLiteral("/lumo-reg")).isExecutable())
        GTEST_SKIP() << "lumo-reg is not built";
    QTemporaryDir tmp;
    // Declared after tmp so that it is destroyed first, while the temporary directory still
    // exists.
    lumo::test::ScopedRegistry reg(tmp.path());
    for (int round = 0; round < 2; ++round) {  // a second run changes nothing
        QProcess p;
        p.start(QStringLiteral("/bin/sh"), {DemoDir() + QStringLiteral("/register.sh")});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    // Starts at a failing value, so a code that was never written cannot pass for success.
    int code = -1;
    // The registered path must have its symbolic links resolved and end with a slash.
    EXPECT_EQ(
        RunLumoReg({QStringLiteral("get"), QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package"), QStringLiteral("path")},
                   &code),
        QDir(DemoDir()).canonicalPath() + QLatin1Char('/'));
    EXPECT_EQ(code, 0);
    const QString listing = RunLumoReg({QStringLiteral("query"), QStringLiteral("SOFTWARE\\LUMO\\LUMO_Package")});
    EXPECT_TRUE(listing.contains(QLatin1String("Coffee_Brewing_PCK"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QLatin1String("Tea_Brewing_PCK"))) << listing.toStdString();
}

}  // namespace
