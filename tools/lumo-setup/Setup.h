#pragma once
// The setup tool: installs the player's program folder for a user, adds and removes course
// packages beside an installed player, and uninstalls what an install log lists.
#include <QString>
#include <QStringList>

namespace lumo::setup {

struct Options {
    QString from;               // install: the program folder to copy
    bool yes = false;           // uninstall: no question asked
    bool keepProgress = false;  // remove-course: the course's learners and progress stay
    bool system = false;        // add-course, remove-course: for every account of the machine
    bool force = false;         // install: even while "path" names another installation
};

// Each returns the process exit code (0 done, 1 refused or failed, 2 usage) after telling the
// user what happened on standard output or standard error.
int Install(const QString &dest, const Options &options);
int AddCourse(const QString &folder);
// Adds a course for every account: copies it into the system installation's program folder
// (unless it is already there, as the package installs it) and lists it in the system defaults.
int AddSystemCourse(const QString &folder);
// Removes a course beside the user's installed player, or with options.system one installed for
// every account (its folder in the system program folder and its line in the system defaults).
int RemoveCourse(const QString &name, const Options &options);
int Uninstall(const QString &log, const Options &options);

}  // namespace lumo::setup
