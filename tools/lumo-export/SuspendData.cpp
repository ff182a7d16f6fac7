/*
 * Adds up the longest record field by field, so a change to the record format must be repeated in
 * these sums.
 */
#include "SuspendData.h"

#include <algorithm>

namespace lumo::exporter {

namespace {
// Rounds up: 7 bits need 2 characters.
int BitSetChars(int bits) { return (std::max(bits, 0) + 5) / 6; }
}  // namespace

int Base36Digits(long long value)
{
    int digits = 1;
    for (value = std::max(value, 0LL); value >= 36; value /= 36)
        ++digits;
    return digits;
}

int WorstCaseRecordLength(int pageCount, const std::vector<RecordModule> &modules)
{
    // "1|" + last page + "|": the last record's separator stands for the second "|".
    long long n = 2 + Base36Digits(pageCount);
    for (const RecordModule &m : modules) {
        const int result = 1 + 2 + 1 + BitSetChars(m.questions);  // "," length "." bits
        // Module 1 with 7 topics and 10 questions has results of 6 and adds 23.
        n += Base36Digits(m.number) + 1 + 1 + 1 + BitSetChars(m.topics) + 2 * result + 1 + 3 + 1;
    }
    return int(std::min<long long>(n, 1LL << 30));
}

}  // namespace lumo::exporter
