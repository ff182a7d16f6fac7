/*
 * Turns keys of the settings store into ".reg" text and such text back into changes to the store.
 * Export walks a key and its sub-keys and only reads; Parse builds a list of changes in file order
 * without touching a store; Apply then carries the list out in one transaction, so a bad file is
 * refused before the store is involved. Between these steps a key is a path without its hive, and
 * the empty path stands for the hive itself; ToStorePath and DisplayPath convert at the edges.
 */
#include "RegFile.h"

#include "platform/text/Text.h"

#include <QStringDecoder>

namespace lumo::reg {

namespace {

using registry::Store;

const QString kHive = QStringLiteral("HKEY_CURRENT_USER");
const QString kHiveShort = QStringLiteral("HKCU");
// ToStorePath refuses these by name; otherwise HKLM\Software would pass as a key called HKLM in
// the user's own hive.
const char *const kOtherHives[] = {"HKLM", "HKEY_LOCAL_MACHINE", "HKCR", "HKEY_CLASSES_ROOT",
                                   "HKU",  "HKEY_USERS",         "HKCC", "HKEY_CURRENT_CONFIG"};

// The part after a leading hive name (HKCU, HKEY_CURRENT_USER); nullopt when key does not start
// with one.
std::optional<QString> AfterHive(const QString &key)
{
    // The name must be the whole key or be followed by a backslash: hkcu\Software\X gives
    // Software\X, HKCU alone gives the empty path, and HKCUX\A gives nullopt.
    for (const QString &hive : {kHive, kHiveShort}) {
        if (key.compare(hive, Qt::CaseInsensitive) == 0)
            return QString();
        if (key.startsWith(hive + QLatin1Char('\\'), Qt::CaseInsensitive))
            return key.mid(hive.size() + 1);
    }
    return std::nullopt;
}

QByteArray Quoted(const QString &s)
{
    QByteArray out = "\"";
    // Going byte by byte is sound in UTF-8, since a backslash or a quote never occurs inside a
    // multi-byte character.
    for (char c : s.toUtf8()) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// The empty name is the default value, written as @. ParseValue turns @ back into an empty name.
QByteArray QuotedName(const QString &name) { return name.isEmpty() ? QByteArray("@") : Quoted(name); }

// Writes a section for the key, then its values, then calls itself for each sub-key, so a parent
// always stands before its children. An error stops the walk and leaves in out what was gathered
// so far.
int ExportKey(const Store &store, const QString &path, QByteArray &out)
{
    if (int r = store.OpenKey(path))
        return r;
    out += "\r\n[" + DisplayPath(path).toUtf8() + "]\r\n";
    QString name;
    for (int i = 0; store.EnumValue(path, i, name) == registry::Ok; ++i) {
        registry::Value v;
        if (store.ReadValue(path, name, v) != registry::Ok)
            continue;
        out += QuotedName(name) + '=';
        if (v.type == registry::ValueType::Number)
            out += "dword:" + QByteArray::number(v.number, 16).rightJustified(8, '0');
        else if (IsPrintable(v.text))
            out += Quoted(QString::fromUtf8(v.text));
        else
            out += "hex:" + HexList(v.text);
        out += "\r\n";
    }
    for (int i = 0; store.EnumKey(path, i, name) == registry::Ok; ++i) {
        // A key directly below the hive gets no leading backslash, which would mean an empty key
        // name in front of it.
        const QString sub = path.isEmpty() ? name : path + QLatin1Char('\\') + name;
        if (int r = ExportKey(store, sub, out))
            return r;
    }
    return registry::Ok;
}

// Reads a quoted string starting at s[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(const QString &s, qsizetype &pos, QString &out, QString &error)
{
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        const QChar c = s[pos];
        if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        }
        if (c == QLatin1Char('\\')) {
            // Other escapes are errors, not plain text: a path must be written "C:\\Data", and
            // "C:\Data" is refused at the D.
            if (pos + 1 >= s.size() || (s[pos + 1] != QLatin1Char('\\') && s[pos + 1] != QLatin1Char('"'))) {
                error = QStringLiteral("only \\\\ and \\\" may follow a backslash in a quoted text");
                return false;
            }
            // Steps onto the escaped character, so that the append below takes it and the loop
            // does not see it as a closing quote or a new escape.
            ++pos;
        }
        out += s[pos];
    }
    error = QStringLiteral("a quoted text has no closing quote");
    return false;
}

// An empty list is valid and gives empty bytes, but an empty item is not: "c1, ee" gives two
// bytes, while "c1,,ee" and "c1," fail.
bool ParseHex(const QString &list, QByteArray &out, QString &error)
{
    out.clear();
    const QString trimmed = list.trimmed();
    if (trimmed.isEmpty())
        return true;
    for (const QString &item : trimmed.split(QLatin1Char(','))) {
        const QString b = item.trimmed();
        bool ok = false;
        const uint v = b.toUInt(&ok, 16);
        if (b.isEmpty() || b.size() > 2 || !ok || v > 0xff) {
            error = QStringLiteral("\"%1\" is not a hexadecimal byte").arg(b);
            return false;
        }
        out.append(char(v));
    }
    return true;
}

// One value line: @=... or "name"=...
bool ParseValue(const QString &line, const QString &key, Change &change, QString &error)
{
    qsizetype pos = 0;
    QString name;
    // With @ the name stays empty. ReadQuoted otherwise leaves pos just behind the closing quote,
    // where the search for "=" goes on.
    if (line.startsWith(QLatin1Char('@'))) {
        pos = 1;
    } else if (!ReadQuoted(line, pos, name, error)) {
        return false;
    }
    while (pos < line.size() && line[pos].isSpace())
        ++pos;
    if (pos >= line.size() || line[pos] != QLatin1Char('=')) {
        error = QStringLiteral("a value name must be followed by \"=\"");
        return false;
    }
    const QString data = line.mid(pos + 1).trimmed();
    change.key = key;
    change.name = name;
    // Only a bare minus deletes; "name"="-" still starts with a quote here and is stored as text.
    if (data == QLatin1String("-")) {
        change.kind = Change::DeleteValue;
        return true;
    }
    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype p = 0;
        QString text;
        if (!ReadQuoted(data, p, text, error))
            return false;
        // data is already trimmed, so anything left behind the closing quote is real text, as in
        // "a" b.
        if (p != data.size()) {
            error = QStringLiteral("unexpected characters after the quoted text");
            return false;
        }
        change.kind = Change::SetText;
        change.text = text.toUtf8();
        return true;
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString digits = data.mid(6);
        bool ok = false;
        const qulonglong v = digits.toULongLong(&ok, 16);
        // Eight digits at most keep the number within 32 bits, so the cast below loses nothing.
        if (digits.isEmpty() || digits.size() > 8 || !ok) {
            error = QStringLiteral("dword: needs 1 to 8 hexadecimal digits");
            return false;
        }
        change.kind = Change::SetNumber;
        change.number = quint32(v);
        return true;
    }
    // Only the plain form matches. A typed list such as hex(2): falls through to the error below.
    if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        change.kind = Change::SetText;
        return ParseHex(data.mid(4), change.text, error);
    }
    error = QStringLiteral("unsupported value data \"%1\" (text, dword: and hex: are supported)").arg(data.left(20));
    return false;
}

