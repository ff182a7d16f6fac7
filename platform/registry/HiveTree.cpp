/*
 * Keeps a hive as a flat table of keys looked up by folded path; a key names its parent and lists
 * its children by path, so no pointers tie keys together. Rows come in through AddRow, and Finish
 * must follow, since it builds the child lists from them. Reads, value writes and deletions then
 * start at Locate, which folds the path and finds the key. Changes are noted in two sets of paths,
 * one to write and one to delete, and a path is never in both.
 */
#include "platform/registry/HiveTree_p.h"

#include "platform/registry/KeyPaths_p.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>

namespace lumo::registry {

namespace {
// These numbers are part of the stored rows, so changing one makes existing rows unreadable or
// misread.
constexpr quint8 kText = 1;
constexpr quint8 kNumber = 2;
constexpr quint8 kFormat = 1;
}  // namespace

// The layout is a format byte, a 4-byte count, then for each value its name in UTF-8, a type byte
// and the number or text. One number named "A" takes 1 + 4 + 5 + 1 + 4 = 15 bytes, since the name
// carries a 4-byte length. An empty list gives no bytes at all, which DecodeValues takes back as
// an empty list.
QByteArray EncodeValues(const QList<HiveValue> &values)
{
    QByteArray out;
    if (values.isEmpty())
        return out;
    QDataStream ds(&out, QIODevice::WriteOnly);
    ds << kFormat << quint32(values.size());
    for (const HiveValue &v : values) {
        ds << v.name.toUtf8();
        // QDataStream writes a null QByteArray differently from an empty one, so null text is made
        // empty first and both are stored alike.
        if (v.type == ValueType::Number)
            ds << kNumber << v.number;
        else
            ds << kText << (v.text.isNull() ? QByteArray("") : v.text);
    }
    return out;
}

bool DecodeValues(const QByteArray &bytes, QList<HiveValue> &values)
{
    values.clear();
    if (bytes.isEmpty())
        return true;
    QDataStream ds(bytes);
    quint8 format = 0;
    quint32 n = 0;
    ds >> format >> n;
    if (format != kFormat || ds.status() != QDataStream::Ok)
        return false;
    for (quint32 i = 0; i < n; ++i) {
        HiveValue v;
        QByteArray name;
        quint8 type = 0;
        ds >> name >> type;
        v.name = QString::fromUtf8(name);
        v.folded = FoldName(v.name);
        if (type == kNumber) {
            v.type = ValueType::Number;
            ds >> v.number;
        } else if (type == kText) {
            ds >> v.text;
            if (v.text.isNull())
                v.text = QByteArray("");
        } else {
            return false;
        }
        // Checked after each value, so cut-off bytes end the loop at the first short read, however
        // large the count claims to be. The list then still holds the values read before it.
        if (ds.status() != QDataStream::Ok)
            return false;
        values << v;
    }
    return true;
}

HiveTree::HiveTree() { m_keys.insert(QString(), HiveKey{}); }

bool HiveTree::Fold(const QString &path, QString &folded, QStringList *parts)
{
    if (!parts)
        return FoldKeyPath(path, folded);
    const std::optional<QStringList> split = SplitKeyPath(path);
    if (!split)
        return false;
    folded = split->join(QLatin1Char('\\')).toCaseFolded();
    if (parts)
        *parts = *split;
    return true;
}

void HiveTree::AddRow(const QString &path, const QString &parent, const QString &name, qint64 seq,
                      const QByteArray &vals)
{
    HiveKey k;
    k.name = name;
    k.parent = parent;
    k.seq = seq;
    DecodeValues(vals, k.values);
    m_keys.insert(path, k);
    // New keys must sort after the loaded ones whatever order the rows arrive in: after rows with
    // seq 7 and 3 the next key gets 8.
    m_nextSeq = std::max(m_nextSeq, seq + 1);
}

void HiveTree::Finish()
{
    // Starting from empty lists lets Finish run again without listing a child twice.
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it)
        it->children.clear();
    QList<QPair<qint64, QString>> order;
    order.reserve(m_keys.size());
    // The hive itself is passed over: its parent path is empty like its own, so it would become
    // its own child and Walk would not end.
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
        if (!it.key().isEmpty())
            order.append({it->seq, it.key()});
    std::sort(order.begin(), order.end());
    for (const auto &[seq, path] : order) {
        auto parent = m_keys.find(m_keys.value(path).parent);
        // A row whose parent is missing cannot be reached; it is left out, as a lost key.
        if (parent != m_keys.end())
            parent->children.append(path);
    }
}

