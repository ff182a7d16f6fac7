#pragma once
// Pictures of the program folder's GUIimages folder, looked up without regard to case and kept
// once loaded. A missing or unreadable picture gives a null pixmap; callers draw a plain look.
#include <QPixmap>
#include <QString>

namespace lumo::ui {

class Skin {
public:
    // Where the pictures live: programFolder + "\GUIimages".
    static void SetProgramFolder(const QString &programFolder);
    static QString ProgramFolder();
    // name as written by the windows ("\CC_okay_on.jpg" or "CC_okay_on.jpg").
    static QPixmap Picture(const QString &name);
    // The same picture for a screen of the given device pixel ratio: above 1, the twice as
    // large "name@2x" picture when the skin has one (its device pixel ratio is 2), else name.
    static QPixmap Picture(const QString &name, qreal devicePixelRatio);
    // Any picture by full path (course pictures), matched without regard to case; null if missing.
    static QPixmap PictureAt(const QString &path);
    static void ClearCache();
};

} // namespace lumo::ui
