#pragma once
// The stored layout of a learner's progress below its modules key
// ("SOFTWARE\LUMO\LUMO_Package\<course>_PCK\<learner>\modules"):
//   modules key:     "lastpage", a number (the last page shown)
//   record key i:    modules key + "\" + i, i = 0, 1, 2, ... (the record's place in the list),
//                    with the five text values below
//   topics key i:    record key i + "\Topics", one sub-key per visited topic, named by its number
// Written by the player's progress store and read and written by the server's merge of saves.
namespace lumo::registry::progress {

inline constexpr const char *kLastPage = "lastpage";
inline constexpr const char *kName = "name";
inline constexpr const char *kComplete = "complete";
inline constexpr const char *kCurrentTest = "current test";
inline constexpr const char *kHighestTest = "highest test";
inline constexpr const char *kTaken = "taken";
// The sub-key of a record key that holds the visited topics, with the "\" that joins it.
inline constexpr const char *kTopicsPart = "\\Topics";

}  // namespace lumo::registry::progress
