#pragma once
// FlashControl: what the main window asks of its Flash player (ShockwaveFlash1): a movie file,
// place and size (as a widget), show and hide, clear; the movie's fscommand calls come back as
// Command(command, argument). The real player lives in the web-engine library, which only the
// player program links; FlashStandIn takes its place everywhere else and names the movie.
#include <QLabel>
#include <QString>
#include <QWidget>

namespace lumo::movies {

// The file name of a movie path written with either separator.
QString MovieFileName(const QString &path);

class FlashControl : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Plays a movie (its full path inside the course's images folder).
    virtual void SetMovieFile(const QString &path) = 0;
    virtual QString MovieFile() const = 0;
    // Stops and drops the movie and hides the control.
    virtual void Clear() = 0;

signals:
    void Command(const QString &command, const QString &argument);
};

// A frame that names the Flash movie it would play.
class FlashStandIn : public FlashControl {
    Q_OBJECT
public:
    explicit FlashStandIn(QWidget *parent = nullptr);
    void SetMovieFile(const QString &path) override;
    QString MovieFile() const override { return m_movie; }
    void Clear() override;

private:
    QLabel *m_notice;
    QString m_movie;
};

} // namespace lumo::movies
