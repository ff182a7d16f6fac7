#pragma once
// Helpers for tests on packages as they come: files named by their bytes (names in
// Windows-1252, which Qt's file classes cannot name), and how much of a picture shows a colour.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace lumo::test {

// Writes bytes to a file named by bytes, making its folders; false when it cannot.
inline bool WriteBytesFile(const QByteArray &path, const QByteArray &content)
{
    for (qsizetype at = path.indexOf('/', 1); at > 0; at = path.indexOf('/', at + 1))
        ::mkdir(path.left(at).constData(), 0755);
    FILE *f = std::fopen(path.constData(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(content.constData(), 1, std::size_t(content.size()), f) == std::size_t(content.size());
    return std::fclose(f) == 0 && written;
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

} // namespace lumo::test
