#pragma once
// The file-system layer. Course packages and program folders come from Windows: every name
// inside them is resolved without regard to case, and wildcard searches match without regard
// to case, returning matches in case-insensitive name order. Paths written with "\" (as the
// course data and the player's rules write them) are converted here and nowhere else.
#include <QString>
#include <QStringList>
#include <optional>

namespace lumo::files {

// "\Content\images" -> "/Content/images". Only this layer turns "\" into "/".
QString ToNativePath(const QString &path);

// folder + name, where name is written the Windows way ("\Content" + "\" + "0001*.rtf").
QString Join(const QString &folder, const QString &name);

// The real path of an existing file or folder, each name matched without regard to case
// (an exact match is preferred; otherwise the first in case-insensitive order). Empty when
// nothing matches. Accepts "\" or "/" separators.
QString Resolve(const QString &path);

enum class EntryKind { Files, Folders, Both };

// Names (not paths) of the entries of folder whose name matches pattern ("*" and "?", case
// ignored; "*.*" matches every name), sorted without regard to case. Hidden entries are
// included; "." and ".." never. The folder's listing is kept and reused while the folder's
// modification time does not change.
QStringList Find(const QString &folder, const QString &pattern, EntryKind kind = EntryKind::Files);

// The first match of Find, or the empty text.
QString FindFirst(const QString &folder, const QString &pattern, EntryKind kind = EntryKind::Files);

// Case-insensitive wildcard match of one name.
bool WildcardMatch(const QString &pattern, const QString &name);

// Whether the file (not a folder) exists, names matched without regard to case.
bool FileExists(const QString &path);
bool FolderExists(const QString &path);

// Forgets every kept listing (tests that change folders within one second use it).
void ClearListingCache();

} // namespace lumo::files
