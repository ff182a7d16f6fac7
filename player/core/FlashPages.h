#pragma once
// Which pages play a Flash movie, so that the Flash player (a web engine of several hundred
// megabytes) is started only when the learner is a step away from one: a page's companion file
// names its movies.
#include <QString>

#include <vector>

namespace lumo::core {

struct ContentIndex;

// Whether the page's companion file places a Flash movie. False for a page without files.
bool IsFlashPage(const ContentIndex &index, int page);

// Whether a Flash page is near the page on show: that page itself, the page Next leads to, or
// the page Previous leads to (going back passes over test pages, as page display does).
bool FlashPageNear(const ContentIndex &index, int page, int pageCount);

// The page a page link's target leads to (its first four digits count the module from 0, the
// next four name the topic): 0 for a document, an address or a page the course lacks.
int LinkTargetPage(const ContentIndex &index, const QString &target);

// The jumps open to the learner besides Next and Previous.
struct JumpsAhead {
    std::vector<int> topicPages;  // the first pages of the topics an open topic menu lists
    QString linkTarget;           // the target of the link under the pointer; empty for none
};

// Whether the page on show is near a Flash page, or a jump open to the learner lands on one.
bool FlashPageAhead(const ContentIndex &index, int page, int pageCount, const JumpsAhead &jumps);

}  // namespace lumo::core
