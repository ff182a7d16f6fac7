#include "platform/widgets/Skin.h"

#include "platform/files/Files.h"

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
        const QImage img = reader.read();
        if (!img.isNull())
            pm = QPixmap::fromImage(img);
    }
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

void Skin::ClearCache() { g_cache.clear(); }

} // namespace lumo::ui
