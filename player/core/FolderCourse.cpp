/*
 * Answers questions about the open course and its progress by handing the shared player state to
 * the ModuleInfo functions. Progress goes to the settings store when there is one; otherwise only
 * the last page of each learner is kept, in a map that lives as long as this object. An empty
 * learner key marks the signed-out case, in which LoadProgress begins a first visit and
 * SaveProgress stores nothing.
 */
#include "player/core/FolderCourse.h"

#include "platform/registry/Registry.h"
#include "player/core/ContentIndex.h"
#include "player/core/CourseScan.h"
#include "player/core/PlayerState.h"

namespace lumo::core {

FolderCourse::FolderCourse(PlayerState &state, registry::Store *store) : m_state(state), m_store(store) {}

const QList<ProgressRecord> &FolderCourse::Progress() const { return m_state.progress.records; }

void FolderCourse::ResetCourseTables()
{
    ModuleInfo::ResetProgress(m_state.progress);
    ModuleInfo::ResetCourseTables(m_state);
}

int FolderCourse::CountPages() { return lumo::core::CountPages(m_state.content); }

QString FolderCourse::PageFileName(int page) { return ModuleInfo::PageFileName(m_state.content, page); }

QString FolderCourse::ModuleNameOfPageFile(const QString &file) { return ModuleInfo::ModuleNameOfPageFile(file); }

QString FolderCourse::CurrentModuleName()
{
    // The record list must not be empty here, since front() needs an element. While the first
    // record is unnamed, a module name found from the content is passed to MakeModuleCurrent, so
    // asking for the name can change the progress.
    const QString first = m_state.progress.records.front().name;
    const QString name = ModuleInfo::CurrentModuleName(m_state.content, first);
    if (!name.isEmpty() && first.isEmpty())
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

void FolderCourse::MakeModuleCurrent(const QString &m) { ModuleInfo::MakeModuleCurrent(m_state.progress, m); }

void FolderCourse::MarkTopicVisited(int k)
{
    ModuleInfo::MarkTopicVisited(m_state.progress, CurrentModuleName(), std::int16_t(k));
}

void FolderCourse::MarkPageSeen(int page) { MarkTopicVisited(TopicIndexOf(TopicTitleOfPage(page))); }

void FolderCourse::LoadStoredProgress()
{
    if (!m_store || m_store->OpenKey(ModuleInfo::ModulesKeyPath(m_state)) != registry::Ok)
        return;
    // The load works on the whole state, so the page on show is kept aside and put back.
    const std::int16_t page = m_state.currentPage;
    ModuleInfo::LoadProgress(m_state, *m_store, {});
    m_state.currentPage = page;
}

void FolderCourse::LoadProgress(const std::function<void(int)> &showPage)
{
    // A first visit starts at page 1 with its topic visited, whatever kind of page it is.
    const auto firstVisit = [&] {
        showPage(1);
        // Must follow showPage: the topic marked is that of the page showPage left current.
        MarkPageSeen(m_state.currentPage);
    };
    if (m_state.learnerKey.isEmpty()) {
        // Nobody signed in: nothing to read, and nothing is stored under no name.
        firstVisit();
        return;
    }
    if (m_store) {
        ModuleInfo::LoadProgress(m_state, *m_store, [&](PlayerState &) { firstVisit(); });
        return;
    }
    // Progress of this run only: a learner seen before resumes at the page kept for them.
    auto it = m_lastPages.find(m_state.learnerKey);
    if (it == m_lastPages.end()) {
        firstVisit();
        // Saving at once enters the learner in the map, so their next load takes the resume path
        // below.
        SaveProgress();
        return;
    }
    // A kept page of 0 or less resumes at page 1.
    m_state.currentPage = std::int16_t(it->second > 0 ? it->second : 1);
}

int FolderCourse::SaveProgress()
{
    // A main window without a signed-in learner has nobody to save for.
    if (m_state.learnerKey.isEmpty())
        return registry::Ok;
    if (m_store)
        return ModuleInfo::SaveProgress(m_state, *m_store);
    m_lastPages[m_state.learnerKey] = m_state.currentPage;
    return registry::Ok;
}

}  // namespace lumo::core
