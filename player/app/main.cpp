// LUMO_pack: the course player.
#include "player/app/Application.h"
#include "player/app/Script.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The Flash player's web engine (a plugin loaded for the first Flash page) draws with GL
    // contexts shared with the application's, which must be asked for before it exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
