/*
 * Reads a course package with the player's own parsers and gathers, as lines of text, what the
 * player would skip, alter or fail to show. CheckCourse first has the content tables filled, then
 * makes one pass per subject, each drawing on those tables or on an earlier pass: page texts taken
 * out by PlainTextOfRtf are searched again for link texts, and the module count decides which test
 * slots exist. A finding is appended to the report and the check goes on; only a missing content
 * folder ends it early. ToJson and ToText render the finished report without touching the files.
 */
#include "CourseCheck.h"

#include "platform/files/FileNames.h"
#include "platform/files/Files.h"
#include "platform/files/TextFiles.h"
#include "platform/rtf/core/RtfBreaks.h"
#include "platform/text/Text.h"
#include "player/assessment/QuestionFile.h"
#include "player/core/CompanionFile.h"
#include "player/core/LinkFile.h"
#include "player/core/PlayerState.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <map>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace lumo::check {

using namespace core;
using namespace assessment;
namespace {

using namespace ModuleInfo;

// Lines that cannot be parsed count towards this limit too; blank ones do not.
constexpr int kMaxLinks = 100;  // link lines the player reads

QString quoted(const QString &s) { return u'"' + s + u'"'; }

// Control words whose group holds no page text.
bool isSkippedDestination(const QByteArray &word)
{
    // Matched exactly and with case. The field instruction is listed but the field result is not,
    // so the visible text of a field stays in the page while its code goes. Picture data has to be
    // skipped because its hex digits would otherwise read as one huge word.
    static const QSet<QByteArray> skipped = {"fonttbl",
                                             "colortbl",
                                             "stylesheet",
                                             "info",
                                             "pict",
                                             "object",
                                             "header",
                                             "headerl",
                                             "headerr",
                                             "headerf",
                                             "footer",
                                             "footerl",
                                             "footerr",
                                             "footerf",
                                             "fldinst",
                                             "listtable",
                                             "listoverridetable",
                                             "rsidtbl",
                                             "generator",
                                             "xmlnstbl",
                                             "themedata",
                                             "datastore",
                                             "latentstyles",
                                             "colorschememapping",
                                             "filetbl",
                                             "revtbl",
                                             "pgdsctbl",
                                             "bkmkstart",
                                             "bkmkend",
                                             "field_inst",
                                             "nonshppict",
                                             "shpinst",
                                             "userprops",
                                             "template",
                                             "title",
                                             "author",
                                             "operator",
                                             "subject",
                                             "keywords",
                                             "comment",
                                             "doccomm"};
    return skipped.contains(word);
}

// The underscore counts as part of a word, so "net" is not found as a whole word in "net_1".
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Every link below the package's folder (open as packageFd) that leads out of it, as a problem
// naming it by its path inside the package (inside is the folder's path there).
void CheckLinks(int packageFd, const QByteArray &folder, const QByteArray &inside, QStringList &problems)
{
    // Two paths run side by side: folder is the full path used for listing, while inside is
    // relative to the package and serves both the lookup through packageFd and the message.
    std::vector<files::DirEntry> entries;
    if (!files::ListEntries(folder, entries))
        return;
    for (const files::DirEntry &e : entries) {
        const QByteArray at = inside.isEmpty() ? e.name : inside + '/' + e.name;
        if (e.kind == files::NodeKind::Folder) {
            CheckLinks(packageFd, files::JoinBytes(folder, e.name), at, problems);
        } else if (e.kind == files::NodeKind::Link) {
            // O_PATH only resolves the name and needs no right to read the target. EXDEV and ELOOP
            // are the errors reported as leading outside; other failures, such as a target that
            // does not exist, add no problem here. errno is read straight after the failed call,
            // before anything can overwrite it.
            const int fd = files::OpenBeneath(packageFd, at, O_PATH);
            if (fd >= 0)
                ::close(fd);
            else if (errno == EXDEV || errno == ELOOP)
                problems << QStringLiteral(
                                "%1 is a link that leads out of the course package: the player treats it as missing")
                                .arg(files::DisplayName(at));
        }
    }
}

// The length of the longest run of the text without a break chance.
qsizetype LongestUnbrokenRun(const QString &text)
{
    // The count drops to 0 at a break chance and grows by one at each other character: with the
    // space as break, "ab cde" counts 1, 2, 0, 1, 2, 3 and yields 3. It counts UTF-16 units, so a
    // character outside the basic plane adds two.
    qsizetype longest = 0, run = 0;
    for (QChar c : text) {
        run = rtf::IsBreakChance(c.unicode()) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

}  // namespace

QuestionCount CountQuestions(const QByteArray &storedBytes)
{
    QuestionCount q;
    // Only the three leading bytes are decoded here, which relies on their decoding not depending
    // on the bytes that follow.
    const QByteArray head = text::ScrambleText(storedBytes.left(3));
    // The size test is needed because all_of holds for an empty range: without it an empty file
    // would pass as having a valid ask count.
    q.askCountValid =
        head.size() == 3 && std::all_of(head.begin(), head.end(), [](char c) { return c >= '0' && c <= '9'; });
    const QFileParser::ParsedQuestionFile parsed = QFileParser::ParseQuestionFile(storedBytes);
    // The count comes from the parser whether or not the three characters are digits, so a caller
    // should look at askCountValid before it judges the number.
    q.askCount = parsed.askCount;
    q.questionCount = int(parsed.questions.size());
    q.truncated = parsed.truncated;
    return q;
}

QString PlainTextOfRtf(const QByteArray &rtf)
{
    struct Group {
        bool skip = false;
        int uc = 1;
    };
    // The bottom entry stands for text outside any group. It is never popped, so groups.back()
    // stays valid even when the input has more closing than opening braces.
    std::vector<Group> groups{Group{}};
    QString out;
    int pendingSkip = 0;  // characters still to drop after a \u
    const qsizetype n = rtf.size();
    auto put = [&](const QString &s) {
        if (groups.back().skip)
            return;
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        out += s;
    };
    for (qsizetype i = 0; i < n;) {
        const char c = rtf[i];
        if (c == '{') {
            // The new group starts as a copy of its parent, so groups nested in a dropped one are
            // dropped too, and a change of uc inside ends with the group.
            groups.push_back(groups.back());
            ++i;
            // "{\*" marks a destination a reader may ignore.
            if (i + 1 < n && rtf[i] == '\\' && rtf[i + 1] == '*') {
                // The whole group goes, whether or not its word is in the skip list. Stepping over
                // the two characters leaves the destination's own control word to be parsed in the
                // next round.
                groups.back().skip = true;
                i += 2;
            }
            continue;
        }
        if (c == '}') {
            if (groups.size() > 1)
                groups.pop_back();
            pendingSkip = 0;
            ++i;
            continue;
        }
        // Raw line ends in RTF only wrap the source; a break on the page comes from a control word
        // such as \par.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            // A byte from 0x80 up is decoded as Windows-1252; one byte gives one character, hence
            // the [0].
            put(QString(QChar(uchar(c) < 0x80 ? QChar(c) : text::FromWindows1252(QByteArray(1, c))[0])));
            ++i;
            continue;
        }
        // A control word or symbol.
        ++i;
        if (i >= n)
            break;
        const char s = rtf[i];
        // A backslash before a non-letter is a control symbol of exactly one character and, unlike
        // a control word, takes no number and no delimiting space. Symbols not handled below yield
        // nothing.
        if (!((s >= 'a' && s <= 'z') || (s >= 'A' && s <= 'Z'))) {
            ++i;
            if (s == '\'') {
                // At the end of the input mid may return fewer than two digits, so i moves on by
                // what was really there. Example: \'e9 gives 233, which is é.
                const QByteArray hex = rtf.mid(i, 2);
                i += hex.size();
                bool ok = false;
                const int code = hex.toInt(&ok, 16);
                if (ok)
                    put(text::FromWindows1252(QByteArray(1, char(code))));
            } else if (s == '{' || s == '}' || s == '\\') {
                put(QString(QChar(s)));
            } else if (s == '~') {
                put(QStringLiteral(" "));
            } else if (s == '_') {
                put(QStringLiteral("-"));
            }
            continue;
        }
        const qsizetype wordStart = i;
        while (i < n && ((rtf[i] >= 'a' && rtf[i] <= 'z') || (rtf[i] >= 'A' && rtf[i] <= 'Z')))
            ++i;
        const QByteArray word = rtf.mid(wordStart, i - wordStart);
        const qsizetype numStart = i;
        if (i < n && rtf[i] == '-')
            ++i;
        while (i < n && rtf[i] >= '0' && rtf[i] <= '9')
            ++i;
        const bool hasNumber = i > numStart;
        const int number = hasNumber ? rtf.mid(numStart, i - numStart).toInt() : 0;
        // One space after a control word belongs to the word and is not text; a second one is. "\b
        // x" therefore yields " x".
        if (i < n && rtf[i] == ' ')
            ++i;
        if (isSkippedDestination(word)) {
            // Marks the current group from this word on; the flag goes away when the group's
            // closing brace pops it.
            groups.back().skip = true;
        } else if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
            // Breaks and cell ends must leave a character behind, or the words on either side
            // would join into one and spoil both the whole-word search and the count of unbroken
            // runs.
            put(QStringLiteral("\n"));
        } else if (word == "tab" || word == "cell") {
            put(QStringLiteral("\t"));
        } else if (word == "uc" && hasNumber) {
            groups.back().uc = std::max(0, number);
        } else if (word == "u" && hasNumber) {
            // RTF writes the code as a signed 16-bit number, so values above 32767 arrive
            // negative: -10179 + 65536 = 55357, the first half of a surrogate pair. The pending
            // count is set only after put, or the character would swallow itself.
            put(QString(QChar(char16_t(number < 0 ? number + 65536 : number))));
            pendingSkip = groups.back().uc;
        } else if (word == "bin" && hasNumber) {
            // The raw bytes may hold braces and backslashes that must not be parsed. The
            // delimiting space is already consumed, so the jump starts at the first data byte; a
            // jump past the end simply finishes the loop.
            i += std::max(0, number);
        }
    }
    out.remove(QChar(0x00B7));
    return out;
}