QString DecodeFile(const QByteArray &file)
{
    // A byte order mark decides the encoding and is cut off, as it would otherwise sit in front of
    // the header line and spoil the comparison in Parse. Without a mark the choice is left to
    // DecodeText.
    if (file.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(file.mid(2));
    if (file.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(file.mid(3));
    return text::DecodeText(file);
}

}  // namespace

// A key without a hive name is accepted as it stands. Backslashes at both ends are dropped, but a
// doubled one inside stays, and callers have to check for it. path is set only on success.
bool ToStorePath(const QString &key, QString &path)
{
    QString k = key;
    // The other hives are looked at only when no hive of our own was removed, so HKCU\HKLM still
    // names a key called HKLM.
    if (const std::optional<QString> rest = AfterHive(k))
        k = *rest;
    else
        for (const char *hive : kOtherHives) {
            const QString h = QString::fromLatin1(hive);
            if (k.compare(h, Qt::CaseInsensitive) == 0 || k.startsWith(h + QLatin1Char('\\'), Qt::CaseInsensitive))
                return false;
        }
    while (k.startsWith(QLatin1Char('\\')))
        k.remove(0, 1);
    while (k.endsWith(QLatin1Char('\\')))
        k.chop(1);
    path = k;
    return true;
}

QString DisplayPath(const QString &path) { return path.isEmpty() ? kHive : kHive + QLatin1Char('\\') + path; }

bool IsPrintable(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end an error, where the decoder would otherwise
    // wait for more bytes. The decoding runs while s is built, so hasError can be asked only after
    // that.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec(bytes);
    if (dec.hasError())
        return false;
    // Line breaks and tabs are control characters too, so a text with a line break is exported as
    // a hex list and cannot split a value line: "a", LF, "b" becomes hex:61,0a,62.
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

QByteArray HexList(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ',';
        // Without uchar a byte from 80 up could count as negative and print as a long number.
        // Padding makes 7 into 07.
        out += QByteArray::number(uchar(bytes[i]), 16).rightJustified(2, '0');
    }
    return out;
}

// out is started afresh and holds at least the header even on failure, so only the result tells
// whether the text is complete.
int Export(const Store &store, const QString &path, QByteArray &out)
{
    out = "Windows Registry Editor Version 5.00\r\n";
    const int r = ExportKey(store, path, out);
    out += "\r\n";
    return r;
}

bool Parse(const QByteArray &file, QList<Change> &changes, QString &error)
{
    changes.clear();
    const QStringList lines = DecodeFile(file).split(QLatin1Char('\n'));
    bool sawHeader = false;
    std::optional<QString> key;  // the current section; none after a deleting section
    bool inDeletedSection = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // Kept before continuation lines move n on, so that an error in a long hex list names the
        // line where the value begins.
        const qsizetype lineNo = n + 1;
        // The split at LF leaves the CR of Windows line ends in place; trimming removes it.
        QString line = lines[n].trimmed();
        // Long hex lists continue on the next lines after a trailing backslash.
        if (line.contains(QLatin1String("=hex:"), Qt::CaseInsensitive))
            while (line.endsWith(QLatin1Char('\\')) && n + 1 < lines.size())
                line = line.chopped(1) + lines[++n].trimmed();
        // Emptying the list keeps a caller from applying the first part of a bad file.
        const auto fail = [&](const QString &why) {
            error = QStringLiteral("line %1: %2").arg(lineNo).arg(why);
            changes.clear();
            return false;
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (!sawHeader) {
            // Blank lines and ; comments may come before the header, but the header itself has to
            // match exactly, case included.
            if (line != QLatin1String("Windows Registry Editor Version 5.00") && line != QLatin1String("REGEDIT4"))
                return fail(QStringLiteral("the file must begin with \"Windows Registry Editor Version 5.00\""));
            sawHeader = true;
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return fail(QStringLiteral("a section line must end with \"]\""));
            QString inner = line.mid(1, line.size() - 2).trimmed();
            const bool remove = inner.startsWith(QLatin1Char('-'));
            if (remove)
                inner.remove(0, 1);
            // ToStorePath alone would let a key without a hive through; this asks for the hive, so
            // [Software\X] is refused.
            const std::optional<QString> rest = AfterHive(inner);
            QString path;
            if (!rest || !ToStorePath(inner, path))
                return fail(QStringLiteral("sections must name a key of HKEY_CURRENT_USER"));
            // Finds a doubled backslash, as in HKCU\A\\B. Splitting the empty path also gives one
            // empty part, hence the second condition.
            if (path.split(QLatin1Char('\\')).contains(QString()) && !path.isEmpty())
                return fail(QStringLiteral("a key name in \"%1\" is empty").arg(inner));
            if (remove) {
                if (path.isEmpty())
                    return fail(QStringLiteral("the hive itself cannot be deleted"));
                changes.append({Change::DeleteKey, path, {}, {}, 0});
                key.reset();
                inDeletedSection = true;
            } else {
                // Recorded even when no value follows, so that a key without values survives an
                // export and import.
                changes.append({Change::CreateKey, path, {}, {}, 0});
                key = path;
                inDeletedSection = false;
            }
            continue;
        }
        if (!key)
            return fail(inDeletedSection ? QStringLiteral("values cannot follow a deleting section")
                                         : QStringLiteral("a value before the first section"));
        Change c{Change::SetText, {}, {}, {}, 0};
        QString why;
        if (!ParseValue(line, *key, c, why))
            return fail(why);
        changes.append(c);
    }
    if (!sawHeader) {
        error = QStringLiteral("the file is empty or has no \"Windows Registry Editor Version 5.00\" line");
        return false;
    }
    return true;
}

int Apply(Store &store, const QList<Change> &changes)
{
    // Changes run in file order, so a deleting section followed by a normal one for the same key
    // clears the key and fills it again. The first failure ends the loop, and its code becomes the
    // result.
    return store.Transaction([&](Store &s) -> int {
        for (const Change &c : changes) {
            int r = registry::Ok;
            switch (c.kind) {
            case Change::CreateKey: r = s.CreateKey(c.key); break;
            case Change::DeleteKey:
                r = s.DeleteTree(c.key);
                // A missing key counts as success, so a file with deletions can be imported twice;
                // the same goes for values below.
                if (r == registry::NotFound)
                    r = registry::Ok;  // already gone
                break;
            case Change::SetText: r = s.WriteText(c.key, c.name, c.text); break;
            case Change::SetNumber: r = s.WriteNumber(c.key, c.name, c.number); break;
            case Change::DeleteValue:
                r = s.DeleteValue(c.key, c.name);
                if (r == registry::NotFound)
                    r = registry::Ok;
                break;
            }
            if (r != registry::Ok)
                return r;
        }
        return int(registry::Ok);
    });
}

}  // namespace lumo::reg
