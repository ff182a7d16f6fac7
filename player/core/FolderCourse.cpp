#include "player/core/FolderCourse.h"

#include "player/core/ContentIndex.h"
#include "player/core/CourseScan.h"
#include "player/core/PlayerState.h"

namespace lumo {

FolderCourse::FolderCourse(PlayerState &state) : m_state(state) {}

void FolderCourse::ResetCourseTables()
{
    m_progress.assign(1, Record{});
    ModuleInfo::ResetCourseTables(m_state);
}

int FolderCourse::CountPages() { return lumo::CountPages(m_state.content); }

QString FolderCourse::PageFileName(int page) { return ModuleInfo::PageFileName(m_state.content, page); }

QString FolderCourse::ModuleNameOfPageFile(const QString &file) { return ModuleInfo::ModuleNameOfPageFile(file); }

QString FolderCourse::CurrentModuleName()
{
    const QString name = ModuleInfo::CurrentModuleName(m_state.content, m_progress.front().name);
    if (!name.isEmpty() && m_progress.front().name.isEmpty())
        MakeModuleCurrent(name);
    return name;
}

int FolderCourse::CurrentModuleNumber() { return ModuleInfo::ModuleNumberOf(CurrentModuleName()); }

QString FolderCourse::ModuleTitle(int moduleNumber) { return ModuleInfo::ModuleTitle(m_state.content, moduleNumber); }

QString FolderCourse::TopicTitleOfPage(int page) { return ModuleInfo::TopicTitleOfPage(m_state.content, page); }

int FolderCourse::TopicIndexOf(const QString &topicTitle)
{
    return ModuleInfo::TopicIndexOf(m_state.content, CurrentModuleNumber(), topicTitle);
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
