#pragma once
// Progress snapshots printed readably in failing comparisons.
#include "platform/registry/ProgressMerge.h"

#include <ostream>

namespace lumo::registry {
// Snapshots shown readably when they differ.
inline void PrintTo(const ProgressSnapshot &s, std::ostream *os)
{
    *os << (s.exists ? "" : "(none) ") << "page " << (s.lastPage ? int(*s.lastPage) : -1) << " count " << s.saveCount
        << " on " << s.savedOn.toStdString() << (s.merged ? " merged" : "");
    for (const ProgressSnapshotRecord &r : s.records)
        *os << " [" << r.name.constData() << " " << r.complete.constData() << " " << r.currentTest.constData() << "/"
            << r.highestTest.constData() << " x" << r.taken.constData() << " {"
            << r.topics.join(QLatin1Char(',')).toStdString() << "}]";
}
}  // namespace lumo::registry