// The pointer leads into the table, so it is good only until a key is added or removed.
const HiveKey *HiveTree::Find(const QString &folded) const
{
    auto it = m_keys.constFind(folded);
    return it == m_keys.constEnd() ? nullptr : &*it;
}

int HiveTree::Locate(const QString &path, const HiveKey *&key, QString *folded) const
{
    QString f;
    if (!Fold(path, f))
        return Failed;
    key = Find(f);
    if (folded)
        *folded = f;
    // Callers test the result as "if (int r = Locate(...))", which relies on Ok being zero. On
    // NotFound the folded path has been filled in all the same.
    return key ? Ok : NotFound;
}

int HiveTree::OpenKey(const QString &path) const
{
    const HiveKey *k = nullptr;
    return Locate(path, k);
}

int HiveTree::CreateKey(const QString &path)
{
    QString folded;
    if (!FoldKeyPath(path, folded))
        return Failed;
    // The empty path ends here too, because the hive itself is in the table from construction on
    // and Delete refuses to remove it.
    if (m_keys.contains(folded))
        return Ok;
    // The nearest key on the path that is there: its parent, most of the time.
    qsizetype at = folded.size();
    // For "Soft\Lumo\New" with only "soft" present, the search tries "soft\lumo", then finds
    // "soft"; the loop below then creates "soft\lumo" and "soft\lumo\new". A folded path never
    // starts with "\", so at stays above 0 and at - 1 never becomes -1, which lastIndexOf would
    // take as the end of the string.
    QString there;
    for (;;) {
        at = folded.lastIndexOf(QLatin1Char('\\'), at - 1);
        if (at < 0) {
            at = 0;
            break;
        }
        there = folded.left(at);
        if (m_keys.contains(there))
            break;
    }
    // The parts after it, with the case they were given.
    QStringView given = PartsAfter(path, at == 0 ? 0 : there.count(QLatin1Char('\\')) + 1);
    QString parent = at == 0 ? QString() : there;
    while (!given.isEmpty()) {
        qsizetype end = given.indexOf(u'\\');
        if (end < 0)
            end = given.size();
        const QString part = given.left(end).toString();
        // The last part ends at the view's size, so the step is capped there and leaves an empty
        // view, which ends the loop.
        given = given.mid(std::min(given.size(), end + 1));
        const QString next = parent.isEmpty() ? FoldName(part) : parent + QLatin1Char('\\') + FoldName(part);
        HiveKey k;
        k.name = part;
        k.parent = parent;
        k.seq = m_nextSeq++;
        m_keys.insert(next, k);
        // The parent is in the table by now, found above or made in the round before. Appending
        // keeps the children in creation order, as seq rises with each key.
        m_keys[parent].children.append(next);
        m_dirty.insert(next);
        // A key deleted earlier and created again has to be written, not deleted.
        m_deleted.remove(next);
        parent = next;
    }
    return Ok;
}

void HiveTree::Remove(const QString &folded)
{
    // The key is taken out by value, so its child list survives while the recursion changes the
    // table. The parent's child list is left alone here; Delete takes care of it.
    const HiveKey k = m_keys.take(folded);
    for (const QString &child : k.children)
        Remove(child);
    m_dirty.remove(folded);
    // A key created since loading lands here as well, so the set can name keys that have no row.
    m_deleted.insert(folded);
}

int HiveTree::Delete(const QString &path, bool tree)
{
    const HiveKey *found = nullptr;
    QString f;
    if (int r = Locate(path, found, &f))
        return r;
    if (f.isEmpty())
        return AccessDenied;  // the hive itself
    if (!tree && !found->children.isEmpty())
        return HasSubKeys;
    // This has to come before Remove, since found points at the entry that Remove takes out.
    m_keys[found->parent].children.removeOne(f);
    Remove(f);
    return Ok;
}

int HiveTree::DeleteKey(const QString &path) { return Delete(path, false); }
int HiveTree::DeleteTree(const QString &path) { return Delete(path, true); }

// Indexes count from 0 in creation order and close up after a deletion: once key 0 is gone, the
// former key 1 answers to 0, so a caller that deletes while counting up skips keys.
int HiveTree::EnumKey(const QString &path, int index, QString &name) const
{
    const HiveKey *k = nullptr;
    if (int r = Locate(path, k))
        return r;
    if (index < 0 || index >= k->children.size())
        return NoMoreItems;
    name = m_keys.value(k->children[index]).name;
    return Ok;
}

