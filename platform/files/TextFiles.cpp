/*
 * Reads whole text files into decoded streams. The ensuring variant tries the plain read first
 * and, when that gives nothing, makes the folder and file and returns an empty stream.
 */
#include "platform/files/TextFiles.h"

#include "platform/files/Files.h"

#include <QDir>
#include <QFile>

namespace lumo::files {

std::optional<text::TextStream> OpenTextForReading(const QString &folder, const QString &name,
                                                   text::Scrambled scrambled)
{
    auto bytes = ReadFile(Join(folder, name));
    if (!bytes)
        return std::nullopt;
    // Works on the raw bytes, so it has to come before decoding.
    if (scrambled == text::Scrambled::Yes)
        *bytes = text::ScrambleText(*bytes);
    return text::TextStream(text::DecodeText(*bytes));
}

text::TextStream OpenTextEnsuringFile(const QString &folder, const QString &name, text::Scrambled scrambled)
{
    if (auto s = OpenTextForReading(folder, name, scrambled))
        return *s;
    const QString realFolder = Resolve(folder);
    const QString dir = realFolder.isEmpty() ? ToNativePath(folder) : realFolder;
    QDir().mkpath(dir);
    QFile f(Join(dir, name));
    // WriteOnly truncates, so a file that exists but could not be read is left as it is.
    if (!f.exists())
        f.open(QIODevice::WriteOnly);
    return text::TextStream();
}

}  // namespace lumo::files
