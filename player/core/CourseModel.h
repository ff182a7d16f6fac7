#pragma once
// CourseModel: the course lookups and progress operations that page display and start-up call
// (content index and progress store). The application adapts the real stores to it; tests give
// a small table of pages.
#include <QString>
#include <functional>

namespace lumo::core {

class CourseModel {
public:
    virtual ~CourseModel() = default;

    // Builds the course tables for the course named in the state (ResetCourseTables).
    virtual void ResetCourseTables() = 0;
    virtual int CountPages() = 0;  // -1 when there is no page 1

    virtual QString PageFileName(int page) = 0;  // empty when there is none
    virtual QString ModuleNameOfPageFile(const QString &file) = 0;
    virtual QString CurrentModuleName() = 0;
    virtual int CurrentModuleNumber() = 0;
    virtual QString ModuleTitle(int moduleNumber) = 0;
    virtual QString TopicTitleOfPage(int page) = 0;
    virtual int TopicIndexOf(const QString &topicTitle) = 0;  // -1 when none

    virtual void MakeModuleCurrent(const QString &moduleName) = 0;
    virtual void MarkTopicVisited(int topicIndex) = 0;
    // Loads the signed-in learner's progress and sets currentPage; a first-time learner starts
    // at page 1, which is shown through showPage.
    virtual void LoadProgress(const std::function<void(int)> &showPage) = 0;
    // Writes the progress list; 0, or the store's failure (nothing of the list was written).
    virtual int SaveProgress() = 0;
};

}  // namespace lumo::core