int HiveTree::EnumValue(const QString &path, int index, QString &name) const
{
    const HiveKey *k = nullptr;
    if (int r = Locate(path, k))
        return r;
    if (index < 0 || index >= k->values.size())
        return NoMoreItems;
    name = k->values[index].name;
    return Ok;
}

// maxChars is compared with the text's size in bytes plus one: "abc" is returned for 4 and gives
// MoreData for 3. Zero or less means no limit, and numbers ignore it.
int HiveTree::ReadValue(const QString &key, const QString &name, Value &out, int maxChars) const
{
    const HiveKey *k = nullptr;
    if (int r = Locate(key, k))
        return r;
    const QString folded = FoldName(name);
    for (const HiveValue &v : k->values) {
        if (v.folded != folded)
            continue;
        if (v.type == ValueType::Number) {
            out = Value{ValueType::Number, QByteArray(), v.number};
            return Ok;
        }
        // The caller's buffer holds the text and its terminator; like a too-small buffer, the
        // type is told, the text is not.
        if (maxChars > 0 && v.text.size() + 1 > maxChars) {
            out = Value{ValueType::Text, QByteArray(), 0};
            return MoreData;
        }
        out = Value{ValueType::Text, v.text, 0};
        return Ok;
    }
    return NotFound;
}

int HiveTree::Write(const QString &key, const QString &name, ValueType type, const QByteArray &text, quint32 number)
{
    const HiveKey *found = nullptr;
    QString f;
    if (int r = Locate(key, found, &f))
        return r;
    // Locate hands out a const key, so the entry is looked up again to be changed.
    auto it = m_keys.find(f);
    const QString folded = FoldName(name);
    HiveValue *slot = nullptr;
    for (HiveValue &v : it->values)
        if (v.folded == folded)
            slot = &v;
    // An existing value keeps its place and the spelling it was created with; only a new one takes
    // the name given here.
    if (!slot) {
        it->values.append(HiveValue{name, folded, type, {}, 0});
        slot = &it->values.last();
    }
    slot->type = type;
    // The field that the type does not use is reset, so a number overwritten by text leaves no old
    // number behind.
    slot->text = type == ValueType::Text ? (text.isNull() ? QByteArray("") : text) : QByteArray();
    slot->number = type == ValueType::Number ? number : 0;
    m_dirty.insert(f);
    return Ok;
}

int HiveTree::WriteText(const QString &key, const QString &name, const QByteArray &data)
{
    return Write(key, name, ValueType::Text, data, 0);
}

int HiveTree::WriteNumber(const QString &key, const QString &name, quint32 value)
{
    return Write(key, name, ValueType::Number, {}, value);
}

int HiveTree::DeleteValue(const QString &key, const QString &name)
{
    const HiveKey *found = nullptr;
    QString f;
    if (int r = Locate(key, found, &f))
        return r;
    auto it = m_keys.find(f);
    const QString folded = FoldName(name);
    for (qsizetype i = 0; i < it->values.size(); ++i) {
        if (it->values[i].folded == folded) {
            it->values.removeAt(i);
            m_dirty.insert(f);
            return Ok;
        }
    }
    return NotFound;
}

void HiveTree::ClearChanges()
{
    m_dirty.clear();
    m_deleted.clear();
}

// Uses a stack instead of recursion. Children are pushed last to first so that the first is taken
// next: with a and b at the top and a1 and a2 under a, the result is a, a1, a2, b. The hive itself
// is not listed, and the key pointers lead into the table.
QList<QPair<QString, const HiveKey *>> HiveTree::Walk() const
{
    QList<QPair<QString, const HiveKey *>> out;
    QList<QPair<QString, QString>> todo;  // (full path, folded path), depth first
    for (const QString &c : m_keys.value(QString()).children)
        todo.append({QString(), c});
    std::reverse(todo.begin(), todo.end());
    while (!todo.isEmpty()) {
        const auto [parentPath, folded] = todo.takeLast();
        const HiveKey *k = Find(folded);
        if (!k)
            continue;
        const QString path = parentPath.isEmpty() ? k->name : parentPath + QLatin1Char('\\') + k->name;
        out.append({path, k});
        for (qsizetype i = k->children.size() - 1; i >= 0; --i)
            todo.append({path, k->children[i]});
    }
    return out;
}

}  // namespace lumo::registry
