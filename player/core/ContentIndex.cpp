/*
 * Turns the file names of a course's Content folder into page, module and topic lookups. Opening a
 * listing sorts the entries into two tables by page number, one for rich text files and one for
 * companion texts. The index builder then walks the companions from page 1 to fill the module
 * table, so the listing must be opened first. Lookups by page go to the listing; those by module
 * or topic use the table, whose entry 0 also answers for unknown module numbers.
 */
#include "player/core/ContentIndex.h"

#include "platform/files/Files.h"
#include "platform/text/Text.h"
#include "player/core/CourseScan.h"
#include "player/core/PlayerState.h"

#include <algorithm>
#include <array>
#include <limits>

namespace lumo::core {
namespace {

// The page number of a name that begins with four digits, or -1.
int leadingPageNumber(const QString &name)
{
    // Comparing with plain ASCII digits keeps digits of other scripts out, so the result stays
    // within 0 to 9999, the range of the page tables: "0012a.rtf" gives 12.
    if (name.size() < 4)
        return -1;
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const QChar c = name[i];
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

const ModuleEntry &moduleAt(const ContentIndex &index, int i) { return index.modules[std::size_t(i)]; }

}  // namespace

// ---- ContentListing ----------------------------------------------------------------------

void ContentListing::Open(const QString &contentFolder)
{
    // Closing first drops the old tables and the cached names, so a folder that cannot be listed
    // leaves the object empty, not with the previous course's files.
    Close();
    m_folder = files::Resolve(contentFolder);
    m_listing = m_folder.isEmpty() ? nullptr : files::ListFolder(m_folder);
    if (!m_listing) {
        m_folder.clear();
        return;
    }
    // One slot for each number from 0000 to 9999, so a page number is its own index; -1 marks a
    // number without a file.
    m_rtf.assign(kMaxPage + 1, -1);
    m_txt.assign(kMaxPage + 1, -1);
    // For each number the first name in case-insensitive order, as a search for "NNNN*.rtf"
    // returns it; names of other numbers are never compared.
    const auto &entries = m_listing->entries;
    for (int i = 0; i < int(entries.size()); ++i) {
        const files::FolderEntry &e = entries[std::size_t(i)];
        if (e.folder || e.name.size() < 8)
            continue;
        const int page = leadingPageNumber(e.name);
        if (page < 0)
            continue;
        std::vector<int> *table = nullptr;
        if (e.name.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
            table = &m_rtf;
        else if (e.name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            table = &m_txt;
        if (!table)
            continue;
        int &slot = (*table)[std::size_t(page)];
        // The slot holds an entry's place in the listing, not its name. A later entry takes it
        // over if its name sorts lower: after "0012b.rtf", "0012A.rtf" wins. Names equal but for
        // case leave the earlier entry in place.
        if (slot < 0 || files::LessWithoutCase(e.name, entries[std::size_t(slot)].name))
            slot = i;
    }
}

void ContentListing::Close()
{
    m_folder.clear();
    m_listing.reset();
    m_rtf.clear();
    m_txt.clear();
    m_sortedNames.reset();
}

QString ContentListing::NameAt(int entry) const
{
    return entry < 0 ? QString() : m_listing->entries[std::size_t(entry)].name;
}

QString ContentListing::PageFile(int page) const
{
    // The tables are empty after Close or a failed Open, so this test has to precede the indexing.
    if (page < 0 || page > kMaxPage || m_rtf.empty())
        return {};
    return NameAt(m_rtf[std::size_t(page)]);
}

QString ContentListing::CompanionFile(int page) const
{
    if (page < 0 || page > kMaxPage || m_txt.empty())
        return {};
    return NameAt(m_txt[std::size_t(page)]);
}

QString ContentListing::FindFirst(const QString &pattern) const
{
    if (!m_listing)
        return {};
    QString best;
    // A name is matched against the pattern only if it would sort before the best so far, which
    // leaves the lowest matching name whatever order the folder was listed in.
    for (const files::FolderEntry &e : m_listing->entries)
        if (!e.folder && (best.isEmpty() || files::LessWithoutCase(e.name, best))
            && files::WildcardMatch(pattern, e.name))
            best = e.name;
    return best;
}

const QStringList &ContentListing::Names() const
{
    // Sorted at the first call and kept until Close. The reference returned points into that
    // cache, so it must not be held across Open or Close.
    if (!m_sortedNames) {
        QStringList names;
        if (m_listing)
            for (const files::FolderEntry &e : m_listing->entries)
                if (!e.folder)
                    names << e.name;
        std::sort(names.begin(), names.end(), files::LessWithoutCase);
        m_sortedNames = std::move(names);
    }
    return *m_sortedNames;
}

QString ContentListing::PathOf(const QString &name) const
{
    if (name.isEmpty() || m_folder.isEmpty() || !m_listing)
        return {};
    // The name as listed is its decoded form; the path takes the name's own bytes.
    const int at = m_listing->Lookup(name);
    // A name the listing does not know is joined to the folder unchanged, so a path from here does
    // not prove that the file exists.
    return m_folder + u'/' + (at < 0 ? name : m_listing->entries[std::size_t(at)].real);
}

// ---- ModuleInfo ----------------------------------------------------------------------------

namespace ModuleInfo {

void ResetCourseTables(PlayerState &state)
{
    ContentIndex &index = state.content;
    index.modules.assign(1, ModuleEntry{});
    index.moduleUpper = 0;
    // The toolbar entries are read again with the interface text of the new course.
    state.text.toolBar.clear();
    // Every folder is listed again for the new course, then at most once while it is open.
    files::ClearListingCache();
    index.listing.Open(files::Join(state.CourseFolder(), QStringLiteral("\\Content")));
    BuildContentIndex(index);
}

// Works in one pass. Pages 1 MOD, 2 PGE, 3 TOP and 4 MOD give module 0 with topics starting at
// pages 1 and 3, and module 1 with one topic at page 4. The first number without a companion ends
// the pass, so MOD pages behind a gap stay out of the table.
void BuildContentIndex(ContentIndex &index)
{
    index.moduleUpper = -1;
    index.modules.resize(1);
    index.modules[0] = ModuleEntry{};
    int t = 0;
    for (int n = 1; n <= ContentListing::kMaxPage; ++n) {
        const QString companion = index.listing.CompanionFile(n);
        if (companion.isEmpty())
            break;
        const bool startsModule = companion.contains(QLatin1String("MOD"));
        const bool startsTopic = !startsModule && companion.contains(QLatin1String("TOP"));
        if (!startsModule && !startsTopic)
            continue;
        // A TOP page before any module has no module to join.
        if (startsTopic && index.moduleUpper < 0)
            continue;
        // A companion that cannot be read counts as empty text, so its page still starts a module
        // or topic.
        text::TextStream in(ReadCompanionText(index, n).value_or(QString()));
        const QString line1 = in.ReadLine();
        if (startsModule) {
            const QString pageFile = index.listing.PageFile(n);
            ModuleEntry m;
            // Both names carry the module number in characters 5-8, so the companion's name serves
            // when the page has no rich text file.
            m.number = ModuleNumberOfPageFile(pageFile.isEmpty() ? companion : pageFile);
            m.title = line1;
            m.firstPage = n;
            m.position = std::int16_t(index.moduleUpper + 1);
            m.topics.assign(1, TopicEntry{0, in.ReadLine(), n});
            ++index.moduleUpper;
            // The first module overwrites the blank placeholder and later ones are appended, which
            // keeps moduleUpper equal to the table size minus one.
            if (index.moduleUpper == 0)
                index.modules[0] = std::move(m);
            else
                index.modules.push_back(std::move(m));
            t = 0;
        } else {
            ++t;
            index.modules.back().topics.push_back(TopicEntry{t, line1, n});
        }
    }
}

QString PageFileName(const ContentIndex &index, int page) { return index.listing.PageFile(page); }

QString CompanionFileName(const ContentIndex &index, int page) { return index.listing.CompanionFile(page); }

QString PageTextPath(const ContentIndex &index, int page) { return index.listing.PathOf(index.listing.PageFile(page)); }

std::optional<QByteArray> ReadPageText(const ContentIndex &index, int page)
{
    const QString path = PageTextPath(index, page);
    if (path.isEmpty())
        return std::nullopt;
    return files::ReadResolvedFile(path);
}

std::optional<QString> ReadCompanionText(const ContentIndex &index, int page)
{
    const QString path = index.listing.PathOf(index.listing.CompanionFile(page));
    if (path.isEmpty())
        return std::nullopt;
    auto bytes = files::ReadResolvedFile(path);
    if (!bytes)
        return std::nullopt;
    return text::DecodeText(*bytes);
}

QString CompanionNameOf(const QString &pageFileName)
{
    if (pageFileName.size() < 3)
        return {};
    return pageFileName.left(pageFileName.size() - 3) + QStringLiteral("txt");
}

bool IsPageKind(const ContentIndex &index, int page, const QString &code)
{
    const QString name = PageFileName(index, page);
    // An empty code is refused because every string contains the empty one; without the test any
    // page with a file would match.
    return !name.isEmpty() && !code.isEmpty() && name.contains(code, Qt::CaseInsensitive);
}

PageKind PageKindOfName(const QString &name)
{
    // PageKind::None is left out since its code is empty and would match any name.
    static constexpr std::array kinds{PageKind::MOD, PageKind::TOP, PageKind::PGE, PageKind::PRT,
                                      PageKind::SAT, PageKind::FIN, PageKind::SUR};
    for (PageKind k : kinds)
        if (name.contains(PageKindCode(k), Qt::CaseInsensitive))
            return k;
    return PageKind::None;
}

QString PageKindCode(PageKind kind)
{
    switch (kind) {
    case PageKind::MOD: return QStringLiteral("MOD");
    case PageKind::TOP: return QStringLiteral("TOP");
    case PageKind::PGE: return QStringLiteral("PGE");
    case PageKind::PRT: return QStringLiteral("PRT");
    case PageKind::SAT: return QStringLiteral("SAT");
    case PageKind::FIN: return QStringLiteral("FIN");
    case PageKind::SUR: return QStringLiteral("SUR");
    case PageKind::None: break;
    }
    return {};
}

// Digits are gathered in 64 bits and capped at the largest int after each one, so a long run of
// digits cannot overflow. The sign is applied last: " -12ab" gives -12.
int LeadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            value = std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

int ModuleNumberOfPageFile(const QString &pageFileName) { return LeadingNumber(QStringView(pageFileName).mid(4, 4)); }

QString ModuleNameOfPageFile(const QString &pageFileName)
{
    if (pageFileName.isEmpty())
        return {};
    return ModuleName(ModuleNumberOfPageFile(pageFileName));
}

int ModuleNumberOf(const QString &moduleName) { return LeadingNumber(QStringView(moduleName).mid(6)); }

QString ModuleName(int moduleNumber) { return QStringLiteral("module") + QString::number(moduleNumber); }

// A result of 0 can mean the first module or no match, so a caller that must tell them apart has
// to compare the number with ModuleNumberAt.
std::int16_t ModuleIndexOf(const ContentIndex &index, int moduleNumber)
{
    for (int i = 0; i <= index.moduleUpper; ++i)
        if (moduleAt(index, i).number == moduleNumber)
            return std::int16_t(i);
    return 0;
}

int ModuleNumberAt(const ContentIndex &index, int moduleIndex)
{
    if (moduleIndex < 0 || std::size_t(moduleIndex) >= index.modules.size())
        return 0;
    return moduleAt(index, moduleIndex).number;
}

QString ModuleTitle(const ContentIndex &index, int moduleNumber)
{
    return moduleAt(index, ModuleIndexOf(index, moduleNumber)).title;
}

// With no modules moduleUpper is -1, so index 0 already counts as past the end and gives -1.
std::int16_t ModuleFirstPage(const ContentIndex &index, int moduleIndex)
{
    if (moduleIndex < 0)
        return 0;
    // Past the last module the answer is the last index itself, as menus paging over the
    // module table expect.
    if (moduleIndex > index.moduleUpper)
        return std::int16_t(index.moduleUpper);
    return std::int16_t(moduleAt(index, moduleIndex).firstPage);
}

std::int16_t TopicFirstPage(const ContentIndex &index, int moduleNumber, int topicIndex)
{
    const auto &topics = moduleAt(index, ModuleIndexOf(index, moduleNumber)).topics;
    if (topicIndex < 0 || std::size_t(topicIndex) >= topics.size())
        return 0;
    return std::int16_t(topics[std::size_t(topicIndex)].firstPage);
}

std::int16_t TopicIndexOf(const ContentIndex &index, int moduleNumber, const QString &title)
{
    const auto &topics = moduleAt(index, ModuleIndexOf(index, moduleNumber)).topics;
    for (std::size_t i = 0; i < topics.size(); ++i)
        if (topics[i].title == title)
            return std::int16_t(i);
    return -1;
}

QString TopicTitleOfPage(const ContentIndex &index, int page)
{
    const QString file = PageFileName(index, page);
    if (file.isEmpty())
        return {};
    const auto &topics = moduleAt(index, ModuleIndexOf(index, ModuleNumberOfPageFile(file))).topics;
    if (topics.empty())
        return {};
    // A topic runs up to the page before the next one starts: with starts at 1, 5 and 9, page 6
    // belongs to the second. The last topic also takes a page that lies in none of the ranges.
    for (std::size_t i = 0; i + 1 < topics.size(); ++i)
        if (topics[i].firstPage <= page && page < topics[i + 1].firstPage)
            return topics[i].title;
    return topics.back().title;
}

QString CurrentModuleName(const ContentIndex &index, const QString &firstProgressName)
{
    if (!firstProgressName.isEmpty())
        return firstProgressName;
    return ModuleNameOfPageFile(PageFileName(index, 1));
}

int ResumePage(const ContentIndex &index, int lastPage)
{
    if (IsPageKind(index, lastPage, QStringLiteral("SAT")) || IsPageKind(index, lastPage, QStringLiteral("PRT")))
        return lastPage + 1;
    if (IsPageKind(index, lastPage, QStringLiteral("FIN")) || IsPageKind(index, lastPage, QStringLiteral("SUR")))
        return 1;
    return lastPage;
}

}  // namespace ModuleInfo
}  // namespace lumo::core
