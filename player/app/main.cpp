// LUMO_pack: the course player.
#include "player/app/Application.h"
#include "player/app/Script.h"

#include "packaging/ProgramInfo.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    if (const int answered = lumo::program::AnswerHelpOrVersion(argc, argv, "LUMO_pack",
            "usage: LUMO_pack\n"
            "Plays the training courses installed beside the program: lists the registered course\n"
            "packages (NAME_PCK) of its folder and opens the one chosen.\n"
            "The settings store is $LUMO_REGISTRY, else $XDG_CONFIG_HOME/LUMO/registry.db.\n");
        answered >= 0)
        return answered;
    // The Flash player's web engine (a plugin loaded for the first Flash page) draws with GL
    // contexts shared with the application's, which must be asked for before it exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LUMO_pack"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("lumo")));
    QApplication::setQuitOnLastWindowClosed(false);
    lumo::app::Application app;
    if (!app.Start())
        return 0;
    lumo::app::Script script(app);
    if (!script.Load(qEnvironmentVariable("LUMO_SCRIPT")))
        return 2;
    return qapp.exec();
}
