#include "player/core/FolderCourse.h"

#include "platform/files/Files.h"
#include "platform/text/Text.h"
#include "player/core/PageDisplay.h"
#include "player/core/PlayerState.h"

namespace lumo {

FolderCourse::FolderCourse(PlayerState &state) : m_state(state) {}

QString FolderCourse::ContentFolder() const { return files::Join(m_state.CourseFolder(), QStringLiteral("\\Content")); }

void FolderCourse::ResetCourseTables()
{
    m_modules.clear();
    m_progress.assign(1, Record{});
    for (int n = 1;; ++n) {
        const QString pad = PadPageNumber(n);
        const QString txt = pad.isEmpty() ? QString() : files::FindFirst(ContentFolder(), pad + QStringLiteral("*.txt"));
        if (txt.isEmpty())
            break;
        const bool mod = txt.contains(QLatin1String("MOD"));
        if (!mod && !txt.contains(QLatin1String("TOP")))
            continue;
        auto stream = text::OpenTextForReading(ContentFolder(), QStringLiteral("\\") + txt);
        const QString line1 = stream ? stream->ReadLine() : QString();
        if (mod) {
            const QString line2 = stream ? stream->ReadLine() : QString();
            m_modules.push_back({PageFileName(n).mid(4, 4).toInt(), line1, n, {{0, line2, n}}});
        } else if (!m_modules.empty()) {
            auto &topics = m_modules.back().topics;
            topics.push_back({int(topics.size()), line1, n});
        }
    }
}

int FolderCourse::CountPages()
{
    int count = -1;
    for (int n = 1; n <= 9999; ++n) {
        if (files::FindFirst(ContentFolder(), PadPageNumber(n) + QStringLiteral("*.rtf")).isEmpty())
            break;
        count = n;
    }
    return count;
}

QString FolderCourse::PageFileName(int page)
{
    const QString pad = PadPageNumber(page);
    if (page < 0 || pad.isEmpty())
        return {};
    return files::FindFirst(ContentFolder(), pad + QStringLiteral("*.rtf"));
}

QString FolderCourse::ModuleNameOfPageFile(const QString &file)
{
    return QStringLiteral("module") + QString::number(file.mid(4, 4).toInt());
}

QString FolderCourse::CurrentModuleName()
{
    if (m_progress.front().name.isEmpty()) {
        const QString first = PageFileName(1);
        if (first.isEmpty())
            return {};
        MakeModuleCurrent(ModuleNameOfPageFile(first));
    }
    return m_progress.front().name;
}

int FolderCourse::CurrentModuleNumber() { return CurrentModuleName().mid(6).toInt(); }

int FolderCourse::ModuleIndexOf(int number) const
{
    for (size_t i = 0; i < m_modules.size(); ++i)
        if (m_modules[i].number == number)
            return int(i);
    return 0;
}

QString FolderCourse::ModuleTitle(int moduleNumber)
{
    return m_modules.empty() ? QString() : m_modules[ModuleIndexOf(moduleNumber)].title;
}

QString FolderCourse::TopicTitleOfPage(int page)
{
    if (m_modules.empty())
        return {};
    const auto &topics = m_modules[ModuleIndexOf(PageFileName(page).mid(4, 4).toInt())].topics;
    for (size_t i = 0; i + 1 < topics.size(); ++i)
        if (topics[i].firstPage <= page && page < topics[i + 1].firstPage)
            return topics[i].title;
    return topics.back().title;
}

int FolderCourse::TopicIndexOf(const QString &topicTitle)
{
    if (m_modules.empty())
        return -1;
    const auto &topics = m_modules[ModuleIndexOf(CurrentModuleNumber())].topics;
    for (size_t i = 0; i < topics.size(); ++i)
        if (topics[i].title == topicTitle)
            return int(i);
    return -1;
}

void FolderCourse::MakeModuleCurrent(const QString &m)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < m_progress.size(); ++i) {
            if (m_progress[i].name != m)
                continue;
            if (i > 0) {
                std::swap(m_progress[0], m_progress[i]);
                m_progress[0].complete = QStringLiteral("F");
            }
            return;
        }
        Record r;
        r.name = m;
        if (m_progress.back().name.isEmpty())
            m_progress.back() = r;
        else
            m_progress.push_back(r);
    }
}

void FolderCourse::MarkTopicVisited(int k)
{
    const QString name = CurrentModuleName();
    size_t r = 0;
    for (size_t i = 0; i < m_progress.size(); ++i)
        if (m_progress[i].name == name) {
            r = i;
            break;
        }
    QStringList &topics = m_progress[r].topics;
    const QString entry = QString::number(k);
    if (topics.contains(entry))
        return;
    if (topics.isEmpty() || !topics.back().isEmpty())
        topics.append(entry);
    else
        topics.back() = entry;
}

void FolderCourse::LoadProgress(const std::function<void(int)> &showPage)
{
    // Progress of this run only: a learner seen before resumes at the page kept for them.
    auto it = m_lastPages.find(m_state.learnerKey);
    if (it == m_lastPages.end()) {
        MakeModuleCurrent(ModuleNameOfPageFile(PageFileName(1)));
        showPage(1);
        SaveProgress();
        return;
    }
    m_state.currentPage = std::int16_t(it->second > 0 ? it->second : 1);
}

void FolderCourse::SaveProgress()
{
    if (!m_state.learnerKey.isEmpty())
        m_lastPages[m_state.learnerKey] = m_state.currentPage;
}

} // namespace lumo
