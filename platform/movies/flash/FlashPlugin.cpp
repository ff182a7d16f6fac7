// lumo_flash: the Flash player as a plugin that LUMO_pack loads for its first Flash page, so that
// the web engine's libraries are neither loaded nor started for a course without one. The
// plugin takes FlashControl and the file helpers from the program, which exports them.
#include "platform/movies/flash/FlashPlayer.h"

using lumo::movies::FlashControl;
using lumo::movies::FlashPlayer;

extern "C" Q_DECL_EXPORT FlashControl *lumo_create_flash_player(const QString &ruffleFolder, QWidget *parent)
{
    FlashPlayer::PrepareEnvironment();
    FlashPlayer::RegisterScheme();
    return new FlashPlayer(ruffleFolder, parent);
}
