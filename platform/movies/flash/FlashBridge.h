#pragma once
// FlashBridge: the object the Flash page reaches over the web channel; it hands the movie's
// fscommand calls to its FlashPlayer.
#include "platform/movies/flash/FlashPlayer.h"

#include <QObject>

namespace lumo::movies {

class FlashBridge : public QObject {
    Q_OBJECT
public:
    explicit FlashBridge(FlashPlayer *player) : QObject(player), m_player(player) {}
public slots:
    void command(const QString &command, const QString &argument) { m_player->MovieCommand(command, argument); }
    void ready() { emit readyChanged(); }
    void warmed() { emit warmedChanged(); }
signals:
    void readyChanged();
    void warmedChanged();

private:
    FlashPlayer *m_player;
};

}  // namespace lumo::movies
