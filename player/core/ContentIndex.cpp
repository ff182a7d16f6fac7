#include "player/core/ContentIndex.h"

#include "platform/files/Files.h"
#include "platform/text/Text.h"
#include "player/core/CourseScan.h"
#include "player/core/PlayerState.h"

#include <QFile>

#include <sys/stat.h>

#include <array>
#include <limits>

namespace lumo {
namespace {

// The folder's last change in nanoseconds, or -1 when it cannot be read.
qint64 changeStamp(const QString &folder)
{
    struct stat st {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The page number of a name that begins with four digits, or -1.
int leadingPageNumber(const QString &name)
{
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

const ModuleEntry &moduleAt(const ContentIndex &index, int i)
{
    return index.modules[std::size_t(i)];
}

} // namespace

// ---- ContentListing ----------------------------------------------------------------------

void ContentListing::Open(const QString &contentFolder)
{
    m_requested = contentFolder;
    m_stamp = -2; // forces a listing
    Rebuild();
}

void ContentListing::Close()
{
    m_requested.clear();
    m_folder.clear();
    m_stamp = -1;
    m_names.clear();
    m_rtf.clear();
    m_txt.clear();
}

void ContentListing::RefreshIfChanged() const
{
    if (m_requested.isEmpty())
        return;
    if (changeStamp(m_folder.isEmpty() ? files::Resolve(m_requested) : m_folder) != m_stamp)
        Rebuild();
}

void ContentListing::Rebuild() const
{
    m_folder = files::Resolve(m_requested);
    m_stamp = changeStamp(m_folder);
    m_names = m_folder.isEmpty() ? QStringList() : files::Find(m_folder, QStringLiteral("*"));
    m_rtf.assign(kMaxPage + 1, -1);
    m_txt.assign(kMaxPage + 1, -1);
    // The listing is in case-insensitive order, so the first name seen for a number is the
    // one a search for "NNNN*.rtf" would return.
    for (int i = 0; i < m_names.size(); ++i) {
        const QString &name = m_names[i];
        if (name.size() < 8)
            continue;
        const int page = leadingPageNumber(name);
        if (page < 0)
            continue;
        if (name.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive)) {
            if (m_rtf[std::size_t(page)] < 0)
                m_rtf[std::size_t(page)] = i;
        } else if (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
            if (m_txt[std::size_t(page)] < 0)
                m_txt[std::size_t(page)] = i;
        }
    }
}

QString ContentListing::PageFile(int page) const
{
    RefreshIfChanged();
    if (page < 0 || page > kMaxPage || m_rtf.empty() || m_rtf[std::size_t(page)] < 0)
        return {};
    return m_names[m_rtf[std::size_t(page)]];
}

QString ContentListing::CompanionFile(int page) const
{
    RefreshIfChanged();
    if (page < 0 || page > kMaxPage || m_txt.empty() || m_txt[std::size_t(page)] < 0)
        return {};
    return m_names[m_txt[std::size_t(page)]];
}

QString ContentListing::FindFirst(const QString &pattern) const
{
    RefreshIfChanged();
    for (const QString &name : m_names)
        if (files::WildcardMatch(pattern, name))
            return name;
    return {};
}

const QStringList &ContentListing::Names() const
{
    RefreshIfChanged();
    return m_names;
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
    index.listing.Open(files::Join(state.CourseFolder(), QStringLiteral("\\Content")));
    BuildContentIndex(index);
}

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
        auto stream = text::OpenTextForReading(index.listing.Folder(), companion);
        text::TextStream empty;
        text::TextStream &in = stream ? *stream : empty;
        const QString line1 = in.ReadLine();
        if (startsModule) {
            const QString pageFile = index.listing.PageFile(n);
            ModuleEntry m;
            m.number = ModuleNumberOfPageFile(pageFile.isEmpty() ? companion : pageFile);
            m.title = line1;
            m.firstPage = n;
            m.position = std::int16_t(index.moduleUpper + 1);
            m.topics.assign(1, TopicEntry{0, in.ReadLine(), n});
            ++index.moduleUpper;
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

QString PageFileName(const ContentIndex &index, int page)
{
    return index.listing.PageFile(page);
}

QString CompanionFileName(const ContentIndex &index, int page)
{
    return index.listing.CompanionFile(page);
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
    return !name.isEmpty() && !code.isEmpty() && name.contains(code, Qt::CaseInsensitive);
}

PageKind PageKindOfName(const QString &name)
{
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

int ModuleNumberOfPageFile(const QString &pageFileName)
{
    return LeadingNumber(QStringView(pageFileName).mid(4, 4));
}

QString ModuleNameOfPageFile(const QString &pageFileName)
{
    if (pageFileName.isEmpty())
        return {};
    return ModuleName(ModuleNumberOfPageFile(pageFileName));
}

int ModuleNumberOf(const QString &moduleName)
{
    return LeadingNumber(QStringView(moduleName).mid(6));
}

QString ModuleName(int moduleNumber)
{
    return QStringLiteral("module") + QString::number(moduleNumber);
}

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

} // namespace ModuleInfo
} // namespace lumo
