/*
 * Turns a store address into a working store: the address comes from the environment, a
 * configuration file or a built-in default, its form selects the back end, and the Store object
 * then passes its calls straight to that back end. The back end is fixed at construction and
 * dereferenced without a check, so it must not be null. Results are int codes where zero, Ok,
 * means success. The generic branch read at the end is built on a back end's own single reads and
 * serves those that do not override it.
 */
#include "platform/registry/PgConnection_p.h"
#include "platform/registry/Registry.h"
#include "platform/registry/ServerStore_p.h"
#include "platform/registry/SqliteStore_p.h"
#include "platform/registry/StoreBackend_p.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <pwd.h>
#include <unistd.h>

namespace lumo::registry {

namespace {
// The "store = ..." line of a configuration file; empty when there is none.
QString StoreLine(const QString &file)
{
    // A file that cannot be opened counts the same as one without the line, so DefaultPath simply
    // goes on to its next candidate.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first "=" splits the line, so "Store = host=db1 port=5" yields "host=db1
        // port=5". The first matching line wins, and one starting with "=" has no name and is
        // passed over.
        if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String("store"), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}
}  // namespace

QString ConfigHome()
{
    // A relative value is ignored as if unset, because it would make the location depend on the
    // current directory.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config;
}

QString AccountName()
{
    // The user database is asked first, by real user id; the USER variable, which anyone can set,
    // is used only when there is no entry.
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// The order is LUMO_REGISTRY, then the user's store.conf, then the system's, then a database file
// under the configuration directory. A "store =" line with nothing after it reads as empty and
// does not stop the search.
QString Store::DefaultPath()
{
    const QString env = qEnvironmentVariable("LUMO_REGISTRY");
    if (!env.isEmpty())
        return env;
    const QString config = ConfigHome();
    QString system = qEnvironmentVariable("LUMO_SYSTEM_CONFIG");
    if (system.isEmpty())
        system = QStringLiteral("/etc/lumo");
    for (const QString &file : {config + QStringLiteral("/lumo/store.conf"), system + QStringLiteral("/store.conf")})
        if (QString line = StoreLine(file); !line.isEmpty())
            return line;
    return config + QStringLiteral("/LUMO/registry.db");
}

// Decides between server and file by the text alone; nothing is opened or contacted. "host=db1
// dbname=x" is a server, while "/srv/a=b.db" is a file because "/" cannot be part of the keyword
// before "=".
bool Store::IsServerAddress(const QString &address)
{
    if (address.startsWith(QLatin1String("postgresql://")) || address.startsWith(QLatin1String("postgres://")))
        return true;
    // libpq's keyword=value form: starts with a keyword and "=", which a file path does not.
    static const QRegularExpression keyword(QStringLiteral("^\\s*[a-z_]+\\s*="));
    return keyword.match(address).hasMatch();
}

QString Store::ShownAddress(const QString &address)
{
    return IsServerAddress(address) ? DisplayAddress(address) : address;
}

Store::Store(const QString &path)
{
    if (IsServerAddress(path))
        m_backend = ServerStore::Open(path);
    else
        m_backend = std::make_unique<SqliteStore>(path);
}

Store::Store(std::unique_ptr<StoreBackend> backend) : m_backend(std::move(backend)) {}

// Defined here because destroying the unique_ptr needs the complete StoreBackend type, which only
// the private header gives.
Store::~Store() = default;

bool Store::IsOpen() const { return m_backend->IsOpen(); }
QString Store::RecoveryMessage() const { return m_backend->RecoveryMessage(); }
bool Store::IsServer() const { return m_backend->IsServer(); }
bool Store::IsOnline() const { return m_backend->IsOnline(); }
QString Store::Owner() const { return m_backend->Owner(); }

int Store::OpenKey(const QString &path) const { return m_backend->OpenKey(path); }
int Store::CreateKey(const QString &path) { return m_backend->CreateKey(path); }
int Store::DeleteKey(const QString &path) { return m_backend->DeleteKey(path); }
int Store::DeleteTree(const QString &path) { return m_backend->DeleteTree(path); }
int Store::EnumKey(const QString &path, int index, QString &name) const
{
    return m_backend->EnumKey(path, index, name);
}
int Store::EnumValue(const QString &path, int index, QString &name) const
{
    return m_backend->EnumValue(path, index, name);
}
int Store::ReadValue(const QString &key, const QString &name, Value &out, int maxChars) const
{
    return m_backend->ReadValue(key, name, out, maxChars);
}
int Store::WriteText(const QString &key, const QString &name, const QByteArray &data)
{
    return m_backend->WriteText(key, name, data);
}
int Store::WriteNumber(const QString &key, const QString &name, quint32 value)
{
    return m_backend->WriteNumber(key, name, value);
}
int Store::DeleteValue(const QString &key, const QString &name) { return m_backend->DeleteValue(key, name); }
// Passes this Store along, so that fn works through the same front object as its caller and not on
// the back end directly.
int Store::Transaction(const std::function<int(Store &)> &fn) { return m_backend->Transaction(*this, fn); }
int Store::ReadBranch(const QString &path, KeyBranch &out) const
{
    // Emptied first because the back ends append to it; a reused object would otherwise keep the
    // entries of the previous read.
    out = KeyBranch();
    return m_backend->ReadBranch(path, out);
}

// Compares case-folded names and returns the first match, or null. The pointer refers into values
// and holds only until that list is changed.
const Value *NamedValues::Find(const QString &name) const
{
    const QString folded = name.toCaseFolded();
    for (const auto &[n, v] : values)
        if (n.toCaseFolded() == folded)
            return &v;
    return nullptr;
}

// Read by the back end's own reads, one after another; a back end that can do better says so.
int StoreBackend::ReadBranch(const QString &path, KeyBranch &out)
{
    // Checking the key first gives a missing key its own error code instead of an empty branch. A
    // later failure can leave out partly filled, so use it only when the result is Ok.
    if (int r = OpenKey(path))
        return r;
    // NoMoreItems is the normal end of an enumeration and becomes Ok; other codes that stop the
    // loop are passed on as failures.
    const auto readValues = [&](const QString &key, NamedValues &into) -> int {
        QString name;
        int r;
        for (int i = 0; (r = EnumValue(key, i, name)) == Ok; ++i) {
            Value v;
            if (int rc = ReadValue(key, name, v, 0))
                return rc;
            into.values.append({name, v});
        }
        return r == NoMoreItems ? int(Ok) : r;
    };
    if (int r = readValues(path, out))
        return r;
    // Child paths are joined with one backslash: both "A" and "A\" give "A\B" for child B, and the
    // empty root path gives plain "B".
    QString base = path;
    if (base.endsWith(QLatin1Char('\\')))
        base.chop(1);
    QString name;
    int r;
    // Goes one level down only: each direct sub-key gets its values, but not its own sub-keys.
    for (int i = 0; (r = EnumKey(path, i, name)) == Ok; ++i) {
        KeyBranch::SubKey sub;
        sub.name = name;
        if (int rc = readValues(base.isEmpty() ? name : base + QLatin1Char('\\') + name, sub))
            return rc;
        out.subKeys.append(sub);
    }
    return r == NoMoreItems ? int(Ok) : r;
}

}  // namespace lumo::registry
