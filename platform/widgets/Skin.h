#pragma once
// Pictures of the program folder's GUIimages folder, looked up without regard to case and kept
// once loaded. A missing or unreadable picture gives a null pixmap; callers draw a plain look.
#include <QPixmap>
#include <QString>

namespace lumo::widgets {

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
    // Any picture of the program folder by full path, matched without regard to case, kept once
    // loaded; null if missing or not a picture file.
    static QPixmap PictureAt(const QString &path);
    // A course picture as it is shown, read anew each time (nothing kept): decoded only as large
    // as shown. Scale: drawn into a frame of that size, so decoded at most that size, keeping its
    // proportions. Cut: shown at its own size but cut off where its holder leaves the page, so
    // only the top-left part that fits in shown is decoded. A page thus holds at most its holders'
    // visible pixels, whatever size its pictures have.
    enum class Fit { Scale, Cut };
    static QPixmap PagePicture(const QString &path, const QSize &shown, Fit fit);
    static void ClearCache();
};

}  // namespace lumo::widgets
