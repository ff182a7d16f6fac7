#pragma once
// File names as the file system holds them. On Linux a name is a string of bytes, and folders
// made on Windows carry names in Windows-1252 bytes ("Caf\xe9.pdf") that are no valid UTF-8.
// Qt's own file classes decode such a name into a text that no longer names the file, so every
// tool that must copy, log, list or delete every file of a folder works on the bytes here, and
// turns them into text only to show them.
#include <QByteArray>
#include <QString>
#include <vector>

namespace lumo::files {

// The name shown to the user: valid UTF-8 as UTF-8, anything else as Windows-1252.
QString DisplayName(const QByteArray &name);

// Whether Qt's file classes can name this path: it is valid UTF-8 without a NUL byte, so
// QFile::decodeName and QFile::encodeName give back the same bytes.
bool IsQtNameable(const QByteArray &path);

enum class NodeKind { File, Folder, Link, Other, Missing };

// What lies at path, without following a final link.
NodeKind KindOf(const QByteArray &path);

struct DirEntry {
    QByteArray name;  // the bytes, never "." or ".."
    NodeKind kind = NodeKind::Other;
};

// The entries of folder, in byte order of their names, without following links. False (and
// errno set) when the folder cannot be opened or read to its end.
bool ListEntries(const QByteArray &folder, std::vector<DirEntry> &entries);

// folder + "/" + name on bytes.
QByteArray JoinBytes(const QByteArray &folder, const QByteArray &name);

// Copies the content of the file from into a new file to (which must not exist), with the
// permission bits of from. False with a reason in words when anything fails; a partial copy is
// removed.
bool CopyFileBytes(const QByteArray &from, const QByteArray &to, QString &error);

// A path that Qt's file classes and the programs they start can open for the file at path:
// the path itself when it is Qt-nameable; otherwise a link to it, named by the file's display
// name, in a private folder of this process (made with mkdtemp in $XDG_RUNTIME_DIR or the
// temporary folder, removed when the process ends). Empty when no such link can be made.
QString OpenablePath(const QByteArray &path);

}  // namespace lumo::files
