/*
 * Loads pictures by path and keeps each outcome in one cache keyed by the lower-cased path. The
 * scaled Picture tries the @2x name before the plain one, which adds the program folder and goes
 * on to PictureAt. Folder and cache are process-wide and have no lock, so calls belong on the GUI
 * thread, as QPixmap does.
 */
#include "platform/widgets/Skin.h"

#include "platform/files/Files.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>

namespace lumo::ui {
namespace {
QString g_programFolder;
QHash<QString, QPixmap> g_cache;
} // namespace

void Skin::SetProgramFolder(const QString &programFolder)
{
    if (g_programFolder != programFolder)
        g_cache.clear();
    g_programFolder = programFolder;
}

QString Skin::ProgramFolder() { return g_programFolder; }

QPixmap Skin::PictureAt(const QString &path)
{
    const QString key = path.toLower();
    auto it = g_cache.constFind(key);
    if (it != g_cache.constEnd())
        return *it;
    QPixmap pm;
    const QString real = files::Resolve(path);
    if (!real.isEmpty()) {
        QImageReader reader(real);
        reader.setDecideFormatFromContent(true);
        QImage img = reader.read();
        // A "name@2x" picture holds twice the pixels of its control.
        if (!img.isNull() && QFileInfo(path).completeBaseName().endsWith(QLatin1String("@2x"), Qt::CaseInsensitive))
            img.setDevicePixelRatio(2);
        if (!img.isNull())
            pm = QPixmap::fromImage(img);
    }
    // A null result is kept too: a missing picture is looked up once, and a file added later shows
    // only after the cache is cleared.
    g_cache.insert(key, pm);
    return pm;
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

} // namespace lumo::ui
