#pragma once
// The file-system layer. Course packages and program folders come from Windows: every name
// inside them is resolved without regard to case, and wildcard searches match without regard
// to case, returning matches in case-insensitive name order. Paths written with "\" (as the
// course data and the player's rules write them) are converted here and nowhere else.
//
// Names are the file system's bytes. A path text returned here (Resolve, a listing's real
// names) carries those bytes exactly: valid UTF-8 as its characters, any other byte b as the
// code U+DC00 + b, which no UTF-8 text holds; PathBytes gives the bytes back. Names are compared,
// searched and shown in their decoded form (valid UTF-8 as UTF-8, anything else as
// Windows-1252), the form the package's own text files name them in.
//
// Inside a program folder made known with ConfinePackages, nothing resolves outside the package
// it lies in: each of the program folder's own entries (a course package, GUIimages, a text file)
// is a package and may itself be a link (the installation's layout), and a link inside a package
// is followed only while what it names stays inside it. A file behind a link that leads out of
// its package is missing, from listings too.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace lumo::files {

// The path text of file-system bytes, and the bytes of a path text (see above).
QString PathText(const QByteArray &bytes);
QByteArray PathBytes(const QString &path);
// The decoded form of a path text: how a name is shown and compared.
QString ShownName(const QString &pathText);

// Makes the folder a program folder whose packages nothing read through this layer may leave.
// Folders already made known stay so (a test may make several).
void ConfinePackages(const QString &programFolder);

// Opens relative ("/"-separated bytes below the folder open as folderFd) without leaving that
// folder: ".." never climbs above it, and a link is followed only while what it names stays
// inside it (an absolute link only when it names a place inside the folder's real path), at
// most 40 links. flags as for open(2). -1 with errno EXDEV (or ELOOP) for a way out, else the
// error of the step that failed. When beneath is given, it receives the path inside the folder
// that was opened, links resolved.
int OpenBeneath(int folderFd, const QByteArray &relative, int flags, QByteArray *beneath = nullptr);

// Opens a path as this layer opens every file: inside a program folder made known, without
// leaving the package (as above); elsewhere as named. O_CLOEXEC and O_NOCTTY are added.
int OpenPath(const QByteArray &path, int flags);

// "\Content\images" -> "/Content/images". Only this layer turns "\" into "/".
QString ToNativePath(const QString &path);

// folder + name, where name is written the Windows way ("\Content" + "\" + "0001*.rtf").
QString Join(const QString &folder, const QString &name);

// The real path of an existing file or folder, each name matched without regard to case
// (an exact match is preferred; otherwise the first in case-insensitive order). Empty when
// nothing matches. Accepts "\" or "/" separators. A name in a folder that may be passed but
// not read is kept as written, so that opening it reports the access, not a missing file.
QString Resolve(const QString &path);

enum class EntryKind { Files, Folders, Both };

// Names (not paths; in their decoded form) of the entries of folder whose name matches pattern
// ("*" and "?", case ignored; "*.*" matches every name), sorted without regard to case. Hidden
// entries are included; "." and ".." never. The folder's listing is kept and reused while the
// folder's modification time does not change (one check of it per search).
QStringList Find(const QString &folder, const QString &pattern, EntryKind kind = EntryKind::Files);

// The first match of Find, or the empty text.
QString FindFirst(const QString &folder, const QString &pattern, EntryKind kind = EntryKind::Files);

// Case-insensitive wildcard match of one name.
bool WildcardMatch(const QString &pattern, const QString &name);

// Whether the file (not a folder) exists, names matched without regard to case, and can be
// reached as the player reads it (not behind a link out of its package).
bool FileExists(const QString &path);
bool FolderExists(const QString &path);

// Forgets every kept listing. Opening a course calls it, so each folder is listed at most once
// per opening; tests that change folders within one second use it too.
void ClearListingCache();

// One folder's entries as read from the file system, in no particular order, with a name table
// for lookups without regard to case. Kept and shared by the resolver; never changed once built.
struct FolderEntry {
    QString name;  // decoded, as shown and compared
    QString real;  // the path text of the name's bytes, for joining into a real path
    bool folder = false;
};
class FolderListing {
public:
    std::vector<FolderEntry> entries;
    // The index of the entry called name (decoded form, or a path text of its bytes): the exact
    // name when there is one, else the first entry in case-insensitive order that equals it
    // without regard to case; -1 for none.
    int Lookup(const QString &name) const;

private:
    friend std::shared_ptr<const FolderListing> ListFolder(const QString &, bool);
    void BuildTables();
    std::vector<int> m_exact;  // open-addressing tables of entry indices, by hash
    std::vector<int> m_folded;
};

// The kept listing of a folder given by its real path (listed now when not kept); null when it
// is not a folder. fresh: list it again even when a listing is kept.
std::shared_ptr<const FolderListing> ListFolder(const QString &realFolder, bool fresh = false);

// The case-insensitive order the player's searches return names in (ties by exact code points).
bool LessWithoutCase(const QString &a, const QString &b);

// The only way the player reads a file of a program folder or course package: the path's names
// resolved without regard to case, the file read whole with one open, at most maxBytes of it.
// Empty when nothing matches, the match is not a readable regular file (a pipe or device is
// never waited on), it lies behind a link out of its package, or it cannot be read.
constexpr qint64 kMaxReadBytes = 64 * 1024 * 1024;
std::optional<QByteArray> ReadFile(const QString &path, qint64 maxBytes = kMaxReadBytes);
// The same for a path already resolved (a name taken from a listing): one open, no lookup.
std::optional<QByteArray> ReadResolvedFile(const QString &realPath, qint64 maxBytes = kMaxReadBytes);

}  // namespace lumo::files
