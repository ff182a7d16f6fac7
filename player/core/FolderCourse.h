#pragma once
// FolderCourse: the CourseModel of the player: the content index of the open course and the
// learner's progress list in the state record, loaded from and saved to the settings store.
// Without a store (tests, benchmarks) the last pages are kept in memory for the run.
#include "player/core/CourseModel.h"
#include "player/core/ProgressStore.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace lumo::registry {
class Store;
}

namespace lumo::core {

struct PlayerState;

class FolderCourse : public CourseModel {
public:
    explicit FolderCourse(PlayerState &state, registry::Store *store = nullptr);

    void ResetCourseTables() override;
    int CountPages() override;
    QString PageFileName(int page) override;
    QString ModuleNameOfPageFile(const QString &file) override;
    QString CurrentModuleName() override;
    int CurrentModuleNumber() override;
    QString ModuleTitle(int moduleNumber) override;
    QString TopicTitleOfPage(int page) override;
    int TopicIndexOf(const QString &topicTitle) override;
    void MakeModuleCurrent(const QString &moduleName) override;
    void MarkTopicVisited(int topicIndex) override;
    void LoadProgress(const std::function<void(int)> &showPage) override;
    int SaveProgress() override;

    // Records the page's topic as visited in the current module, whatever the kind of page.
    void MarkPageSeen(int page);
    // Reads the learner's stored progress list, when the store holds one, without changing
    // the page on show.
    void LoadStoredProgress();

    const QList<ProgressRecord> &Progress() const;

private:
    PlayerState &m_state;
    registry::Store *m_store;
    std::map<QString, int> m_lastPages;
};

}  // namespace lumo::core
