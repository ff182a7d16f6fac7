#pragma once
// FolderCourse: the CourseModel of the player: the content index of the open course, with the
// progress list and the last pages kept in memory for the run until the progress store is
// wired in.
#include "player/core/CourseModel.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace lumo {

struct PlayerState;

class FolderCourse : public CourseModel {
public:
    struct Record {
        QString name, complete = QStringLiteral("F"), currentTest = QStringLiteral("-1"),
                      highestTest = QStringLiteral("-1"), taken = QStringLiteral("0");
        QStringList topics{QString()};
    };

    explicit FolderCourse(PlayerState &state);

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
    void SaveProgress() override;

    const std::vector<Record> &Progress() const { return m_progress; }

private:
    PlayerState &m_state;
    std::map<QString, int> m_lastPages;
    std::vector<Record> m_progress{Record{}};
};

} // namespace lumo