qsizetype FindLinkText(const QString &page, const QString &linkText, qsizetype from)
{
    // An empty string is found at every position, so it has to be refused before the search.
    if (linkText.isEmpty())
        return -1;
    for (qsizetype p = page.indexOf(linkText, from); p >= 0; p = page.indexOf(linkText, p + 1)) {
        const qsizetype end = p + linkText.size();
        // A neighbour matters only where the link text itself begins or ends with a word
        // character. For "net" in "internet net" the match at 5 fails because "r" stands before
        // it, and the search goes on to 9. Testing p == 0 first keeps page[p - 1] in range.
        const bool startOk = p == 0 || !isWordChar(linkText.front()) || !isWordChar(page[p - 1]);
        const bool endOk = end >= page.size() || !isWordChar(linkText.back()) || !isWordChar(page[end]);
        if (startOk && endOk)
            return p;
    }
    return -1;
}

CourseReport CheckCourse(const QString &programFolder, const CourseEntry &course)
{
    CourseReport r;
    r.course = course;
    QStringList &problems = r.problems;

    PlayerState state;
    state.programFolder = programFolder;
    state.courseFolderName = u'\\' + course.folderName;
    // Must run before anything reads state.content: every pass below takes its pages, listing and
    // modules from there. ix is a reference into state, so it sees the filled tables.
    ResetCourseTables(state);
    const ContentIndex &ix = state.content;
    r.pageCount = CountPages(ix);
    // moduleUpper is the last index in use, not a count, so the bound is inclusive. The entries
    // are copied because state ends with this function.
    for (int i = 0; i <= ix.moduleUpper; ++i)
        r.modules.push_back(ix.modules[std::size_t(i)]);

    const QString contentFolder = ix.listing.Folder();
    if (contentFolder.isEmpty()) {
        problems << QStringLiteral("the course has no \"Content\" folder");
        return r;
    }

    // Page numbering: one page file per number, 1, 2, 3, ... without a gap.
    std::map<int, QStringList> pageFiles;
    for (const QString &name : ix.listing.Names()) {
        // Eight characters is the shortest possible page file name, "0001.rtf".
        if (name.size() >= 8 && name.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive)) {
            bool ok = false;
            const int page = name.left(4).toInt(&ok);
            // toInt also accepts signs and surrounding blanks, so "+012" would pass as 12;
            // requiring digits at the first and fourth place rules that out.
            if (ok && name.left(4).size() == 4 && name[0].isDigit() && name[3].isDigit())
                pageFiles[page] << name;
        }
    }
    for (const auto &[page, names] : pageFiles)
        if (names.size() > 1)
            problems << QStringLiteral("page %1 has %2 page files (%3); the player shows only %4")
                            .arg(page)
                            .arg(names.size())
                            .arg(names.join(QStringLiteral(", ")), names.front());
    // The map is ordered, so its last key is the highest page number. With pages 1, 2 and 4 the
    // count is 2 and the last file 4, so page 3 is missing and 4 is not counted; with 1, 2 and 5
    // the range 4 to 5 is named. Only the first gap is reported.
    const int lastFile = pageFiles.empty() ? 0 : pageFiles.rbegin()->first;
    if (r.pageCount < 0)
        problems << QStringLiteral("there is no page 1 (no file \"0001*.rtf\"): the course shows no page");
    else if (lastFile == r.pageCount + 2)
        problems << QStringLiteral("page %1 is missing: page %2 is not counted").arg(r.pageCount + 1).arg(lastFile);
    else if (lastFile > r.pageCount)
        problems << QStringLiteral("page %1 is missing: pages %2 to %3 are not counted")
                        .arg(r.pageCount + 1)
                        .arg(r.pageCount + 2)
                        .arg(lastFile);

    // Links inside the package that lead out of it: the player reads nothing through them.
    const QByteArray packageBytes = files::PathBytes(files::Resolve(state.CourseFolder()));
    // The descriptor only anchors the lookups in CheckLinks. If the folder cannot be opened the
    // pass is skipped; 0 is a valid descriptor, hence >= 0.
    if (const int package = ::open(packageBytes.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC); package >= 0) {
        CheckLinks(package, packageBytes, {}, problems);
        ::close(package);
    }

    // Page text, read as the player reads it: a page whose file cannot be read, or that holds
    // neither text nor picture, shows empty.
    std::vector<QString> pageTexts(std::size_t(std::max(r.pageCount, 0)) + 1);
    for (int n = 1; n <= r.pageCount; ++n) {
        const QString page = PageFileName(ix, n);
        const auto bytes = ReadPageText(ix, n);
        if (!bytes) {
            problems << QStringLiteral("page %1 (%2) cannot be read: the player shows an empty page").arg(n).arg(page);
            continue;
        }
        // Stored at index n; index 0 and unreadable pages keep an empty string, in which no link
        // text can be found.
        pageTexts[std::size_t(n)] = PlainTextOfRtf(*bytes);
        if (const qsizetype run = LongestUnbrokenRun(pageTexts[std::size_t(n)]); run > rtf::kMaxUnbrokenRun)
            problems << QStringLiteral("page %1 (%2) holds a run of %3 characters without a space: the player breaks "
                                       "it into lines every %4 characters")
                            .arg(n)
                            .arg(page)
                            .arg(run)
                            .arg(rtf::kMaxUnbrokenRun);
        // The picture test looks at the raw bytes because the extracted text has already lost its
        // picture groups.
        if (pageTexts[std::size_t(n)].trimmed().isEmpty() && !bytes->contains("\\pict"))
            problems << QStringLiteral("page %1 (%2) holds no text and no picture: the player shows an empty page")
                            .arg(n)
                            .arg(page);
    }

    // Companion files and the kinds the index reads from them.
    bool firstMarkerSeen = false;
    // Set at the first page without a companion file. With companions missing for pages 3 and 5,
    // only the message for page 3 says that the index stops; page 4 skips the kind checks below,
    // and page 5 is reported as merely missing.
    bool indexStopped = false;
    for (int n = 1; n <= r.pageCount; ++n) {
        const QString page = PageFileName(ix, n);
        const QString companion = CompanionFileName(ix, n);
        if (companion.isEmpty()) {
            problems << QStringLiteral("page %1 (%2) has no companion file %3%4")
                            .arg(n)
                            .arg(page, CompanionNameOf(page),
                                 indexStopped ? QString() : QStringLiteral(": the content index stops before it"));
            // Set only after the message is built, since the message depends on the old value.
            indexStopped = true;
            continue;
        }
        if (indexStopped)
            continue;
        // The search is case-sensitive, and MOD wins when a name carries both words.
        const bool mod = companion.contains(QLatin1String("MOD"));
        const bool top = !mod && companion.contains(QLatin1String("TOP"));
        if (!firstMarkerSeen && (mod || top)) {
            firstMarkerSeen = true;
            if (top)
                problems << QStringLiteral("the first MOD or TOP page, page %1 (%2), is a TOP page: it starts no topic")
                                .arg(n)
                                .arg(companion);
        }
        const PageKind kind = PageKindOfName(page);
        // A TOP page whose companion carries MOD is not reported here, because it does start an
        // entry in the index.
        if ((kind == PageKind::MOD && !mod) || (kind == PageKind::TOP && !top && !mod))
            problems << QStringLiteral(
                            "page %1: the companion file %2 does not carry \"%3\" in capitals, so it starts no %4")
                            .arg(n)
                            .arg(companion, PageKindCode(kind),
                                 kind == PageKind::MOD ? QStringLiteral("module") : QStringLiteral("topic"));
    }
    // Media the companion files place: the files must be in "\Content\images".
    const QString images = files::Join(contentFolder, QStringLiteral("\\images"));
    // Covers pages after the point where the index stops as well. A companion that gives no text
    // is passed over; a missing one was reported in the loop above.
    for (int n = 1; n <= r.pageCount; ++n) {
        const QString companion = CompanionFileName(ix, n);
        const auto in = ReadCompanionText(ix, n);
        if (!in)
            continue;
        const CompanionFile f = ParseCompanionFile(*in, CompanionTitleLines(PageFileName(ix, n)));
        QStringList bounded;
        // The adjusted media list is not used; only the names of the files that had to be moved
        // are wanted.
        BoundToPageArea(f.media, &bounded);
        for (const QString &file : bounded)
            problems << QStringLiteral("page %1: %2 places %3 outside the window or larger than the page; the player "
                                       "moves it into the page area")
                            .arg(n)
                            .arg(companion, quoted(file));
        for (const QString &entry : f.rejected)
            problems << QStringLiteral("page %1: the media line %2 in %3 is neither a movie nor a picture holder 0-7")
                            .arg(n)
                            .arg(quoted(entry), companion);
        // An empty name is tested first, as joining it would yield just the images folder.
        for (const MediaEntry &m : f.media)
            if (m.file.isEmpty() || !files::FileExists(files::Join(images, u'\\' + m.file)))
                problems << QStringLiteral("page %1: %2 names %3, which is not in \"Content\\images\"")
                                .arg(n)
                                .arg(companion, quoted(m.file));
    }
    if (r.pageCount > 0 && r.modules.empty())
        problems << QStringLiteral("the course has no module (no companion file with \"MOD\" before the index stops)");

    // Each page's module number (characters 5-8) against the module the page lies in.
    QSet<int> numbersSeen;
    // The first module with a number is the one kept; each later one is reported. Numbers 1, 2, 1
    // give one problem, for the third module.
    for (const ModuleEntry &m : r.modules) {
        if (numbersSeen.contains(m.number))
            problems
                << QStringLiteral(
                       "module %1 (page %2) repeats the number of an earlier module: lookups by number never reach it")
                       .arg(m.number)
                       .arg(m.firstPage);
        numbersSeen.insert(m.number);
    }
    // A course without modules is left out, or each of its pages would be reported as lying before
    // the first one.
    for (int n = 1; n <= r.pageCount && !r.modules.empty(); ++n) {
        const ModuleEntry *owner = nullptr;
        // The last module starting at or before page n wins, which relies on the modules standing
        // in page order. With modules starting at pages 2 and 9, page 5 belongs to the first and
        // page 1 to none.
        for (const ModuleEntry &m : r.modules)
            if (m.firstPage <= n)
                owner = &m;
        const QString page = PageFileName(ix, n);
        if (!owner) {
            problems << QStringLiteral("page %1 (%2) lies before the first module").arg(n).arg(page);
            continue;
        }
        const int number = ModuleNumberOfPageFile(page);
        if (number != owner->number)
            problems << QStringLiteral(
                            "page %1 (%2) has module number %3 in characters 5-8, but lies in module %4 (page %5)")
                            .arg(n)
                            .arg(page)
                            .arg(number)
                            .arg(owner->number)
                            .arg(owner->firstPage);
    }

    // Question files by test slot.
    const int modules = int(r.modules.size());
    const QString questions = files::Join(contentFolder, QStringLiteral("\\Questions"));
    // With three modules the slots are 0 for the pre-test, 1 to 3 for the modules, 4 for the final
    // test and 5 for the survey. Slots follow a module's position, not its number.
    for (int slot = 0; slot <= modules + 2; ++slot) {
        SlotReport s;
        s.slot = slot;
        s.file = slot == 0             ? QStringLiteral("PreTestQuestions.txt")
                 : slot <= modules     ? QStringLiteral("Module%1.txt").arg(slot)
                 : slot == modules + 1 ? QStringLiteral("FinalQuestions.txt")
                                       : QStringLiteral("SurveyQuestions.txt");
        const QString path = files::Join(questions, u'\\' + s.file);
        // A missing file is no problem in itself; it becomes one further down, when a page starts
        // that test.
        if (const auto bytes = files::FileExists(path) ? files::ReadFile(path) : std::nullopt) {
            s.fileFound = true;
            const QuestionCount q = CountQuestions(*bytes);
            s.askCount = q.askCount;
            s.questionCount = q.questionCount;
            if (!q.askCountValid)
                problems << QStringLiteral("%1: the first three characters are not an ask count").arg(s.file);
            else if (q.askCount < 1)
                problems
                    << QStringLiteral("%1: the ask count is %2, the test does not start").arg(s.file).arg(q.askCount);
            // Zero is handled first, so an empty file is not also said to repeat its questions.
            if (q.questionCount == 0)
                problems << QStringLiteral("%1: no question").arg(s.file);
            else if (q.questionCount < q.askCount)
                problems << QStringLiteral("%1: asks %2 questions but holds %3; questions will repeat")
                                .arg(s.file)
                                .arg(q.askCount)
                                .arg(q.questionCount);
            if (q.truncated)
                problems << QStringLiteral("%1: more than %2 questions; the rest are never asked")
                                .arg(s.file)
                                .arg(QFileParser::kMaxQuestions);
        }
        // Added for each slot, found or not, so that a slot number can serve directly as an index
        // into testSlots.
        r.testSlots.push_back(s);
    }
    // Test pages whose test has no question file.
    for (int n = 1; n <= r.pageCount; ++n) {
        const QString page = PageFileName(ix, n);
        int slot = -1;
        switch (PageKindOfName(page)) {
        case PageKind::PRT: slot = 0; break;
        // Number 0 in the page's name leads to slot 1, so to Module1.txt.
        case PageKind::SAT: slot = ModuleNumberOfPageFile(page) + 1; break;
        case PageKind::FIN: slot = modules + 1; break;
        case PageKind::SUR: slot = modules + 2; break;
        default: break;
        }
        if (slot < 0)
            continue;
        // A SAT number beyond the modules could land on the final test or the survey: with three
        // modules, number 3 gives slot 4. It is therefore refused by itself. The range test must
        // also come before testSlots is indexed.
        if (slot > modules + 2 || (PageKindOfName(page) == PageKind::SAT && slot > modules))
            problems << QStringLiteral("page %1 (%2) starts the test of slot %3, which the course does not have")
                            .arg(n)
                            .arg(page)
                            .arg(slot);
        else if (!r.testSlots[std::size_t(slot)].fileFound)
            problems << QStringLiteral("page %1 (%2) starts a test without question file (%3)")
                            .arg(n)
                            .arg(page, r.testSlots[std::size_t(slot)].file);
    }

    // Links: every link text should occur on some page, every page target should exist.
    if (auto links = files::OpenTextForReading(contentFolder, QStringLiteral("Links.txt"))) {
        std::vector<LinkEntry> entries;
        int lineNo = 0, read = 0;
        // lineNo counts blank lines too, so that messages match the line in an editor, while read
        // counts only the lines that use up the limit.
        while (!links->AtEnd() && read < kMaxLinks) {
            const QString line = links->ReadLine();
            ++lineNo;
            if (line.isEmpty())
                continue;
            ++read;
            if (auto link = ParseLinkLine(line))
                entries.push_back(*link);
            else
                problems << QStringLiteral("Links.txt line %1: no \" <\" between link text and target").arg(lineNo);
        }
        // Blank lines left after the limit are harmless; the first one with content gives the
        // single message.
        while (!links->AtEnd())
            if (!links->ReadLine().isEmpty()) {
                problems << QStringLiteral("Links.txt: more than %1 links; the rest are ignored").arg(kMaxLinks);
                break;
            }
        const std::vector<QString> &pages = pageTexts;
        for (const LinkEntry &link : entries) {
            const auto onPage = [&](qsizetype from) {
                return std::any_of(pages.begin(), pages.end(),
                                   [&](const QString &p) { return FindLinkText(p, link.text, from) >= 0; });
            };
            // Searching from 0 and again from 1 tells a text that stands only at the start of
            // pages from one that is nowhere. A single page with a later occurrence is enough to
            // satisfy the check.
            if (onPage(0) && !onPage(1))
                problems << QStringLiteral(
                                "link text %1 stands only at the very start of a page, where it is not made a link")
                                .arg(quoted(link.text));
            else if (!onPage(1))
                problems << QStringLiteral("link text %1 occurs on no page").arg(quoted(link.text));
            const QString &t = link.target;
            // Targets that are neither a .pdf name nor start with eight digits are not checked.
            if (t.contains(u'.') && t.endsWith(QLatin1String(".pdf"))) {
                if (!files::FileExists(files::Join(programFolder, QStringLiteral("\\Repository\\") + t)))
                    problems << QStringLiteral(
                                    "link %1: the document %2 is not in the program folder's \"Repository\" folder")
                                    .arg(quoted(link.text), t);
            } else if (!t.contains(u'.') && t.size() >= 8
                       && std::all_of(t.begin(), t.begin() + 8, [](QChar c) { return c.isDigit(); })) {
                // The first four digits are raised by one and the next four kept: "00020003"
                // becomes "00030003", which must follow the four-digit page number in some page
                // file's name.
                const QString key = PadPageNumber(t.left(4).toInt() + 1) + t.mid(4, 4);
                if (ix.listing.FindFirst(QStringLiteral("????") + key + QStringLiteral("*.rtf")).isEmpty())
                    problems << QStringLiteral("link %1: no page file has %2 in characters 5-12")
                                    .arg(quoted(link.text), key);
            }
        }
    }
    return r;
}

