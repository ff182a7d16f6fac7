#pragma once
// The learner's record in the LMS (cmi.suspend_data, version 1) and its longest possible length,
// which must fit what the LMS stores: 4,096 characters in SCORM 1.2, 64,000 in SCORM 2004.
//
//   "1|" + last page (base 36) + "|" + records joined by ";", record 0 the current module's
//   record = module number (base 36) "," complete ("T"/"F") "," topics "," current "," highest
//            "," taken (base 36)
//   topics = the visited topic indices as a bit set, 6 bits a character in the alphabet
//            A-Z a-z 0-9 - _ (value 0 = "A"), least significant first, trailing "A"s trimmed
//   current, highest = "" for no result ("-1"), else the results text's length (base 36) "."
//            its "1"s as a bit set packed the same way, not trimmed
#include <vector>

namespace lumo::exporter {

struct RecordModule {
    int number = 0;     // the module number
    int topics = 0;     // topics of the module
    int questions = 0;  // questions one run of its test grades (the results text's length)
};

// Characters of a non-negative number written in base 36 ("0" has one).
int Base36Digits(long long value);

// The longest suspend_data a course can produce: every module entered, every topic visited,
// both results as long as its test, the taken count at three base-36 digits (46,655 tests).
int WorstCaseRecordLength(int pageCount, const std::vector<RecordModule> &modules);

inline constexpr int kScorm12SuspendLimit = 4096;
inline constexpr int kScorm2004SuspendLimit = 64000;

}  // namespace lumo::exporter
