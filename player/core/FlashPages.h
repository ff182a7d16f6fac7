#pragma once
// Which pages play a Flash movie, so that the Flash player (a web engine of several hundred
// megabytes) is started only when the learner is a step away from one: a page's companion file
// names its movies.
namespace lumo {

struct ContentIndex;

// Whether the page's companion file places a Flash movie. False for a page without files.
bool IsFlashPage(const ContentIndex &index, int page);

// Whether a Flash page is near the page on show: that page itself, the page Next leads to, or
// the page Previous leads to (going back passes over test pages, as page display does).
bool FlashPageNear(const ContentIndex &index, int page, int pageCount);

} // namespace lumo
