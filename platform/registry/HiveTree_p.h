#pragma once
// One hive held in memory (private to the registry): what a server store works on inside a
// transaction. It is loaded from the server's rows with one query, answers every read and
// write as the SQLite store does, and tells which rows to write and delete at the commit.
//
// On the server a key is one row of lumo.nodes: its folded path (the hive's parts, each
// case-folded, joined by "\"), its parent's folded path, its own name as created, its place
// in creation order (seq) and its values, all of them in one bytea (EncodeValues).
#include "platform/registry/Registry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lumo::registry {

struct HiveValue {
    QString name;  // as created
    QString folded;
    ValueType type = ValueType::Text;
    QByteArray text;
    quint32 number = 0;
};

struct HiveKey {
    QString name;             // the key's own name, as created
    QString parent;           // the parent's folded path; "" at the top
    qint64 seq = 0;           // creation order within the hive
    QList<HiveValue> values;  // in creation order
    QStringList children;     // folded paths, in creation order
};

// The values of one key as stored in a row, and back; false for bytes that are no such list.
QByteArray EncodeValues(const QList<HiveValue> &values);
bool DecodeValues(const QByteArray &bytes, QList<HiveValue> &values);

class HiveTree {
public:
    HiveTree();
    // Adds a row as read from the server; Finish() puts the children in creation order.
    void AddRow(const QString &path, const QString &parent, const QString &name, qint64 seq, const QByteArray &vals);
    void Finish();

    int OpenKey(const QString &path) const;
    int CreateKey(const QString &path);
    int DeleteKey(const QString &path);
    int DeleteTree(const QString &path);
    int EnumKey(const QString &path, int index, QString &name) const;
    int EnumValue(const QString &path, int index, QString &name) const;
    int ReadValue(const QString &key, const QString &name, Value &out, int maxChars) const;
    int WriteText(const QString &key, const QString &name, const QByteArray &data);
    int WriteNumber(const QString &key, const QString &name, quint32 value);
    int DeleteValue(const QString &key, const QString &name);

    // The keys (folded paths) written or deleted since loading (or the last ClearChanges).
    const QSet<QString> &Dirty() const { return m_dirty; }
    const QSet<QString> &Deleted() const { return m_deleted; }
    void ClearChanges();
    const HiveKey *Find(const QString &folded) const;
    // Every key's full path with the case it was created with, parents before children.
    QList<QPair<QString, const HiveKey *>> Walk() const;

    // A key path in the hive's own form (folded, no leading or trailing "\"); false when the
    // path is not valid.
    static bool Fold(const QString &path, QString &folded, QStringList *parts = nullptr);

private:
    // Ok with the key (and its folded path), Failed for a path that is not valid, or NotFound.
    int Locate(const QString &path, const HiveKey *&key, QString *folded = nullptr) const;
    int Delete(const QString &path, bool tree);
    int Write(const QString &key, const QString &name, ValueType type, const QByteArray &text, quint32 number);
    void Remove(const QString &folded);

    QHash<QString, HiveKey> m_keys;  // by folded path; "" is the hive itself
    QSet<QString> m_dirty, m_deleted;
    qint64 m_nextSeq = 1;
};

}  // namespace lumo::registry
