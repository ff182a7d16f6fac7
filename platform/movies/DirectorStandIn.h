#pragma once
// DirectorStandIn: takes the place of the Shockwave Director player, for which Linux has no
// player. It honours everything asked of the player (movie file, place, size, show, hide,
// clear) and shows, inside its frame, a quiet notice that the movie cannot be played here,
// with the movie's file name.
#include <QLabel>
#include <QString>

namespace lumo::movies {

class DirectorStandIn : public QLabel {
    Q_OBJECT
public:
    explicit DirectorStandIn(QWidget *parent = nullptr);

    // The movie to "play"; the notice names its file (without the folders, either separator).
    void SetMovieFile(const QString &path);
    const QString &MovieFile() const { return m_movie; }
    // Place within the parent and size, in pixels. A size below 1 hides the frame.
    void Place(int left, int top);
    void SetSize(int width, int height);
    // Drops the movie and its notice and hides the frame.
    void Clear();

    // The notice shown for a movie file (file name only).
    static QString NoticeFor(const QString &path);

private:
    QString m_movie;
};

}  // namespace lumo::movies