// Leaves out the course's name and folder and the slots' file names, so a caller that needs them
// must take them from the report.
QJsonObject ToJson(const CourseReport &r)
{
    QJsonArray modules;
    for (const ModuleEntry &m : r.modules) {
        QJsonArray topics;
        for (const TopicEntry &t : m.topics)
            topics.append(QJsonObject{{"number", t.number}, {"title", t.title}, {"firstPage", t.firstPage}});
        modules.append(
            QJsonObject{{"number", m.number}, {"title", m.title}, {"firstPage", m.firstPage}, {"topics", topics}});
    }
    QJsonArray testSlots;
    for (const SlotReport &s : r.testSlots)
        testSlots.append(QJsonObject{{"slot", s.slot},
                                     {"fileFound", s.fileFound},
                                     {"askCount", s.askCount},
                                     {"questionCount", s.questionCount}});
    return QJsonObject{{"pageCount", r.pageCount},
                       {"modules", modules},
                       {"slots", testSlots},
                       {"problems", QJsonArray::fromStringList(r.problems)}};
}

QString ToText(const CourseReport &r)
{
    QString out;
    // Both strings go into one arg call, so a percent sign and digit within the course name is not
    // taken for a placeholder.
    out += QStringLiteral("Course %1 (%2)\n").arg(r.course.name, r.course.folderName);
    out += QStringLiteral("  pages: %1\n").arg(r.pageCount);
    out += QStringLiteral("  modules: %1\n").arg(r.modules.size());
    for (const ModuleEntry &m : r.modules) {
        out += QStringLiteral("    module %1 %2, first page %3\n").arg(m.number).arg(quoted(m.title)).arg(m.firstPage);
        for (const TopicEntry &t : m.topics)
            out += QStringLiteral("      topic %1 %2, first page %3\n")
                       .arg(t.number)
                       .arg(quoted(t.title))
                       .arg(t.firstPage);
    }
    out += QStringLiteral("  test slots:\n");
    for (const SlotReport &s : r.testSlots) {
        // The counts of a slot without a file are only their defaults, so they are not printed.
        if (s.fileFound)
            out += QStringLiteral("    %1 %2: ask %3, %4 questions\n")
                       .arg(s.slot)
                       .arg(s.file)
                       .arg(s.askCount)
                       .arg(s.questionCount);
        else
            out += QStringLiteral("    %1 %2: no file\n").arg(s.slot).arg(s.file);
    }
    if (r.problems.isEmpty()) {
        out += QStringLiteral("  no problem found\n");
    } else {
        out += QStringLiteral("  problems: %1\n").arg(r.problems.size());
        for (const QString &p : r.problems)
            out += QStringLiteral("    - %1\n").arg(p);
    }
    return out;
}

}  // namespace lumo::check
