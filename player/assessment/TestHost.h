#pragma once
// TestHost: what the test engine asks of the rest of the player (interface texts, the current
// module, the page behind the question window, the current module's progress record). The
// course session implements it; tests fake it.
#include <QString>
#include <functional>

namespace lumo::assessment {

// The values of a progress record that tests read and write. The progress store's own record
// has fields of the same names, so the templates below work on either.
struct ModuleTestRecord {
    QString complete = QStringLiteral("F");
    QString currentTest = QStringLiteral("-1");
    QString highestTest = QStringLiteral("-1");
    QString taken = QStringLiteral("0");
};

// What the engine asks of the rest of the player.
class TestHost {
public:
    virtual ~TestHost() = default;
    // A kept interface text by its key ("Of", "Question", "Test_Results1"); empty when missing.
    virtual QString Text(const QString &key) = 0;
    // The number in the name of the first progress record.
    virtual int CurrentModuleNumber() = 0;
    virtual QString ModuleTitle(int moduleNumber) = 0;
    // Shows a page in the main window (behind the question window while it is open).
    virtual void ShowPage(int page) = 0;
    // Lets edit change the current module's progress record (the first of the list), which
    // reaches the settings store with the next save. Does nothing when there is no record.
    virtual void EditCurrentModuleRecord(const std::function<void(ModuleTestRecord &)> &edit) = 0;
};

}  // namespace lumo::assessment
