// LUMO_pack: the course player.
#include "player/app/Application.h"
#include "player/app/Script.h"

#include <QApplication>
#ifdef LUMO_HAVE_MOVIES
#include "platform/movies/flash/FlashPlayer.h"
#endif

int main(int argc, char **argv)
{
#ifdef LUMO_HAVE_MOVIES
    // The Flash player's web engine needs its scheme and shared GL contexts before the
    // application exists; nothing of the engine starts until a Flash page is shown.
    lumo::movies::FlashPlayer::PrepareEnvironment();
    lumo::movies::FlashPlayer::RegisterScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LUMO_pack"));
    QApplication::setQuitOnLastWindowClosed(false);
    lumo::app::Application app;
    if (!app.Start())
        return 0;
    lumo::app::Script script(app);
    if (!script.Load(qEnvironmentVariable("LUMO_SCRIPT")))
        return 2;
    return qapp.exec();
}
