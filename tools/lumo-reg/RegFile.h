#pragma once
// The plain-text ".reg" form of the settings store ("Windows Registry Editor Version 5.00"):
// sections [HKEY_CURRENT_USER\key], values "name"="text" (\\ and \" escaped), "name"=dword:8 hex
// digits, and "name"=hex:xx,xx,... for text whose bytes are not printable. @ names the
// default value. On import, [-HKEY_CURRENT_USER\key] deletes a key and "name"=- a value.
#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumo::reg {

// Removes "HKCU\" or "HKEY_CURRENT_USER\" (any case) from a key written by a user. False for a
// key of another hive (HKLM, HKEY_LOCAL_MACHINE, ...), which this store does not have.
bool ToStorePath(const QString &key, QString &path);
// "HKEY_CURRENT_USER\" + path (the hive alone for the empty path).
QString DisplayPath(const QString &path);

// Whether text bytes can be shown and exported as they stand: valid UTF-8 without control
// characters.
bool IsPrintable(const QByteArray &bytes);
// "hex:c1,ee" form of bytes, without the "hex:" prefix.
QByteArray HexList(const QByteArray &bytes);

// The ".reg" text of a key, its values and every key below it; NotFound when it is missing.
int Export(const registry::Store &store, const QString &path, QByteArray &out);

struct Change {
    enum Kind { CreateKey, DeleteKey, SetText, SetNumber, DeleteValue } kind;
    QString key;
    QString name;
    QByteArray text;
    quint32 number = 0;
};

// Parses a ".reg" file. On an error returns false with a message naming the line.
bool Parse(const QByteArray &file, QList<Change> &changes, QString &error);
// Applies parsed changes in one transaction: all of them, or none.
int Apply(registry::Store &store, const QList<Change> &changes);

}  // namespace lumo::reg
