#include "platform/widgets/Skin.h"

#include "platform/files/Files.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <functional>
#include <optional>

namespace lumo::widgets {
namespace {
QString g_programFolder;
QHash<QString, QPixmap> g_cache;
}  // namespace

void Skin::SetProgramFolder(const QString &programFolder)
{
    if (g_programFolder != programFolder)
        g_cache.clear();
    g_programFolder = programFolder;
}

QString Skin::ProgramFolder() { return g_programFolder; }

namespace {

// Reads the picture file the way every package file is read (names without regard to case,
// never waiting on a pipe or device, never through a link out of its package) and decodes it;
// prepare may set the reader's size options once the picture's own size is known.
QImage ReadPicture(const QString &path, const std::function<void(QImageReader &, const QSize &)> &prepare = {})
{
    std::optional<QByteArray> bytes = files::ReadFile(path);
    if (!bytes || bytes->isEmpty())
        return {};
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (prepare)
        prepare(reader, reader.size());
    return reader.read();
}

}  // namespace

QPixmap Skin::PictureAt(const QString &path)
{
    const QString key = path.toLower();
    auto it = g_cache.constFind(key);
    if (it != g_cache.constEnd())
        return *it;
    QPixmap pm;
    QImage img = ReadPicture(path);
    // A "name@2x" picture holds twice the pixels of its control.
    if (!img.isNull() && QFileInfo(path).completeBaseName().endsWith(QLatin1String("@2x"), Qt::CaseInsensitive))
        img.setDevicePixelRatio(2);
    if (!img.isNull())
        pm = QPixmap::fromImage(img);
    g_cache.insert(key, pm);
    return pm;
}

QPixmap Skin::PagePicture(const QString &path, const QSize &shown, Fit fit)
{
    const QSize bound = shown.expandedTo(QSize(1, 1));
    const QImage img = ReadPicture(path, [&](QImageReader &reader, const QSize &full) {
        if (!full.isValid() || (full.width() <= bound.width() && full.height() <= bound.height()))
            return;
        if (fit == Fit::Scale)
            reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        else
            reader.setClipRect(QRect(QPoint(0, 0), full.boundedTo(bound)));
    });
    return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

QPixmap Skin::Picture(const QString &name)
{
    if (name.isEmpty())
        return {};
    QString n = name;
    while (n.startsWith(u'\\') || n.startsWith(u'/'))
        n.remove(0, 1);
    return PictureAt(files::Join(files::Join(g_programFolder, QStringLiteral("GUIimages")), n));
}

QPixmap Skin::Picture(const QString &name, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1) {
        const int dot = name.lastIndexOf(u'.');
        const int slash = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
        if (dot > slash + 1) {
            const QPixmap large = Picture(name.left(dot) + QStringLiteral("@2x") + name.mid(dot));
            if (!large.isNull())
                return large;
        }
    }
    return Picture(name);
}

void Skin::ClearCache() { g_cache.clear(); }

}  // namespace lumo::widgets
