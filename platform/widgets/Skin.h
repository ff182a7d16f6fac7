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
    // Any picture by full path (course pictures), matched without regard to case; null if missing.
    static QPixmap PictureAt(const QString &path);
    static void ClearCache();
};

} // namespace lumo::ui
