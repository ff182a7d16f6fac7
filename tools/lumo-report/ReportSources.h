#pragma once
// Where lumo-report reads learners from: settings stores, each the hive of one owner (a user
// account, or one machine's store file). A report may cover several at once.
#include "platform/registry/Registry.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace lumo::report {

// One readable hive: whose it is and the store that holds it. The same shape as the server's
// list of hives, so that list converts member by member.
struct ReportHive {
    QString owner;
    std::unique_ptr<registry::Store> store;
    // For a store file: the private snapshot the store was opened on (removed with the hive).
    std::shared_ptr<QTemporaryDir> snapshotFolder;
};

// A store that could not be read, and why (said in the report and on standard error).
struct SourceFailure {
    QString address;
    QString reason;
};

// What OpenHives found behind one address.
struct OpenedSource {
    std::vector<ReportHive> hives;
    std::vector<SourceFailure> failures;
};

// Whether an address names a database server rather than a store file.
bool IsServerAddress(const QString &address);

// The hives behind an address: a server address gives every hive the account may read; a
// store file gives its one hive, owned by ownerForFile (the address when empty).
//
// A store file is never changed: it is copied, as one consistent snapshot, into a private
// temporary folder and the copy is opened. A missing file is an error (nothing is created), and
// a damaged one is refused before the store could set it aside.
OpenedSource OpenHives(const QString &address, const QString &ownerForFile = QString());

// The hives a server address gives. Server stores are not part of this build yet: this says so
// (a failure for the address); the staff role's list of readable hives plugs in here.
OpenedSource OpenServerHives(const QString &address);

// The current user's own store address and account name.
QString OwnStoreAddress();
QString OwnAccountName();

}  // namespace lumo::report
