#pragma once
// Helpers for tests on packages as they come: files named by their bytes (names in
// Windows-1252, which Qt's file classes cannot name), and how much of a picture shows a colour.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files/FileNames.h"

namespace lumo::test {

// Writes bytes to a file named by bytes, making its folders; false when it cannot.
inline bool WriteBytesFile(const QByteArray &path, const QByteArray &content)
{
    for (qsizetype at = path.indexOf('/', 1); at > 0; at = path.indexOf('/', at + 1))
        ::mkdir(path.left(at).constData(), 0755);
    FILE *f = std::fopen(path.constData(), "wb");
    if (!f)
        return false;
    const bool written =
        std::fwrite(content.constData(), 1, std::size_t(content.size()), f) == std::size_t(content.size());
    return std::fclose(f) == 0 && written;
}

// Removes everything inside folder by the bytes of the names (QTemporaryDir cannot name files in
// Windows-1252), read-only folders and links included; links are removed, never followed.
inline void RemoveInsideByBytes(const QByteArray &folder)
{
    std::vector<files::DirEntry> entries;
    ::chmod(folder.constData(), 0700);
    files::ListEntries(folder, entries);
    for (const files::DirEntry &e : entries) {
        const QByteArray path = folder + '/' + e.name;
        if (e.kind == files::NodeKind::Folder) {
            RemoveInsideByBytes(path);
            ::rmdir(path.constData());
        } else {
            ::unlink(path.constData());
        }
    }
}

// How many pixels of the picture are nearly that colour.
inline int PixelsOf(const QImage &img, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 16 && std::abs(c.green() - colour.green()) < 16
                && std::abs(c.blue() - colour.blue()) < 16)
                ++n;
        }
    return n;
}

}  // namespace lumo::test
