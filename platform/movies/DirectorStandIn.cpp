/*
 * A label that stands where a Director movie would play and shows a notice naming the file. It
 * starts hidden, and setting a movie, place or size never shows it: the owner must call show.
 */
#include "platform/movies/DirectorStandIn.h"

#include "platform/movies/FlashControl.h"

namespace lumo::movies {

DirectorStandIn::DirectorStandIn(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("ShockwaveCtl1"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(8);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QLabel { background: #2b2b2b; color: #d0d0d0; border: 1px solid #555555; }"));
    hide();
}

QString DirectorStandIn::NoticeFor(const QString &path)
{
    return tr("This Director movie cannot be played here.") + QStringLiteral("\n\n") + MovieFileName(path);
}

void DirectorStandIn::SetMovieFile(const QString &path)
{
    m_movie = path;
    setText(path.isEmpty() ? QString() : NoticeFor(path));
}

void DirectorStandIn::Place(int left, int top) { move(left, top); }

void DirectorStandIn::SetSize(int width, int height)
{
    // The old size is kept, and a later valid size does not bring the frame back by itself.
    if (width < 1 || height < 1) {
        hide();
        return;
    }
    resize(width, height);
}

void DirectorStandIn::Clear()
{
    m_movie.clear();
    clear();
    hide();
}

}  // namespace lumo::movies
