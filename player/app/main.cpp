// LUMO_pack: the course player. Built a second time as LUMO_pack_scripted, which runs the
// steps of the file LUMO_SCRIPT names (Script.h) for the tests and the pictures for review.
#include "player/app/Application.h"
#ifdef LUMO_SCRIPTED
#include "player/app/Script.h"
#endif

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
    // The Flash player's web engine (a plugin loaded when a Flash page is near) draws with GL
    // contexts shared with the application's, which must be asked for before it exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LUMO_pack"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("lumo")));
    QApplication::setQuitOnLastWindowClosed(false);
    lumo::app::Application app;
#ifdef LUMO_SCRIPTED
    // Made before the start so that it sees every movie command.
    lumo::app::Script script(app);
#endif
    if (!app.Start())
        return 0;
#ifdef LUMO_SCRIPTED
    if (!script.Load(qEnvironmentVariable("LUMO_SCRIPT")))
        return 2;
#endif
    return qapp.exec();
}
